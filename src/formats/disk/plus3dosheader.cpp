// SPDX-License-Identifier: GPL-3.0-or-later
#include "plus3dosheader.h"

#include "diskgeometry.h"
#include "diskmessages.h"
#include "diskwriter.h"
#include "model/bytereader.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The 9-byte signature that opens a +3DOS header. Bytes 9 and 10 hold the issue, bytes 11 to 14
// the file length, and bytes 15 to 22 the tape-header part. The array name is byte 19, which is
// the high byte of param1, and byte 127 is the checksum.
constexpr std::string_view kSignature = "PLUS3DOS\x1A";
constexpr std::size_t kIssueOffset = 9;
constexpr std::size_t kFileLengthOffset = 11;
constexpr std::size_t kTypeOffset = 15;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kParam1Offset = 18;
constexpr std::size_t kParam2Offset = 20;
constexpr std::size_t kArrayNameOffset = 19;
constexpr std::size_t kChecksumOffset = 127;
// A program header whose param1 is 32768 or more has no autostart line.
constexpr int kNoAutostart = 32768;
// A code header starting at 16384 with length 6912 is treated as a screen.
constexpr int kScreenStart = 16384;
constexpr int kScreenLength = 6912;
constexpr int kMaxTapeLength = 65535;

enum TPlus3dosFileType : int { pftProgram = 0, pftNumberArray = 1, pftCharArray = 2, pftCode = 3 };

// Little-endian word: the bytes 0x00, 0x80 give 32768.
int Word(std::span<const std::uint8_t> h, std::size_t offset) {
    return h[offset] | (h[offset + 1] << 8);
}

// The header block data is the name record, then the header, then the user number only when it is
// non-zero. This is why CollectPlus3dosFile accepts a size or a size plus one.
TByteBuffer HeaderBlockData(const TDSKFile& diskFile, std::span<const std::uint8_t> header) {
    auto record = diskFile.NameRecord();
    TByteBuffer data(record.begin(), record.end());
    data.insert(data.end(), header.begin(), header.end());
    if (diskFile.user != 0) data.push_back(static_cast<std::uint8_t>(diskFile.user));
    return data;
}

// A header whose checksum does not match becomes a broken-header block that carries the raw values
// and the computed checksum. Otherwise the type byte picks the block. For a program, the variables
// length is length − param2, clamped at 0: length 500 with param2 300 gives 200.
void AddHeaderBlock(TSpectrumFile& file, const TDSKFile& diskFile,
                    std::span<const std::uint8_t> h) {
    std::string name = SanitizeText(diskFile.DisplayName());
    std::string attributes = diskFile.AttributeText();
    TByteBuffer data = HeaderBlockData(diskFile, h);
    int type = h[kTypeOffset];
    int length = Word(h, kLengthOffset);
    int param1 = Word(h, kParam1Offset);
    int param2 = Word(h, kParam2Offset);
    std::uint8_t checksum = Plus3dosChecksum(h);
    if (checksum != h[kChecksumOffset]) {
        file.AddDataBlock(btPlus3BrokenHeader, false, std::move(data), -1,
                          {name, type, length, param1, param2, checksum, attributes});
        return;
    }
    switch (type) {
    case pftProgram:
        if (param1 >= kNoAutostart)
            file.AddDataBlock(btPlus3ProgramHeader, false, std::move(data), -1,
                              {name, param2, std::max(0, length - param2), attributes});
        else
            file.AddDataBlock(btPlus3ProgramLineHeader, false, std::move(data), -1,
                              {name, param1, param2, std::max(0, length - param2), attributes});
        return;
    case pftNumberArray:
    case pftCharArray: {
        bool characters = type == pftCharArray;
        file.AddDataBlock(
            characters ? btPlus3CharArrayHeader : btPlus3NumberArrayHeader, false, std::move(data),
            -1, {name, ArrayVariableName(h[kArrayNameOffset], characters), length, attributes});
        return;
    }
    case pftCode:
        if (param1 == kScreenStart && length == kScreenLength)
            file.AddDataBlock(btPlus3ScreenHeader, false, std::move(data), -1, {name, attributes});
        else
            file.AddDataBlock(btPlus3CodeHeader, false, std::move(data), -1,
                              {name, param1, length, attributes});
        return;
    default:
        file.AddDataBlock(btPlus3CustomHeader, false, std::move(data), -1,
                          {name, type, length, param1, param2, attributes});
    }
}

// Maps a header block type to the error reported when that block cannot be collected. Any type not
// listed counts as a custom header.
TDiskCode BadHeaderCode(int type) {
    switch (type) {
    case btPlus3ProgramHeader:
    case btPlus3ProgramLineHeader:
        return TDiskCode::BadProgramHeader;
    case btPlus3NumberArrayHeader:
        return TDiskCode::BadNumberArrayHeader;
    case btPlus3CharArrayHeader:
        return TDiskCode::BadCharArrayHeader;
    case btPlus3CodeHeader:
    case btPlus3ScreenHeader:
        return TDiskCode::BadBytesHeader;
    case btPlus3BrokenHeader:
        return TDiskCode::BadBrokenHeader;
    default:
        return TDiskCode::BadCustomHeader;
    }
}

// Decides which block types may follow a header as its body. Every header accepts standard and
// fragment data. Headerless files accept any disk body type, and custom and broken headers also
// accept every section type and the extended data types.
bool BodyAllowed(int headerType, int bodyType) {
    bool common = bodyType == btStandardData || bodyType == btFragmentData;
    switch (headerType) {
    case btPlus3ProgramHeader:
    case btPlus3ProgramLineHeader:
        return common || bodyType == btProgramSection || bodyType == btVariablesSection;
    case btPlus3NumberArrayHeader:
    case btPlus3CharArrayHeader:
        return common;
    case btPlus3ScreenHeader:
        return common || bodyType == btScreenSection;
    case btPlus3Headerless:
        return IsDiskBodyType(bodyType);
    default:
        return common || (bodyType >= btFirstSection && bodyType <= btLastSection) ||
               bodyType == btExtendedData || bodyType == btExtendedFragmentData;
    }
}

// Rewrites the tape-header part of a +3DOS header from the block's values;
// returns the body length the header announces, or nothing when a value is bad.
std::optional<int> ApplyValues(int type, const TBlockValues& v, std::span<std::uint8_t> h) {
    // Writes the type byte and the length, param1 and param2 words into the tape-header part.
    auto set = [&](int fileType, int length, int param1, int param2) {
        h[kTypeOffset] = static_cast<std::uint8_t>(fileType);
        PutWord(h, kLengthOffset, length);
        PutWord(h, kParam1Offset, param1);
        PutWord(h, kParam2Offset, param2);
    };
    switch (type) {
    // v[1] is the program length and v[2] the variables length. Program 300 with variables 200
    // gives length 500 and param2 300. A header that already has a line of 32768 or more keeps it;
    // otherwise param1 becomes 32768.
    case btPlus3ProgramHeader: {
        auto program = NumberValueInRange(v, 1, 0, kMaxTapeLength);
        auto variables = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        // The program and the variables together must fit in 65535 bytes.
        if (!program || !variables || *program + *variables > kMaxTapeLength) return std::nullopt;
        int line = Word(h, kParam1Offset);
        set(pftProgram, *program + *variables, line >= kNoAutostart ? line : kNoAutostart,
            *program);
        return *program + *variables;
    }
    case btPlus3ProgramLineHeader: {
        auto line = NumberValueInRange(v, 1, 0, kNoAutostart - 1);
        auto program = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        auto variables = NumberValueInRange(v, 3, 0, kMaxTapeLength);
        if (!line || !program || !variables || *program + *variables > kMaxTapeLength)
            return std::nullopt;
        set(pftProgram, *program + *variables, *line, *program);
        return *program + *variables;
    }
    case btPlus3NumberArrayHeader:
    case btPlus3CharArrayHeader: {
        auto length = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        if (v.size() < 2 || v[1].empty() || !length) return std::nullopt;
        // The top three bits of the old name byte are kept, or set to 0x80 for numbers and 0xC0
        // for characters when they are zero. The low five bits come from the first character of
        // v[1]: "a" in a character array gives 0xC1.
        std::uint8_t top = h[kArrayNameOffset] & 0xE0;
        if (top == 0) top = type == btPlus3NumberArrayHeader ? 0x80 : 0xC0;
        int fileType = type == btPlus3NumberArrayHeader ? pftNumberArray : pftCharArray;
        set(fileType, *length, Word(h, kParam1Offset), Word(h, kParam2Offset));
        // Must come after set, because set rewrites the param1 word, and this byte is its high
        // byte.
        h[kArrayNameOffset] = static_cast<std::uint8_t>(top | (v[1][0] & 0x1F));
        return *length;
    }
    case btPlus3CodeHeader: {
        auto start = NumberValueInRange(v, 1, 0, kMaxTapeLength);
        auto length = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        if (!start || !length) return std::nullopt;
        set(pftCode, *length, *start, Word(h, kParam2Offset));
        return *length;
    }
    // A screen always becomes code of 6912 bytes at 16384, whatever values the block holds.
    case btPlus3ScreenHeader:
        set(pftCode, kScreenLength, kScreenStart, Word(h, kParam2Offset));
        return kScreenLength;
    case btPlus3CustomHeader: {
        auto fileType = NumberValueInRange(v, 1, 0, 255);
        auto length = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        auto param1 = NumberValueInRange(v, 3, 0, kMaxTapeLength);
        auto param2 = NumberValueInRange(v, 4, 0, kMaxTapeLength);
        if (!fileType || !length || !param1 || !param2) return std::nullopt;
        set(*fileType, *length, *param1, *param2);
        return *length;
    }
    default: { // a broken header goes back as it is
        auto length = NumberValueInRange(v, 2, 0, kMaxTapeLength);
        if (!length) return std::nullopt;
        return *length;
    }
    }
}

} // namespace

// Covers the block types from btPlus3ProgramHeader through btPlus3Headerless.
bool IsPlus3dosHeaderType(int type) {
    return type >= btPlus3ProgramHeader && type <= btPlus3Headerless;
}

// Looks only for the size and the signature; the checksum is not tested here.
bool HasPlus3dosHeader(std::span<const std::uint8_t> content) {
    return content.size() >= kPlus3dosHeaderSize &&
           std::equal(kSignature.begin(), kSignature.end(), content.begin());
}

// Sums bytes 0 to 126 modulo 256. A shorter span sums only the bytes it has.
std::uint8_t Plus3dosChecksum(std::span<const std::uint8_t> header) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset && i < header.size(); ++i)
        sum += header[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// The 32-bit little-endian file length at bytes 11 to 14. It counts the header as well as the
// body.
std::uint32_t Plus3dosFileLength(std::span<const std::uint8_t> h) {
    return static_cast<std::uint32_t>(h[kFileLengthOffset]) |
           (static_cast<std::uint32_t>(h[kFileLengthOffset + 1]) << 8) |
           (static_cast<std::uint32_t>(h[kFileLengthOffset + 2]) << 16) |
           (static_cast<std::uint32_t>(h[kFileLengthOffset + 3]) << 24);
}

// True only for a header with a correct checksum whose stated length equals the content size
// exactly.
bool Plus3dosHeaderGivesLength(std::span<const std::uint8_t> content) {
    return HasPlus3dosHeader(content) && Plus3dosChecksum(content) == content[kChecksumOffset] &&
           Plus3dosFileLength(content) == content.size();
}

void AddDSKFileBlocks(TSpectrumFile& file, const TDSKFile& diskFile) {
    std::span<const std::uint8_t> content = diskFile.content;
    std::uint8_t state = diskFile.state;
    if (HasPlus3dosHeader(content)) {
        auto header = content.first(kPlus3dosHeaderSize);
        // The stated length is believed only as far as the bytes on the disk reach.
        std::size_t stated = Plus3dosFileLength(header);
        std::size_t length = std::clamp<std::size_t>(stated, kPlus3dosHeaderSize, content.size());
        if (stated > content.size()) state = dfsFragment; // bytes the header promises are missing
        AddHeaderBlock(file, diskFile, header);
        content = content.subspan(kPlus3dosHeaderSize, length - kPlus3dosHeaderSize);
    } else {
        // A file without a header gets a headerless block made of its name record and any non-zero
        // user number.
        auto record = diskFile.NameRecord();
        TByteBuffer data(record.begin(), record.end());
        if (diskFile.user != 0) data.push_back(static_cast<std::uint8_t>(diskFile.user));
        file.AddDataBlock(btPlus3Headerless, false, std::move(data), -1,
                          {SanitizeText(diskFile.DisplayName()), diskFile.AttributeText()});
    }
    // The body block's type follows the state, which becomes fragment when the header promised
    // more bytes than the disk holds.
    file.AddDataBlock(DiskDataBlockType(state, content.size()), true,
                      TByteBuffer(content.begin(), content.end()), -1);
}

// The header block is the name record, optionally followed by the header, plus an optional user
// byte that must be 0 to 15. The first value is the name and the last value the attributes. The
// body must be the very next block, and nextIndex is moved past it.
TDiskCode CollectPlus3dosFile(const TSpectrumFile& file, int headerIndex, TDSKFile& collected,
                              int& nextIndex) {
    TBlockTypeId type = file.GetBlockType(headerIndex);
    TDiskCode badCode = BadHeaderCode(type);
    std::span<const std::uint8_t> data = file.GetBlockData(headerIndex);
    std::size_t size = type == btPlus3Headerless ? kNameRecordSize : kHeaderBlockSize;
    if (data.size() != size && data.size() != size + 1) return badCode;
    TBlockValuesResult values = file.GetBlockValues(headerIndex);
    if (!values.ok || values.values.empty() || values.values.front().empty()) return badCode;

    collected.name = TDSKFile::DiskNameOf(values.values.front());
    collected.SetAttributes(values.values.back());
    collected.user = data.size() > size ? data[size] : 0;
    if (collected.user > 15) return badCode;

    std::array<std::uint8_t, kPlus3dosHeaderSize> header{};
    std::optional<int> length;
    if (type != btPlus3Headerless) {
        std::copy_n(data.begin() + kNameRecordSize, kPlus3dosHeaderSize, header.begin());
        length = ApplyValues(type, values.values, header);
        if (!length) return badCode;
        if (type != btPlus3BrokenHeader) {
            // Header bytes that lack the signature get it, along with issue bytes 1, 0, so the
            // written file reads back as having a header.
            if (!HasPlus3dosHeader(header)) {
                std::copy(kSignature.begin(), kSignature.end(), header.begin());
                header[kIssueOffset] = 1;
                header[kIssueOffset + 1] = 0;
            }
        }
    }

    int bodyIndex = headerIndex + 1;
    if (bodyIndex >= file.Count() || !BodyAllowed(type, file.GetBlockType(bodyIndex)))
        return TDiskCode::HeaderWithoutBody;
    TBlockTypeId bodyType = file.GetBlockType(bodyIndex);
    std::span<const std::uint8_t> body = file.GetBlockData(bodyIndex);
    bool fragment = IsFragmentDataType(bodyType);
    // A complete body must be exactly the length the header announces. A fragment may be shorter,
    // and a headerless file has no announced length to check.
    if (length && !fragment && static_cast<int>(body.size()) != *length)
        return TDiskCode::LengthMismatch;
    collected.state = fragment ? dfsFragment : dfsComplete;
    collected.content.clear();
    if (type != btPlus3Headerless) {
        // A broken header goes onto the disk as its bytes stand, with no new length or checksum.
        // Any other header gets a length that includes the header, and its checksum is recomputed
        // only after that length is written.
        if (type != btPlus3BrokenHeader) {
            std::uint32_t fileLength =
                static_cast<std::uint32_t>(kPlus3dosHeaderSize + body.size());
            // A fragment keeps the length it stands for, so that read again
            // it is still seen to lack bytes.
            if (fragment)
                fileLength = std::max({fileLength, Plus3dosFileLength(header),
                                       static_cast<std::uint32_t>(kPlus3dosHeaderSize + *length)});
            for (std::size_t i = 0; i < 4; ++i)
                header[kFileLengthOffset + i] = static_cast<std::uint8_t>(fileLength >> (8 * i));
            header[kChecksumOffset] = Plus3dosChecksum(header);
        }
        collected.content.assign(header.begin(), header.end());
    }
    // Headerless files hold only the body, and nextIndex points past the body block.
    collected.content.insert(collected.content.end(), body.begin(), body.end());
    nextIndex = bodyIndex + 1;
    return TDiskCode::Ok;
}
