// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtheader.h"

#include "diskgeometry.h"
#include "diskmessages.h"
#include "diskwriter.h"
#include "formats/snapshot/snapshotops.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <optional>

namespace {

// The position of the "Attr" text among a header type's values: the number of
// values its display format shows before it (the attributes are not always
// the last value: code and screen headers end with their auto-start address).
std::optional<std::size_t> AttributeValueIndex(TBlockTypeId type) {
    // The index is the number of '%' placeholders before "Attr:", and "%%" counts as a literal
    // percent. A format "Name:%s Start:%d Len:%d Attr:%s" gives 3. The bound i + 1 < attr keeps
    // the look-ahead at format[i + 1] in range.
    std::string format = BlockTypeFormat(type);
    std::size_t attr = format.find("Attr:");
    if (attr == std::string::npos) return std::nullopt;
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < attr; ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        ++count;
    }
    return count;
}

// These are directory offsets 210-253, read through Info and InfoWord. The same byte means
// different things for different file types: offset 240 is the SAM page offset and also the
// snapshot SP.
constexpr std::size_t kTapeType = 211;
constexpr std::size_t kLength = 212;
constexpr std::size_t kStart = 214;
constexpr std::size_t kParam2 = 216;
constexpr std::size_t kAutostart = 218;
constexpr std::size_t kOpentypeBlocks = 210;
constexpr std::size_t kCapacity = 213;
constexpr std::size_t kSamPages = 239;
constexpr std::size_t kSamOffset = 240;
// Snapshot registers in the directory entry.
constexpr std::size_t kRegIY = 220, kRegIX = 222, kRegAltDE = 224, kRegAltBC = 226, kRegAltHL = 228,
                      kRegAltAF = 230, kRegDE = 232, kRegBC = 234, kRegHL = 236, kRegI = 238,
                      kRegSP = 240;
// The SP stored in the entry must point into RAM from 16384 upward. The cap of 65530 leaves room
// for the three popped words: 65530 + 6 = 65536.
constexpr unsigned kLowestStack = 16384;
constexpr unsigned kHighestEntryStack = 65530; // room for the three words popped
// A program auto-start line of 32768 or more means no auto-start line. Code headers store this
// value in their third parameter.
constexpr int kNoLine = 32768;
constexpr int kNoCodeAutostart = 0xFFFF;
// One byte for the 0x7FFD port value, then eight RAM pages: 1 + 8 × 16384 = 131073.
constexpr std::size_t kMemory128kSize = 131073;
constexpr std::uint8_t kIm1Table = 0x3F;

enum TTapeType : int { ttProgram = 0, ttNumberArray = 1, ttCharArray = 2, ttCode = 3 };

bool IsLetterName(std::uint8_t nameByte) {
    // The unsigned subtraction turns 0 into a huge number, so only low five bits 1-26, the letters
    // a-z, pass. For example 0x81 passes and 0x80 fails.
    return (static_cast<unsigned>(nameByte & 0x1F) - 1u) < 26u;
}

bool HasCodeAutostart(const TMGTFile& f) {
    // Zero and 0xFFFF both mean no auto-start.
    int autostart = f.InfoWord(kAutostart);
    return autostart != 0 && autostart != kNoCodeAutostart;
}

TByteBuffer RecordData(const TMGTFile& f) {
    // The header block's data is the whole 59-byte record. CollectMgtFile copies it back, so
    // record bytes that no value shows survive a save.
    return TByteBuffer(f.record.begin(), f.record.end());
}

std::string BlockName(const TMGTFile& f) {
    // A file inside a sub-directory is named "DIR/NAME". CollectMgtFile splits the name again at
    // the last slash.
    std::string name =
        f.pathPrefix.empty() ? f.DisplayName() : f.pathPrefix + "/" + f.DisplayName();
    return SanitizeText(name);
}

void AddCustomHeader(TSpectrumFile& file, const TMGTFile& f) {
    // The custom header shows the raw tape fields without checks. It is used when the fields fit
    // no typed header.
    file.AddDataBlock(btMgtCustomHeader, false, RecordData(f), -1,
                      {BlockName(f), MgtFileTypeName(f.FileType()), f.Info(kTapeType),
                       f.InfoWord(kLength), f.InfoWord(kStart), f.InfoWord(kParam2),
                       f.InfoWord(kAutostart), f.AttributeText()});
}

void AddContent(TSpectrumFile& file, const TMGTFile& f) {
    // Any state other than complete is shown as a fragment. The content size also goes into
    // choosing the block type.
    std::uint8_t state = f.state == dfsComplete ? dfsComplete : dfsFragment;
    file.AddDataBlock(DiskDataBlockType(state, f.content.size()), true, f.content, -1);
}

TSnapshotRegisters EntryRegisters(const TMGTFile& f) {
    TSnapshotRegisters r;
    r.iy = static_cast<unsigned>(f.InfoWord(kRegIY));
    r.ix = static_cast<unsigned>(f.InfoWord(kRegIX));
    r.altDE = static_cast<unsigned>(f.InfoWord(kRegAltDE));
    r.altBC = static_cast<unsigned>(f.InfoWord(kRegAltBC));
    r.altHL = static_cast<unsigned>(f.InfoWord(kRegAltHL));
    // The alternate AF word holds F in its low byte and A in its high byte.
    r.altF = f.Info(kRegAltAF);
    r.altA = f.Info(kRegAltAF + 1);
    r.de = static_cast<unsigned>(f.InfoWord(kRegDE));
    r.bc = static_cast<unsigned>(f.InfoWord(kRegBC));
    r.hl = static_cast<unsigned>(f.InfoWord(kRegHL));
    r.i = f.Info(kRegI);
    r.sp = static_cast<unsigned>(f.InfoWord(kRegSP));
    return r;
}

// Registers from the entry and the three words on the snapshot's stack.
std::optional<TSnapshotRegisters> PoppedRegisters(const TMGTFile& f,
                                                  std::span<const std::uint8_t> memory) {
    TSnapshotRegisters r = EntryRegisters(f);
    if (r.sp < kLowestStack || r.sp > kHighestEntryStack) return std::nullopt;
    auto rWord = PopWord(memory, r.sp);
    auto af = rWord ? PopWord(memory, r.sp) : std::nullopt;
    auto pc = af ? PopWord(memory, r.sp) : std::nullopt;
    if (!pc) return std::nullopt;
    r.r = *rWord >> 8;
    r.a = *af >> 8;
    r.f = *af & 0xFF;
    r.pc = *pc;
    r.iff1 = r.iff2 = (r.f >> 1) & 1;
    r.im = (r.i != 0 && r.i != kIm1Table) ? 2 : 1;
    return r;
}

void AddSnapshotBlocks(TSpectrumFile& file, const TMGTFile& f) {
    bool is128k = f.FileType() == mftSnapshot128k;
    TByteBuffer memory;
    int current = 0;
    if (is128k) {
        // In the 128k content, byte 0 is the port value and bank b starts at 1 + b × 16384. The
        // view is built from banks 5 and 2 and the paged bank, so port 0x13 pages in bank 3. If
        // the paged bank is 5 or 2, that bank appears twice in the view.
        if (f.content.size() != kMemory128kSize) return;
        current = f.content[0] & 7;
        for (int bank : {5, 2, current}) {
            auto from = f.content.begin() + 1 + bank * kRamPageSize;
            memory.insert(memory.end(), from, from + kRamPageSize);
        }
    } else {
        if (f.content.size() != static_cast<std::size_t>(k48kMemorySize)) return;
        memory = f.content;
    }
    // The registers are popped from the built view, so the stack must lie in the three banks it
    // shows.
    auto registers = PoppedRegisters(f, memory);
    if (!registers) return;
    AddRegisterBlocks(file, *registers);
    if (is128k) file.AddItem(btPort7FFD, true, {f.content[0]});
    // The index is taken before the block is added, so SetBlockAddress reaches the new memory
    // block.
    int index = file.Count();
    file.AddDataBlock(btStandardData, true, memory, -1);
    file.SetBlockAddress(index, kRamStart);
    if (!is128k) return;
    for (int bank = 0; bank < 8; ++bank) {
        if (bank == 5 || bank == 2 || bank == current) continue;
        auto from = f.content.begin() + 1 + bank * kRamPageSize;
        int page = file.Count();
        AddRamPage(file, bank, TByteBuffer(from, from + kRamPageSize));
        // Each page takes the number of the block before it. The first page therefore takes the
        // memory block's number, and so do all the pages after it.
        file.SetBlockNumber(page, file.GetBlockNumber(page - 1));
    }
}

TDiskCode BadHeaderCode(int type) {
    // Line and plain program headers share one code, as do the four code and screen headers. Any
    // unlisted type, the custom header included, gets BadCustomHeader.
    switch (type) {
    case btMgtProgramHeader:
    case btMgtProgramLineHeader:
        return TDiskCode::BadProgramHeader;
    case btMgtNumberArrayHeader:
        return TDiskCode::BadNumberArrayHeader;
    case btMgtCharArrayHeader:
        return TDiskCode::BadCharArrayHeader;
    case btMgtCodeHeader:
    case btMgtAutostartCodeHeader:
    case btMgtScreenHeader:
    case btMgtAutostartScreenHeader:
        return TDiskCode::BadBytesHeader;
    case btMgtOpentypeHeader:
        return TDiskCode::BadOpentypeHeader;
    case btMgtCreateHeader:
        return TDiskCode::BadCreateHeader;
    case btMgtDirectoryHeader:
        return TDiskCode::BadDirectoryCapacity;
    default:
        return TDiskCode::BadCustomHeader;
    }
}

void SetTapeHeader(TMGTFile& f, int fileType, int tapeType, int length, int start, int param2,
                   int autostart) {
    // The file type goes in record byte 10. The other five fields are the tape header fields in
    // the record.
    f.record[10] = static_cast<std::uint8_t>(fileType);
    f.SetInfo(kTapeType, static_cast<std::uint8_t>(tapeType));
    f.SetInfoWord(kLength, length);
    f.SetInfoWord(kStart, start);
    f.SetInfoWord(kParam2, param2);
    f.SetInfoWord(kAutostart, autostart);
}

// The record from the header's values; the content length the body must
// have (nothing for snapshots), or an error code.
struct TApplied {
    // An empty length tells CollectMgtFile not to check the body's size.
    TDiskCode code = TDiskCode::Ok;
    std::optional<std::int64_t> length = std::nullopt;
};

// v[0] is the name and is handled by the caller. The value indexes follow each header's display
// format, and the attributes value is skipped.
TApplied ApplyValues(int type, const TBlockValues& v, TMGTFile& f) {
    TDiskCode bad = BadHeaderCode(type);
    switch (type) {
    case btMgtProgramHeader:
    case btMgtProgramLineHeader: {
        // With a line number every index moves up one. Without one, auto-start is stored as
        // kMaxWord, which is at least kNoLine, so reading back gives a plain program header. For a
        // program of 100 bytes and 20 bytes of variables, length is 120 and param2 is 100. A sum
        // over kMaxWord is refused.
        bool line = type == btMgtProgramLineHeader;
        auto autostart =
            line ? NumberValueInRange(v, 1, 0, kNoLine - 1) : std::optional<std::int64_t>(kMaxWord);
        auto program = NumberValueInRange(v, line ? 2 : 1, 0, kMaxWord);
        auto variables = NumberValueInRange(v, line ? 3 : 2, 0, kMaxWord);
        auto memory = NumberValueInRange(v, line ? 5 : 4, 0, kMaxWord);
        if (!autostart || !program || !variables || !memory || *program + *variables > kMaxWord)
            return {bad};
        SetTapeHeader(f, mftBasic, ttProgram, *program + *variables, *memory, *program, *autostart);
        return {TDiskCode::Ok, *program + *variables};
    }
    case btMgtNumberArrayHeader:
    case btMgtCharArrayHeader: {
        // The second value must be a letter followed by "()" or "$()", such as "b()". The letter
        // is lowercased and stored as 0x80 or 0xC0 OR its low five bits, so "b()" gives 0x82. The
        // auto-start word is kept from the record.
        bool characters = type == btMgtCharArrayHeader;
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        auto memory = NumberValueInRange(v, 4, 0, kMaxWord);
        std::string suffix = characters ? "$()" : "()";
        if (!length || !memory || v[1].size() != 1 + suffix.size() || v[1].substr(1) != suffix)
            return {bad};
        int letter = std::tolower(static_cast<unsigned char>(v[1][0]));
        if (letter < 'a' || letter > 'z') return {bad};
        SetTapeHeader(f, characters ? mftCharArray : mftNumberArray,
                      characters ? ttCharArray : ttNumberArray, *length, *memory,
                      (characters ? 0xC0 : 0x80) | (letter & 0x1F), f.InfoWord(kAutostart));
        return {TDiskCode::Ok, *length};
    }
    case btMgtCodeHeader:
    case btMgtAutostartCodeHeader: {
        auto start = NumberValueInRange(v, 1, 0, kMaxWord);
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        // A plain code header stores auto-start 0, which HasCodeAutostart reads as none.
        auto autostart = type == btMgtAutostartCodeHeader ? NumberValueInRange(v, 4, 0, kMaxWord)
                                                          : std::optional<std::int64_t>(0);
        if (!start || !length || !autostart) return {bad};
        SetTapeHeader(f, mftCode, ttCode, *length, *start, kNoLine, *autostart);
        return {TDiskCode::Ok, *length};
    }
    case btMgtScreenHeader:
    case btMgtAutostartScreenHeader: {
        auto autostart = type == btMgtAutostartScreenHeader ? NumberValueInRange(v, 2, 0, kMaxWord)
                                                            : std::optional<std::int64_t>(0);
        if (!autostart) return {bad};
        // A record already of type 7 keeps that type and any other becomes code. Both read back as
        // screen headers, because AddMgtFileBlocks tells a screen by its start and length.
        int fileType = f.FileType() == mftScreen ? mftScreen : mftCode;
        SetTapeHeader(f, fileType, ttCode, kScreenSize, kScreenAddress, kNoLine, *autostart);
        return {TDiskCode::Ok, kScreenSize};
    }
    case btMgtCustomHeader: {
        int fileType = -1;
        // When several names match the last one wins. An unknown name leaves -1, which the check
        // below refuses together with "Erased".
        for (int t = 0; t < 32 && v.size() > 1; ++t)
            if (MgtFileTypeName(t) == v[1]) fileType = t;
        auto dataType = NumberValueInRange(v, 2, 0, 255);
        auto length = NumberValueInRange(v, 3, 0, kMaxWord);
        auto p1 = NumberValueInRange(v, 4, 0, kMaxWord);
        auto p2 = NumberValueInRange(v, 5, 0, kMaxWord);
        auto p3 = NumberValueInRange(v, 6, 0, kMaxWord);
        if (fileType <= mftErased || !dataType || !length || !p1 || !p2 || !p3) return {bad};
        SetTapeHeader(f, fileType, *dataType, *length, *p1, *p2, *p3);
        return {TDiskCode::Ok, std::nullopt};
    }
    case btMgtSnp48Header:
        f.record[10] = mftSnapshot48k;
        return {TDiskCode::Ok, std::nullopt};
    case btMgtSp128Header:
        f.record[10] = mftSnapshot128k;
        return {TDiskCode::Ok, std::nullopt};
    case btMgtOpentypeHeader: {
        // The 24-bit length is split: the high byte goes to offset 210 and the low word to offset
        // 212. 70000 = 0x011170 gives byte 1 and word 0x1170.
        auto length = v.size() > 1 ? ParseDecimal(v[1]) : std::nullopt;
        if (!length || *length < 0 || *length > 0xFFFFFF) return {bad};
        f.record[10] = mftOpentype;
        f.SetInfo(kOpentypeBlocks, static_cast<std::uint8_t>(*length >> 16));
        f.SetInfoWord(kLength, static_cast<int>(*length & 0xFFFF));
        return {TDiskCode::Ok, *length};
    }
    case btMgtExecuteHeader:
        f.record[10] = mftExecute;
        // An execute file's body must be exactly 510 bytes, the data of one sector.
        return {TDiskCode::Ok, 510};
    case btMgtDirectoryHeader: {
        // A capacity of 1-255 goes in byte 213, and the body must be capacity × 256 bytes.
        auto capacity = NumberValueInRange(v, 1, 1, 255);
        if (!capacity) return {bad};
        f.record[10] = mftSubdirectory;
        f.SetInfo(kCapacity, static_cast<std::uint8_t>(*capacity));
        return {TDiskCode::Ok, *capacity * 256};
    }
    case btMgtCreateHeader: {
        auto length = NumberValueInRange(v, 1, 0, kMaxWord);
        if (!length) return {bad};
        f.record[10] = mftCreate;
        f.SetInfoWord(kLength, *length);
        return {TDiskCode::Ok, *length};
    }
    default:
        // Other header types are not written to an MGT disk. The SAM file header, whose type is
        // not listed here, gets this code.
        return {TDiskCode::SamFile};
    }
}

bool BodyAllowed(int bodyType) {
    return IsDiskBodyType(bodyType);
}

// Registers, memory and pages of a snapshot header: blocks up to the next header.
TDiskCode CollectSnapshot(const TSpectrumFile& file, int headerIndex, TMGTFile& f, int& nextIndex) {
    // The snapshot spans every block up to the next MGT header. nextIndex is set before any error
    // return, so the caller can move past the snapshot either way.
    int last = headerIndex + 1;
    while (last < file.Count() && !IsMgtHeaderType(file.GetBlockType(last)))
        ++last;
    nextIndex = last;
    --last;
    TCollectedRegisters r = CollectRegisters(file, headerIndex + 1, last);
    if (!r.HasStandard() || !r.pc) return TDiskCode::BadRegisters;
    auto memory = Find48kMemory(file, headerIndex + 1, last);
    if (!memory) return TDiskCode::Missing48kRam;
    unsigned sp = *r.sp;
    // The order of pushes is PC, then AF, then R shifted into the high byte. Each push lowers the
    // copy's SP by two. The final SP must pass the same range check PoppedRegisters makes, and
    // that lowered SP is the one stored.
    if (!PushWord(*memory, sp, *r.pc) || !PushWord(*memory, sp, (*r.a << 8) | *r.f) ||
        !PushWord(*memory, sp, *r.r << 8) || sp < kLowestStack || sp > kHighestEntryStack)
        return TDiskCode::CannotPushRegisters;
    f.SetInfoWord(kRegIY, static_cast<int>(*r.iy));
    f.SetInfoWord(kRegIX, static_cast<int>(*r.ix));
    f.SetInfoWord(kRegAltDE, static_cast<int>(*r.altDE));
    f.SetInfoWord(kRegAltBC, static_cast<int>(*r.altBC));
    f.SetInfoWord(kRegAltHL, static_cast<int>(*r.altHL));
    f.SetInfoWord(kRegAltAF, static_cast<int>((*r.altA << 8) | *r.altF));
    f.SetInfoWord(kRegDE, static_cast<int>(*r.de));
    f.SetInfoWord(kRegBC, static_cast<int>(*r.bc));
    f.SetInfoWord(kRegHL, static_cast<int>(*r.hl));
    f.SetInfo(kRegI, static_cast<std::uint8_t>(*r.i));
    f.SetInfoWord(kRegSP, static_cast<int>(sp));
    if (f.FileType() == mftSnapshot48k) {
        f.content = std::move(*memory);
        return TDiskCode::Ok;
    }
    // A missing port value counts as 0, which pages in bank 0.
    unsigned port = r.port7FFD.value_or(0);
    int current = static_cast<int>(port & 7);
    f.content.assign(kMemory128kSize, 0);
    f.content[0] = static_cast<std::uint8_t>(port);
    auto putBank = [&](int bank, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), f.content.begin() + 1 + bank * kRamPageSize);
    };
    // The 48k memory holds bank 5, bank 2 and the paged bank in that order, one page each. Every
    // other bank must come from a RAM page block of exactly one page. The first such block wins,
    // and a missing bank fails.
    std::span<const std::uint8_t> shown = *memory;
    putBank(5, shown.subspan(0, kRamPageSize));
    putBank(2, shown.subspan(kRamPageSize, kRamPageSize));
    putBank(current, shown.subspan(2 * kRamPageSize, kRamPageSize));
    for (int bank = 0; bank < 8; ++bank) {
        if (bank == 5 || bank == 2 || bank == current) continue;
        int found = -1;
        for (int i = headerIndex + 1; i <= last && found < 0; ++i)
            if (file.GetBlockType(i) == RamPageBlockType(bank) &&
                file.GetBlockDataSize(i) == static_cast<std::size_t>(kRamPageSize))
                found = i;
        if (found < 0) return TDiskCode::Missing128kPages;
        putBank(bank, file.GetBlockData(found));
    }
    return TDiskCode::Ok;
}

} // namespace

bool IsMgtHeaderType(int type) {
    // Block types 268 and 269 fall inside the range but are not MGT headers.
    return type >= btMgtProgramHeader && type <= btMgtSamFileHeader && type != btUnused268 &&
           type != btUnused269;
}

// Each file gives a header block and then its content. A typed header is chosen only when the file
// type, tape type and fields agree; otherwise it is custom. A snapshot of the wrong size, an
// opentype file shorter than its length and an execute file that is not 510 bytes add no blocks at
// all.
void AddMgtFileBlocks(TSpectrumFile& file, const TMGTFile& f) {
    std::string name = BlockName(f);
    std::string attributes = f.AttributeText();
    std::size_t size = f.content.size();
    int type = f.FileType();
    switch (type) {
    case mftBasic:
    case mftNumberArray:
    case mftCharArray:
    case mftCode:
    case mftScreen: {
        int tapeType = f.Info(kTapeType);
        std::uint8_t arrayName = f.Info(kParam2);
        int length = f.InfoWord(kLength);
        int start = f.InfoWord(kStart);
        int param2 = f.InfoWord(kParam2);
        int autostart = f.InfoWord(kAutostart);
        if (f.state == mfsBadTapeHeader) {
            AddCustomHeader(file, f);
        } else if (type == mftBasic && tapeType == ttProgram) {
            // A line below 32768 gives a line header. The variables length is length minus param2,
            // held at zero when param2 is the larger.
            if (autostart < kNoLine)
                file.AddDataBlock(
                    btMgtProgramLineHeader, false, RecordData(f), -1,
                    {name, autostart, param2, std::max(0, length - param2), attributes, start});
            else
                file.AddDataBlock(btMgtProgramHeader, false, RecordData(f), -1,
                                  {name, param2, std::max(0, length - param2), attributes, start});
        } else if (type == mftNumberArray && tapeType == ttNumberArray &&
                   (arrayName & 0xC0) == 0x80 && IsLetterName(arrayName)) {
            file.AddDataBlock(
                btMgtNumberArrayHeader, false, RecordData(f), -1,
                {name, ArrayVariableName(arrayName, false), length, attributes, start});
        } else if (type == mftCharArray && tapeType == ttCharArray && (arrayName & 0xC0) == 0xC0 &&
                   IsLetterName(arrayName)) {
            file.AddDataBlock(
                btMgtCharArrayHeader, false, RecordData(f), -1,
                {name, ArrayVariableName(arrayName, true), length, attributes, start});
        } else if ((type == mftCode || type == mftScreen) && tapeType == ttCode) {
            // A screen is recognised by its start and length alone, whether the file type is code
            // or screen.
            bool screen = start == kScreenAddress && length == kScreenSize;
            bool autorun = HasCodeAutostart(f);
            if (screen && autorun)
                file.AddDataBlock(btMgtAutostartScreenHeader, false, RecordData(f), -1,
                                  {name, attributes, autostart});
            else if (screen)
                file.AddDataBlock(btMgtScreenHeader, false, RecordData(f), -1, {name, attributes});
            else if (autorun)
                file.AddDataBlock(btMgtAutostartCodeHeader, false, RecordData(f), -1,
                                  {name, start, length, attributes, autostart});
            else
                file.AddDataBlock(btMgtCodeHeader, false, RecordData(f), -1,
                                  {name, start, length, attributes});
        } else {
            AddCustomHeader(file, f);
        }
        AddContent(file, f);
        return;
    }
    case mftSnapshot48k:
    case mftSnapshot128k:
        if (size !=
            (type == mftSnapshot48k ? static_cast<std::size_t>(k48kMemorySize) : kMemory128kSize))
            return;
        file.AddDataBlock(type == mftSnapshot48k ? btMgtSnp48Header : btMgtSp128Header, false,
                          RecordData(f), -1, {name, attributes});
        AddSnapshotBlocks(file, f);
        return;
    case mftOpentype: {
        std::int64_t length =
            static_cast<std::int64_t>(f.Info(kOpentypeBlocks)) * 65536 + f.InfoWord(kLength);
        if (static_cast<std::int64_t>(size) < length) return;
        file.AddDataBlock(btMgtOpentypeHeader, false, RecordData(f), -1,
                          {name, length, attributes});
        AddContent(file, f);
        return;
    }
    case mftExecute:
        if (size != 510) return;
        file.AddDataBlock(btMgtExecuteHeader, false, RecordData(f), -1, {name, attributes});
        AddContent(file, f);
        return;
    case mftSubdirectory:
        // The nested files' blocks follow the directory's own, each name carrying its path, and
        // nesting is followed to any depth.
        file.AddDataBlock(btMgtDirectoryHeader, false, RecordData(f), -1,
                          {name, f.Info(kCapacity), attributes});
        AddContent(file, f);
        if (f.subdirectory)
            for (int i = 0; i < f.subdirectory->Count(); ++i)
                AddMgtFileBlocks(file, static_cast<const TMGTFile&>(*f.subdirectory->Item(i)));
        return;
    case mftCreate:
        file.AddDataBlock(btMgtCreateHeader, false, RecordData(f), -1,
                          {name, f.InfoWord(kLength), attributes});
        AddContent(file, f);
        return;
    case mftMicrodrive:
    case mftSpecial:
        AddCustomHeader(file, f);
        AddContent(file, f);
        return;
    default:
        if (type >= mftFirstSam && type <= mftLastSam) {
            // The SAM length is pages × 16384 + offset: 2 pages and offset 100 give 32868. The
            // content is not checked against it.
            std::int64_t length =
                static_cast<std::int64_t>(f.Info(kSamPages)) * 16384 + f.InfoWord(kSamOffset);
            file.AddDataBlock(btMgtSamFileHeader, false, RecordData(f), -1,
                              {name, MgtFileTypeName(type), length, attributes});
            AddContent(file, f);
        }
    }
}

TDiskCode CollectMgtFile(const TSpectrumFile& file, int headerIndex, TMGTFile& f, int& nextIndex) {
    TBlockTypeId type = file.GetBlockType(headerIndex);
    if (type == btMgtSamFileHeader) return TDiskCode::SamFile;
    std::span<const std::uint8_t> data = file.GetBlockData(headerIndex);
    // The header data must be exactly the 59-byte record.
    if (data.size() != kMgtRecordSize) return TDiskCode::LengthMismatch;
    TBlockValuesResult values = file.GetBlockValues(headerIndex);
    if (!values.ok || values.values.size() < 2) return BadHeaderCode(type);
    // The saved record is the starting point. The name, attributes and values are laid over it,
    // and bytes they do not cover stay as read.
    std::copy(data.begin(), data.end(), f.record.begin());
    const std::string& fullName = values.values.front();
    auto slash = fullName.find_last_of('/');
    f.pathPrefix = slash == std::string::npos ? "" : fullName.substr(0, slash);
    std::string name = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    // The name is cut or padded with spaces to ten bytes, so "LONGERNAME12" becomes "LONGERNAME".
    name.resize(kMgtNameSize, ' ');
    std::copy(name.begin(), name.end(), f.record.begin());
    // The attributes are set before ApplyValues, which writes the type and tape fields but not
    // bytes 11 and 12.
    if (std::optional<std::size_t> attr = AttributeValueIndex(type);
        attr && *attr < values.values.size())
        f.SetAttributes(values.values[*attr]);
    TApplied applied = ApplyValues(type, values.values, f);
    if (applied.code != TDiskCode::Ok) return applied.code;
    // Snapshots return from this branch, so the body checks below apply only to files with a
    // single content block.
    f.state = dfsComplete;
    if (type == btMgtSnp48Header || type == btMgtSp128Header)
        return CollectSnapshot(file, headerIndex, f, nextIndex);

    int bodyIndex = headerIndex + 1;
    // The body must be the block right after the header.
    if (bodyIndex >= file.Count() || !BodyAllowed(file.GetBlockType(bodyIndex)))
        return TDiskCode::HeaderWithoutBody;
    std::span<const std::uint8_t> body = file.GetBlockData(bodyIndex);
    bool fragment = IsFragmentDataType(file.GetBlockType(bodyIndex));
    // The size check is skipped for a fragment, since its bytes are incomplete, and for a custom
    // header, which gives no length.
    if (applied.length && !fragment && static_cast<std::int64_t>(body.size()) != *applied.length)
        return TDiskCode::LengthMismatch;
    if (fragment) f.state = dfsFragment;
    f.content.assign(body.begin(), body.end());
    nextIndex = bodyIndex + 1;
    return TDiskCode::Ok;
}
