// SPDX-License-Identifier: GPL-3.0-or-later
#include "headerconversion.h"

#include "formats/disk/diskmessages.h"
#include "formats/disk/mgtfile.h"
#include "mgtheaderbuilders.h"
#include "model/blockvalues.h"
#include "model/bytereader.h"
#include "model/textnumbers.h"
#include "plus3headerbuilders.h"
#include "tapeheaderbuilders.h"
#include "trdosheaderbuilders.h"

#include <array>

namespace {

// One column per family, at index family - 1.
constexpr int kFamilyColumns = 5;
// The header type of each kind (rows) in each family (columns 1..5);
// btNone where a family has no such kind.
constexpr std::array<std::array<TBlockTypeId, kFamilyColumns>, kHeaderKinds> kHeaderTypes = {{
    {btProgramHeader, btPlus3ProgramHeader, btTrDosProgramHeader, btMgtProgramHeader,
     btMicrodriveProgramHeader},
    {btProgramLineHeader, btPlus3ProgramLineHeader, btTrDosProgramLineHeader,
     btMgtProgramLineHeader, btMicrodriveProgramLineHeader},
    {btNumberArrayHeader, btPlus3NumberArrayHeader, btTrDosNumberArrayHeader,
     btMgtNumberArrayHeader, btMicrodriveNumberArrayHeader},
    {btCharArrayHeader, btPlus3CharArrayHeader, btTrDosCharArrayHeader, btMgtCharArrayHeader,
     btMicrodriveCharArrayHeader},
    {btCodeHeader, btPlus3CodeHeader, btTrDosCodeHeader, btMgtCodeHeader, btMicrodriveCodeHeader},
    {btScreenHeader, btPlus3ScreenHeader, btTrDosScreenHeader, btMgtScreenHeader,
     btMicrodriveScreenHeader},
    {btCustomHeader, btPlus3CustomHeader, btTrDosCustomHeader, btMgtCustomHeader, btNone},
}};
// Families in the order the table is searched.
constexpr THeaderFamily kSearchOrder[] = {hfTape, hfDsk, hfTrd, hfMicrodrive, hfMgt};

// A BASIC program's place in memory, which +D headers record and other
// media do not.
constexpr int kProgramAddress = 23755;
// P2 of a tape custom header that names no auto-start.
constexpr int kNoTapeAutostart = 32768;
// +3DOS attributes of a new file: none set.
constexpr std::string_view kNoPlus3Attributes = "...";

// Where the values of a TR-DOS and an MGT custom header's data keep what
// their texts show only as names.
constexpr std::size_t kTrdosLetterOffset = 8;
// The offset of the MGT file type byte in the custom header's data.
constexpr std::size_t kMgtFileTypeOffset = 10;

// DecimalOr supplies the fallback for text that is not decimal; an index past the end gives the
// fallback too.
int Number(const TBlockValues& values, std::size_t index, int fallback = 0) {
    if (index >= values.size()) return fallback;
    return DecimalOr(values[index], fallback);
}

std::string Text(const TBlockValues& values, std::size_t index) {
    return index < values.size() ? values[index] : std::string();
}

// A custom header's type byte as a TR-DOS type letter and back: programs are
// "B", arrays "D", everything else code "C".
char TrdosLetterOfType(int typeByte) {
    switch (typeByte) {
    case 0:
        return 'B';
    case 1:
    case 2:
        return 'D';
    default:
        return 'C';
    }
}

// 'B' gives 0 and 'D' gives 1, and any other letter gives 3. So a char-array type byte 2, which
// became 'D', comes back as 1.
int TypeOfTrdosLetter(char letter) {
    switch (letter) {
    case 'B':
        return 0;
    case 'D':
        return 1;
    default:
        return 3;
    }
}

// Type bytes 0, 1 and 2 map to their own MGT types, and any other value maps to mftCode.
int MgtFileTypeOfType(int typeByte) {
    switch (typeByte) {
    case 0:
        return mftBasic;
    case 1:
        return mftNumberArray;
    case 2:
        return mftCharArray;
    default:
        return mftCode;
    }
}

// The row and the column where a type id sits in kHeaderTypes.
struct TTableEntry {
    THeaderKind kind;
    THeaderFamily family;
};

// btNone is refused first, because the microdrive custom cell holds btNone and would otherwise
// match. Families are tried in kSearchOrder, and each family value picks column family - 1.
std::optional<TTableEntry> FindHeaderType(TBlockTypeId type) {
    if (type == btNone) return std::nullopt;
    for (THeaderFamily family : kSearchOrder)
        for (int kind = 0; kind < kHeaderKinds; ++kind)
            if (kHeaderTypes[static_cast<std::size_t>(kind)]
                            [static_cast<std::size_t>(family - 1)] == type)
                return TTableEntry{static_cast<THeaderKind>(kind), family};
    return std::nullopt;
}

// The refusal of a header whose values the target cannot hold.
TDiskCode RefusalCode(THeaderKind kind) {
    // Code and screen kinds fall to the default, the bytes-header refusal.
    switch (kind) {
    case hkProgram:
    case hkProgramLine:
        return TDiskCode::BadProgramHeader;
    case hkNumberArray:
        return TDiskCode::BadNumberArrayHeader;
    case hkCharArray:
        return TDiskCode::BadCharArrayHeader;
    case hkCustom:
        return TDiskCode::BadCustomHeader;
    default:
        return TDiskCode::BadBytesHeader;
    }
}

// A tape custom header's P2 as an auto-start other media can keep: none for
// a word that cannot be a line.
int AutostartOfParam2(const THeaderFacts& facts) {
    // A TR-DOS value is passed as it is, -1 already meaning none. For others only 1..32767 counts
    // as a line, so 0 or 32768 becomes -1.
    if (facts.family == hfTrd) return facts.param2;
    return facts.param2 > 0 && facts.param2 < kNoTapeAutostart ? facts.param2 : -1;
}

// Keeps the first message a builder shows, as the reason of its refusal.
class TReasonPrompt : public TPrompt {
  public:
    // Only the first message is kept, so later ones cannot hide the first reason.
    void ShowMessage(std::string_view text) override {
        if (reason.empty()) reason = text;
    }
    // Any question or confirmation a builder raises gets No, so nothing waits on a user while
    // converting.
    TPromptAnswer Ask(std::string_view, TPromptButtons) override { return TPromptAnswer::No; }
    TConfirmation Confirm(std::string_view, std::string_view, TPromptButtons) override {
        return {TPromptAnswer::No, false};
    }
    std::string reason;
};

// Picks the tape builder that matches the target. Only tape headers pass the pause, and only
// program builders get the prompt.
bool BuildTapeHeader(const THeaderFacts& f, TBlockTypeId target, TSpectrumFile& out,
                     TPrompt* prompt) {
    switch (target) {
    case btProgramHeader:
        return AddTapeProgramHeader(out, f.programLength, f.variablesLength, f.pause, f.name,
                                    prompt);
    case btProgramLineHeader:
        return AddTapeProgramLineHeader(out, f.programLength, f.variablesLength, f.pause, f.name,
                                        f.line, prompt);
    case btNumberArrayHeader:
        return AddTapeNumberArrayHeader(out, f.variableName, f.length, f.pause, f.name);
    case btCharArrayHeader:
        return AddTapeCharArrayHeader(out, f.variableName, f.length, f.pause, f.name);
    case btCodeHeader:
        return AddTapeCodeHeader(out, f.start, f.length, f.pause, f.name);
    case btScreenHeader:
        return AddTapeScreenHeader(out, f.name, f.pause);
    case btCustomHeader: {
        // A TR-DOS header without an auto-start gives the tape's "none".
        int param2 = f.family == hfTrd && f.param2 < 0 ? kNoTapeAutostart : f.param2;
        return AddTapeCustomHeader(out, static_cast<std::uint8_t>(f.typeByte), f.length, f.pause,
                                   f.name, param2, f.param1);
    }
    default:
        return false;
    }
}

bool BuildPlus3Header(const THeaderFacts& f, TBlockTypeId target, TSpectrumFile& out,
                      TPrompt* prompt) {
    // New +3DOS headers are built with no attributes set, whatever the source had.
    const std::string_view attributes = kNoPlus3Attributes;
    switch (target) {
    case btPlus3ProgramHeader:
        return AddPlus3ProgramHeader(out, f.programLength, f.variablesLength, f.name, attributes,
                                     prompt);
    case btPlus3ProgramLineHeader:
        return AddPlus3ProgramLineHeader(out, f.programLength, f.variablesLength, f.line, f.name,
                                         attributes, prompt);
    case btPlus3NumberArrayHeader:
        return AddPlus3NumberArrayHeader(out, f.variableName, f.length, f.name, attributes);
    case btPlus3CharArrayHeader:
        return AddPlus3CharArrayHeader(out, f.variableName, f.length, f.name, attributes);
    case btPlus3CodeHeader:
        return AddPlus3CodeHeader(out, f.start, f.length, f.name, attributes);
    case btPlus3ScreenHeader:
        return AddPlus3ScreenHeader(out, f.name, attributes);
    case btPlus3CustomHeader: {
        // As on tape, a TR-DOS source with no auto-start gets the tape's "none" word.
        int param2 = f.family == hfTrd && f.param2 < 0 ? kNoTapeAutostart : f.param2;
        return AddPlus3CustomHeader(out, static_cast<std::uint8_t>(f.typeByte), f.length, param2,
                                    f.param1, f.name, attributes);
    }
    default:
        return false;
    }
}

bool BuildTrdosHeader(const THeaderFacts& f, TBlockTypeId target, TSpectrumFile& out,
                      TPrompt* prompt) {
    switch (target) {
    case btTrDosProgramHeader:
        return AddTrdosProgramHeader(out, f.programLength, f.variablesLength, f.name, prompt);
    case btTrDosProgramLineHeader:
        return AddTrdosProgramLineHeader(out, f.programLength, f.variablesLength, f.line, f.name,
                                         prompt);
    case btTrDosNumberArrayHeader:
        return AddTrdosNumberArrayHeader(out, f.variableName, f.length, f.name);
    case btTrDosCharArrayHeader:
        return AddTrdosCharArrayHeader(out, f.variableName, f.length, f.name);
    case btTrDosCodeHeader:
        return AddTrdosCodeHeader(out, f.start, f.length, f.name);
    case btTrDosScreenHeader:
        return AddTrdosScreenHeader(out, f.name);
    case btTrDosCustomHeader: {
        // A letter read from a TR-DOS source is kept. Otherwise it comes from the type byte, and
        // an auto-start of 0 or less becomes kTrdosNoAutostart.
        char letter = f.trdosLetter ? f.trdosLetter : TrdosLetterOfType(f.typeByte);
        int autostart = AutostartOfParam2(f);
        return AddTrdosCustomHeader(out, letter, f.length, f.param1,
                                    autostart > 0 ? autostart : kTrdosNoAutostart, f.name);
    }
    default:
        return false;
    }
}

bool BuildMgtHeader(const THeaderFacts& f, TBlockTypeId target, TSpectrumFile& out,
                    TPrompt* prompt) {
    const TMgtName name{f.name, ""};
    const bool program = f.kind == hkProgram || f.kind == hkProgramLine;
    // The source's memory address is kept when it is a word. Otherwise programs get 23755 and
    // other kinds 0; ReadHeaderFacts reads -1 for an MGT header that gives none.
    int memoryAddress = IsWord(f.memoryAddress) ? f.memoryAddress : program ? kProgramAddress : 0;
    switch (target) {
    case btMgtProgramHeader:
        return AddMgtProgramHeader(out, f.programLength, f.variablesLength, memoryAddress, name,
                                   prompt);
    case btMgtProgramLineHeader:
        return AddMgtProgramLineHeader(out, f.programLength, f.variablesLength, memoryAddress,
                                       f.line, name, prompt);
    case btMgtNumberArrayHeader:
        return AddMgtNumberArrayHeader(out, f.variableName, f.length, memoryAddress, name);
    case btMgtCharArrayHeader:
        return AddMgtCharArrayHeader(out, f.variableName, f.length, memoryAddress, name);
    case btMgtCodeHeader:
        // Code and screen headers always get 0 here, whatever memoryAddress was worked out above.
        return AddMgtCodeHeader(out, f.start, f.length, 0, name);
    case btMgtScreenHeader:
        return AddMgtScreenHeader(out, 0, name);
    case btMgtCustomHeader: {
        // The MGT file type of an MGT source is kept, else it comes from the type byte. param3 is
        // carried over only from an MGT source.
        int fileType = f.mgtFileType >= 0 ? f.mgtFileType : MgtFileTypeOfType(f.typeByte);
        int param2 = f.family == hfTrd && f.param2 < 0 ? kNoTapeAutostart : f.param2;
        return AddMgtCustomHeader(out, static_cast<std::uint8_t>(fileType),
                                  static_cast<std::uint8_t>(f.typeByte), f.length, f.param1,
                                  param2, f.family == hfMgt ? f.param3 : 0, name);
    }
    default:
        return false;
    }
}

} // namespace

// Keeps what follows the last '/', so "games/manic" gives "manic". A name with no slash comes back
// whole.
std::string WithoutFolder(std::string_view name) {
    std::size_t slash = name.find_last_of('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// Valid targets run from hfTape up to kOfferedHeaderFamilies.
bool IsHeaderTargetFamily(int family) {
    return family >= hfTape && family <= kOfferedHeaderFamilies;
}

std::optional<THeaderKind> HeaderKindOf(TBlockTypeId type) {
    if (auto entry = FindHeaderType(type)) return entry->kind;
    return std::nullopt;
}

std::optional<THeaderFamily> HeaderFamilyOf(TBlockTypeId type) {
    if (auto entry = FindHeaderType(type)) return entry->family;
    return std::nullopt;
}

TBlockTypeId HeaderTypeOfKind(THeaderKind kind, int family) {
    // Any family from hfTape to hfMicrodrive indexes the table. The microdrive column still gives
    // btNone for the custom kind.
    if (family < hfTape || family > hfMicrodrive || kind < 0 || kind >= kHeaderKinds)
        return btNone;
    return kHeaderTypes[static_cast<std::size_t>(kind)][static_cast<std::size_t>(family - 1)];
}

// The header of the same kind in another family. Gives btNone when type is not a header, or the
// family has no such kind.
TBlockTypeId TranslateHeaderType(TBlockTypeId type, int family) {
    std::optional<THeaderKind> kind = HeaderKindOf(type);
    return kind ? HeaderTypeOfKind(*kind, family) : btNone;
}

// Values are read by position for each kind. Missing or non-decimal numbers read as 0, except the
// MGT memory address, which reads as -1. MGT names lose their folder, and only tape headers carry
// a pause.
std::optional<THeaderFacts> ReadHeaderFacts(const TSpectrumFile& file, int index) {
    std::optional<TTableEntry> entry = FindHeaderType(file.GetBlockType(index));
    if (!entry) return std::nullopt;
    TBlockValuesResult read = file.GetBlockValues(index);
    if (!read.ok || read.values.empty()) return std::nullopt;
    const TBlockValues& v = read.values;
    THeaderFacts facts;
    facts.kind = entry->kind;
    facts.family = entry->family;
    facts.name = entry->family == hfMgt ? WithoutFolder(v[0]) : v[0];
    if (entry->family == hfTape) facts.pause = file.GetBlockPause(index);
    const bool mgt = entry->family == hfMgt;
    switch (entry->kind) {
    case hkProgram:
        facts.programLength = Number(v, 1);
        facts.variablesLength = Number(v, 2);
        if (mgt) facts.memoryAddress = Number(v, 4, -1);
        break;
    case hkProgramLine:
        facts.line = Number(v, 1);
        facts.programLength = Number(v, 2);
        facts.variablesLength = Number(v, 3);
        if (mgt) facts.memoryAddress = Number(v, 5, -1);
        break;
    case hkNumberArray:
    case hkCharArray:
        facts.variableName = Text(v, 1);
        facts.length = Number(v, 2);
        if (mgt) facts.memoryAddress = Number(v, 4, -1);
        break;
    case hkCode:
        facts.start = Number(v, 1);
        facts.length = Number(v, 2);
        break;
    case hkScreen:
        break;
    case hkCustom: {
        std::span<const std::uint8_t> data = file.GetBlockData(index);
        if (entry->family == hfTrd) {
            // The letter comes from the record itself, with 'C' when the record is too short. The
            // type byte is then derived from that letter.
            facts.trdosLetter = TrdosRecordLetter(file, index).value_or('C');
            facts.typeByte = TypeOfTrdosLetter(facts.trdosLetter);
            facts.length = Number(v, 2);
            facts.param1 = Number(v, 3);
            facts.param2 = Number(v, 4, -1); // "none" reads as no auto-start
        } else if (mgt) {
            // The file type comes from data byte 10, and falls back to mftCode when the data is
            // shorter.
            facts.mgtFileType =
                data.size() > kMgtFileTypeOffset ? int{data[kMgtFileTypeOffset]} : int{mftCode};
            facts.typeByte = Number(v, 2);
            facts.length = Number(v, 3);
            facts.param1 = Number(v, 4);
            facts.param2 = Number(v, 5);
            facts.param3 = Number(v, 6);
        } else {
            facts.typeByte = Number(v, 1);
            facts.length = Number(v, 2);
            facts.param1 = Number(v, 3);
            facts.param2 = Number(v, 4);
        }
        break;
    }
    }
    return facts;
}

// Gives nothing when the record has no byte at kTrdosLetterOffset.
std::optional<char> TrdosRecordLetter(const TSpectrumFile& file, int index) {
    std::span<const std::uint8_t> record = file.GetBlockData(index);
    if (record.size() <= kTrdosLetterOffset) return std::nullopt;
    return static_cast<char>(record[kTrdosLetterOffset]);
}

// A custom header keeps its own letter when it has one. Screens and code fall to 'C'.
char TrdosLetterOf(const THeaderFacts& facts) {
    switch (facts.kind) {
    case hkProgram:
    case hkProgramLine:
        return 'B';
    case hkNumberArray:
    case hkCharArray:
        return 'D';
    case hkCustom:
        return facts.trdosLetter ? facts.trdosLetter : TrdosLetterOfType(facts.typeByte);
    default:
        return 'C';
    }
}

// Every other field keeps its default, so the facts describe a plain code file.
THeaderFacts CodeFileFacts(std::string name, int start, int length) {
    THeaderFacts facts;
    facts.kind = hkCode;
    facts.name = std::move(name);
    facts.start = start;
    facts.length = length;
    return facts;
}

// A target that is not a header, or whose kind differs from the facts, is refused at once. The
// builders report through TReasonPrompt, and the reason is cleared first so an earlier refusal
// cannot leak into this one.
bool BuildHeader(const THeaderFacts& facts, TBlockTypeId target, TSpectrumFile& out,
                 std::string& reason) {
    reason.clear();
    std::optional<TTableEntry> entry = FindHeaderType(target);
    if (!entry || entry->kind != facts.kind) {
        reason = DiskMessage(RefusalCode(facts.kind));
        return false;
    }
    TReasonPrompt prompt;
    const int count = out.Count();
    bool built = false;
    switch (entry->family) {
    case hfTape:
        built = BuildTapeHeader(facts, target, out, &prompt);
        break;
    case hfDsk:
        built = BuildPlus3Header(facts, target, out, &prompt);
        break;
    case hfTrd:
        built = BuildTrdosHeader(facts, target, out, &prompt);
        break;
    case hfMgt:
        built = BuildMgtHeader(facts, target, out, &prompt);
        break;
    default:
        break;
    }
    // A builder's true is not enough: the list must have grown by exactly one block, of the target
    // type.
    built = built && out.Count() == count + 1 && out.GetBlockType(count) == target;
    if (!built) {
        while (out.Count() > count) out.DeleteBlock(out.Count() - 1);
        reason = prompt.reason.empty() ? DiskMessage(RefusalCode(facts.kind)) : prompt.reason;
    }
    return built;
}
