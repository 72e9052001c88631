#include "editors/headerchanger.h"

#include "editors/composermodel.h"
#include "editors/composervalues.h"
#include "formats/disk/mgtfile.h"
#include "model/selectionops.h"
#include "model/textnumbers.h"

#include <array>

namespace {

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
constexpr int kMaxWord = 65535;

// Where the values of a TR-DOS and an MGT custom header's data keep what
// their texts show only as names.
constexpr std::size_t kTrdosLetterOffset = 8;
constexpr std::size_t kMgtFileTypeOffset = 10;

int Number(const TBlockValues& values, std::size_t index, int fallback = 0) {
    if (index >= values.size()) return fallback;
    return static_cast<int>(ValueNumber(values[index], fallback));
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

std::string WithoutFolder(std::string name) {
    std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Messages of refused headers are kept, so that a long run shows one box.
class TCollectingPrompt : public TPrompt {
  public:
    void ShowMessage(std::string_view text) override {
        if (first.empty()) first = text;
    }
    TPromptAnswer Ask(std::string_view, TPromptButtons) override { return TPromptAnswer::No; }
    TConfirmation Confirm(std::string_view, std::string_view, TPromptButtons) override {
        return {TPromptAnswer::No, false};
    }
    std::string first;
};

} // namespace

const char* HeaderFamilyCaption(int family) {
    switch (family) {
    case hfTape:
        return "tape headers";
    case hfDsk:
        return "DSK headers";
    case hfTrd:
        return "TRD/SCL headers";
    case hfMgt:
        return "MGT/IMG headers";
    default:
        return "";
    }
}

THeaderFamily HeaderFamilyOfFileType(TFileTypeId type) {
    switch (type) {
    case ftTap:
    case ftWarajevo:
    case ftTzx:
    case ftPzx:
        return hfTape;
    case ftDsk:
        return hfDsk;
    case ftTrd:
    case ftScl:
    case ftHobetaBasic:
    case ftHobetaData:
    case ftHobetaCode:
        return hfTrd;
    case ftMgt:
    case ftImg:
        return hfMgt;
    case ftMdr:
        return hfMicrodrive;
    default:
        return hfNone;
    }
}

bool IsHeaderTargetFamily(int family) {
    return family >= hfTape && family <= kOfferedHeaderFamilies;
}

namespace {
struct TTableEntry {
    THeaderKind kind;
    THeaderFamily family;
};
std::optional<TTableEntry> FindHeaderType(TBlockTypeId type) {
    if (type == btNone) return std::nullopt;
    for (THeaderFamily family : kSearchOrder)
        for (int kind = 0; kind < kHeaderKinds; ++kind)
            if (kHeaderTypes[static_cast<std::size_t>(kind)]
                            [static_cast<std::size_t>(family - 1)] == type)
                return TTableEntry{static_cast<THeaderKind>(kind), family};
    return std::nullopt;
}
} // namespace

std::optional<THeaderKind> HeaderKindOf(TBlockTypeId type) {
    if (auto entry = FindHeaderType(type)) return entry->kind;
    return std::nullopt;
}

std::optional<THeaderFamily> HeaderFamilyOf(TBlockTypeId type) {
    if (auto entry = FindHeaderType(type)) return entry->family;
    return std::nullopt;
}

TBlockTypeId TranslateHeaderType(TBlockTypeId type, int family) {
    if (family < hfTape || family > hfMicrodrive) return btNone;
    std::optional<THeaderKind> kind = HeaderKindOf(type);
    if (!kind) return btNone;
    return kHeaderTypes[static_cast<std::size_t>(*kind)][static_cast<std::size_t>(family - 1)];
}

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
            facts.trdosLetter = data.size() > kTrdosLetterOffset
                                    ? static_cast<char>(data[kTrdosLetterOffset])
                                    : 'C';
            facts.typeByte = TypeOfTrdosLetter(facts.trdosLetter);
            facts.length = Number(v, 2);
            facts.param1 = Number(v, 3);
            facts.param2 = Number(v, 4, -1); // "none" reads as no auto-start
        } else if (mgt) {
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

std::optional<std::string> HeaderRowValue(const THeaderFacts& facts, TBlockTypeId target,
                                          std::string_view label) {
    const std::optional<THeaderFamily> family = HeaderFamilyOf(target);
    if (label == "program name" || label == "data name" || label == "code name" ||
        label == "header name")
        return facts.name;
    if (label == "program length") return DecimalText(facts.programLength);
    if (label == "variables length") return DecimalText(facts.variablesLength);
    if (label == "autostart line") return DecimalText(facts.line);
    if (label == "variable name") return facts.variableName;
    if (label == "data length" || label == "code length") return DecimalText(facts.length);
    if (label == "start address") return DecimalText(facts.start);
    if (label == "header type") {
        if (family == hfTrd)
            return std::string(1, facts.trdosLetter ? facts.trdosLetter
                                                    : TrdosLetterOfType(facts.typeByte));
        return DecimalText(facts.typeByte);
    }
    if (label == "file type")
        return DecimalText(facts.mgtFileType >= 0 ? facts.mgtFileType
                                                  : MgtFileTypeOfType(facts.typeByte));
    if (label == "parameter 1") return DecimalText(facts.param1);
    if (label == "parameter 2") {
        // A TR-DOS header without an auto-start gives the tape's "none".
        if (facts.family == hfTrd && facts.param2 < 0) return DecimalText(kNoTapeAutostart);
        return DecimalText(facts.param2);
    }
    if (label == "parameter 2 (optional)") {
        // TR-DOS keeps an auto-start there: only a word that can be one.
        if (facts.family == hfTrd)
            return facts.param2 > 0 ? DecimalText(facts.param2) : std::string();
        bool autostart = facts.param2 > 0 && facts.param2 < kNoTapeAutostart;
        return autostart ? DecimalText(facts.param2) : std::string();
    }
    if (label == "parameter 3") {
        if (facts.family == hfMgt) return DecimalText(facts.param3);
        return std::nullopt;
    }
    if (label == "pause in ms") {
        if (facts.pause >= 0) return DecimalText(facts.pause);
        return std::nullopt;
    }
    if (label == "memory address") {
        if (facts.memoryAddress >= 0 && facts.memoryAddress <= kMaxWord)
            return DecimalText(facts.memoryAddress);
        if (facts.kind == hkProgram || facts.kind == hkProgramLine)
            return DecimalText(kProgramAddress);
        return std::nullopt;
    }
    return std::nullopt;
}

bool RebuildHeader(const THeaderFacts& facts, TBlockTypeId target, TSpectrumFile& out,
                   TPrompt& prompt) {
    TComposerModel composer;
    if (!composer.SelectType(target)) return false;
    for (int row = 0; row < composer.RowCount(); ++row) {
        std::string label = composer.Rows()[static_cast<std::size_t>(row)].caption;
        if (!label.empty() && label.back() == ':') label.pop_back();
        if (std::optional<std::string> value = HeaderRowValue(facts, target, label))
            composer.SetValue(row, *value);
    }
    if (!composer.Compose(out, prompt)) return false;
    // Only the header replaces the header: whatever else the composer made
    // would double the data block that follows.
    while (out.Count() > 1)
        out.DeleteBlock(out.Count() - 1);
    return out.Count() == 1 && out.GetBlockType(0) == target;
}

THeaderChangeResult ChangeHeaders(TSpectrumFile& file, const TBlockSelection& selection, int family,
                                  TPrompt& prompt, THeaderChangeMonitor* monitor) {
    THeaderChangeResult result;
    if (!IsHeaderTargetFamily(family)) return result;
    TBlockSelection rows = selection;
    TRowRange range = GetSelectionRange(file, rows, true);
    if (!range.ok) return result;
    if (monitor) monitor->Start(range.last - range.first + 1);
    TCollectingPrompt refusals;
    {
        TUpdateGuard update(file);
        // A header is replaced by exactly one header, so every index keeps
        // naming the block it named when the run began.
        for (int index = range.first; index <= range.last; ++index) {
            if (monitor && monitor->Stopped()) {
                result.stopped = true;
                break;
            }
            const TBlockTypeId type = file.GetBlockType(index);
            const TBlockTypeId target = TranslateHeaderType(type, family);
            if (target != btNone && target != type) {
                std::optional<THeaderFacts> facts = ReadHeaderFacts(file, index);
                TSpectrumFile rebuilt;
                if (facts && RebuildHeader(*facts, target, rebuilt, refusals)) {
                    file.ReplaceBlock(index, rebuilt.GetBlockRecord(0),
                                      rebuilt.GetBlockDataCopy(0));
                    ++result.changed;
                } else {
                    ++result.failed;
                }
            }
            if (monitor) monitor->Step(index - range.first + 1);
        }
        if (result.changed > 0) file.SetModified(true);
    }
    if (monitor) monitor->Finish();
    if (result.failed > 0 && !refusals.first.empty()) prompt.ShowMessage(refusals.first);
    return result;
}
