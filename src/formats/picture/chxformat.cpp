// SPDX-License-Identifier: GPL-3.0-or-later
// CHX files: each present character becomes a colour or transparent
// character map named by its code; written back in code order.

#include "chxformat.h"

#include "formats/codeoutcome.h"

#include "charcells.h"
#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

#include <array>

namespace {

constexpr int kCodeCount = 256;
constexpr int kSpaceCode = 32;
constexpr std::size_t kVersionOffset = 4;
// 517 bytes: a 4-byte signature, the version byte at offset 4, and 256 little offsets of two bytes
// each.
constexpr std::size_t kHeaderSize = 517; // signature, version, 256 offsets
constexpr std::uint8_t kVersion = 0;
constexpr std::size_t kRecordHeaderSize = 3;
constexpr std::uint8_t kKindColoured = 0;
constexpr std::uint8_t kKindTransparent = 1;
constexpr int kMinChars = 1;
constexpr int kMaxChars = 4;
// The offset words are 16 bits wide: records must start below this.
constexpr std::size_t kMaxRecordOffset = 0xFFFF;

// Widths and heights are counted in cells, from 1 to 4.
bool CharsAreValid(std::int64_t chars) {
    return chars >= kMinChars && chars <= kMaxChars;
}

std::optional<std::int64_t> NumberValue(const TBlockValues& values, std::size_t index) {
    if (index >= values.size()) return std::nullopt;
    return ParseDecimal(values[index]);
}

} // namespace

namespace {

constexpr TCodeMessages<TChxResult> kChxMessages({
    {TChxResult::Ok, ""},
    {TChxResult::ReadError, "File read error!"},
    {TChxResult::UnexpectedEnd, "Unexpected end of file!"},
    {TChxResult::MissingSpace, "Missing Space character (ID=32)!"},
    {TChxResult::InvalidCharacterHeader, "Invalid character header!"},
    {TChxResult::WrongVersion, "Wrong CHX version number!"},
    {TChxResult::MissingHeader, "Missing CHX header!"},
    {TChxResult::IllegalSize, "Illegal character size!"},
    {TChxResult::DuplicateCharacter, "Duplicate character definition!"},
    {TChxResult::IllegalId, "Illegal character ID!"},
    {TChxResult::WriteError, "File write error!"},
    {TChxResult::InternalError, "Internal error!"},
});

} // namespace

std::string ChxMessage(TChxResult code) {
    return std::string(kChxMessages[code]);
}

TChxResult ReadChxFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText) {
    TByteReader reader(bytes);
    // The whole header is checked to be present, so the unchecked U8 and U16 reads up to the
    // offsets cannot fail.
    if (!reader.Has(kHeaderSize)) return TChxResult::UnexpectedEnd;
    if (!StartsWithText(bytes, kChxSignature)) return TChxResult::MissingHeader;
    reader.Seek(kVersionOffset);
    if (*reader.U8() != kVersion) return TChxResult::WrongVersion;
    std::array<std::uint16_t, kCodeCount> offsets{};
    for (std::uint16_t& offset : offsets)
        offset = *reader.U16();
    // A file without the space character is refused before any block is added.
    if (offsets[kSpaceCode] == 0) return TChxResult::MissingSpace;
    try {
        TUpdateGuard guard(file);
        AddFileInfoItems(file, ftChx, crcText, true, static_cast<std::int64_t>(bytes.size()));
        // Records follow one another in code order; the offsets only say
        // which codes are present.
        for (int code = 0; code < kCodeCount; ++code) {
            // A zero offset means the code is absent; for any other code the next record is read
            // in sequence and the offset's value is not used.
            if (offsets[static_cast<std::size_t>(code)] == 0) continue;
            if (!reader.Has(kRecordHeaderSize)) return TChxResult::UnexpectedEnd;
            std::uint8_t kind = *reader.U8();
            int width = *reader.U8();
            int height = *reader.U8();
            if (kind > kKindTransparent || !CharsAreValid(width) || !CharsAreValid(height))
                return TChxResult::InvalidCharacterHeader;
            const bool isMask = kind == kKindTransparent;
            // A colour record of 2 by 3 cells holds 6 * 9 = 54 bytes; a transparent one of 4 by 4
            // holds 16 * 8 = 128.
            std::size_t size = static_cast<std::size_t>(width * height) *
                               (isMask ? kCellPixelBytes : kColourCellBytes);
            std::optional<std::span<const std::uint8_t>> cells = reader.Bytes(size);
            if (!cells) return TChxResult::UnexpectedEnd;
            // The block keeps the ID text, width and height as its values, in the order
            // WriteChxFile reads them back.
            file.AddDataBlockFrom(isMask ? btTransparentCharMap : btColorCharMap, false, *cells, -1,
                                  {CharIdText(code), width, height});
        }
    } catch (const std::exception&) {
        return TChxResult::InternalError;
    }
    return TChxResult::Ok;
}

TChxResult WriteChxFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible) {
    notConvertible = false;
    // Holds the block index for each character code, or -1 when no block defines it.
    std::array<int, kCodeCount> blockOfCode;
    blockOfCode.fill(-1);
    try {
        for (int i = 0; i < file.Count(); ++i) {
            const TBlockTypeId type = file.GetBlockType(i);
            // Information and image-format blocks are passed over silently; any other non-map
            // block only marks the list as not wholly convertible.
            if (FileInformationTypes().Contains(type) || type == btImageFormat) continue;
            if (type != btColorCharMap && type != btTransparentCharMap) {
                notConvertible = true;
                continue;
            }
            TBlockValuesResult values = file.GetBlockValues(i);
            // The first pass checks every map's values, so the second pass can dereference
            // ParseDecimal without testing it.
            if (!values.ok || values.values.size() < 3) return TChxResult::InternalError;
            std::optional<int> code = ParseCharIdText(values.values[0]);
            if (!code) return TChxResult::IllegalId;
            // Two blocks naming the same code would need two records under one offset.
            if (blockOfCode[static_cast<std::size_t>(*code)] >= 0)
                return TChxResult::DuplicateCharacter;
            std::optional<std::int64_t> width = NumberValue(values.values, 1);
            std::optional<std::int64_t> height = NumberValue(values.values, 2);
            if (!width || !height || !CharsAreValid(*width) || !CharsAreValid(*height))
                return TChxResult::IllegalSize;
            blockOfCode[static_cast<std::size_t>(*code)] = i;
        }
        // The reader refuses a file without a space, so the writer refuses to make one.
        if (blockOfCode[kSpaceCode] < 0) return TChxResult::MissingSpace;

        // Header and records are built apart because each offset depends on the records written
        // before it; the records follow the 517-byte header.
        TByteBuffer records;
        TByteBuffer bytes;
        TByteWriter header(bytes);
        header.Text(kChxSignature);
        header.U8(kVersion);
        for (int code = 0; code < kCodeCount; ++code) {
            int block = blockOfCode[static_cast<std::size_t>(code)];
            if (block < 0) {
                header.U16(0);
                continue;
            }
            const bool isMask = file.GetBlockType(block) == btTransparentCharMap;
            TBlockValues values = file.GetBlockValues(block).values;
            // The casts keep the value, since the first pass held both sizes to 1..4.
            std::uint8_t width = static_cast<std::uint8_t>(*ParseDecimal(values[1]));
            std::uint8_t height = static_cast<std::uint8_t>(*ParseDecimal(values[2]));
            std::span<const std::uint8_t> cells = file.GetBlockData(block);
            // The record must hold exactly the cells its size announces, or
            // the reader would take the next record's bytes for them.
            std::size_t expected =
                std::size_t{width} * height * (isMask ? kCellPixelBytes : kColourCellBytes);
            if (cells.empty() || cells.size() != expected) return TChxResult::WriteError;
            // The first record starts right after the header, at 517; each later one starts after
            // the records before it.
            std::size_t offset = kHeaderSize + records.size();
            // Offsets are stored in 16 bits, so a record starting beyond 0xFFFF cannot be written.
            if (offset > kMaxRecordOffset) return TChxResult::WriteError;
            header.U16(static_cast<std::uint16_t>(offset));
            TByteWriter record(records);
            record.U8(isMask ? kKindTransparent : kKindColoured);
            record.U8(width);
            record.U8(height);
            record.Bytes(cells);
        }
        bytes.insert(bytes.end(), records.begin(), records.end());
        // Nothing reaches out until the whole file is built, so a returned error code leaves out
        // as it was.
        out.insert(out.end(), bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return TChxResult::InternalError;
    }
    return TChxResult::Ok;
}

TFormatResult ReadChxFileRequest(TSpectrumFile& file, const TReadRequest& request) {
    return CodeOutcome(ReadChxFile(file, request.bytes, request.crcText), ChxMessage);
}

TFormatResult WriteChxFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest&) {
    bool notConvertible = false;
    TChxResult code = WriteChxFile(file, out, notConvertible);
    // The outcome carries whether any blocks were left out, along with the result code and its
    // message.
    return CodeOutcome(code, ChxMessage, notConvertible);
}
