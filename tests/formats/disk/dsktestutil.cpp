// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsktestutil.h"

#include "formats/disk/dskformat.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

namespace dsktest {

// Adds the seven geometry items in a fixed order, one value or pair per item, taken from the
// TGeometry fields.
void AddGeometry(TSpectrumFile& file, const TGeometry& g) {
    file.AddItem(btDiskFormatType, false, {g.format});
    file.AddItem(btDiskFormatSides, true, {g.sides});
    file.AddItem(btDiskFormatTracks, true, {g.tracks});
    file.AddItem(btDiskFormatSectors, true, {g.sectors, g.sectorSize});
    file.AddItem(btDiskSpecificationBlocks, true, {g.blockSize, g.totalBlocks});
    file.AddItem(btDiskSpecificationReserved, true, {g.reservedSize, g.reservedTracks});
    file.AddItem(btDiskSpecificationFat, true, {g.directorySize, g.entries});
}

void AddVariant(TSpectrumFile& file, std::string_view variant) {
    file.AddItem(btFileType, false, {variant});
}

// Builds a 12-byte 8.3 record padded with spaces: base name in bytes 0 to 7, a dot at byte 8,
// extension from byte 9. For example, "F.BIN" becomes "F       .BIN". The base must fit 8 bytes
// and the extension 3. A non-zero user number is appended as byte 12, then the body follows as its
// own block.
void AddHeaderless(TSpectrumFile& file, std::string_view name, const TByteBuffer& body, int user,
                   std::string_view attributes, int bodyType) {
    TByteBuffer record(12, ' ');
    std::string_view base = name.substr(0, name.find('.'));
    std::string_view extension =
        name.find('.') == std::string_view::npos ? "" : name.substr(name.find('.') + 1);
    std::copy(base.begin(), base.end(), record.begin());
    record[8] = '.';
    std::copy(extension.begin(), extension.end(), record.begin() + 9);
    if (user != 0) record.push_back(static_cast<std::uint8_t>(user));
    file.AddDataBlock(btPlus3Headerless, false, record, -1,
                      {std::string(name), std::string(attributes)});
    file.AddDataBlock(BlockTypeOfNumber(bodyType), true, body, -1);
}

TByteBuffer Plus3dosHeader(int type, int length, int param1, int param2) {
    TByteBuffer header(128, 0);
    std::string_view signature = "PLUS3DOS\x1A";
    std::copy(signature.begin(), signature.end(), header.begin());
    header[9] = 1;
    // The whole-file length, header included, goes in bytes 11 to 14. Bytes 16 and 17 keep only
    // the low 16 bits of the body length.
    int fileLength = 128 + length;
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(11 + i)] = static_cast<std::uint8_t>(fileLength >> (8 * i));
    header[15] = static_cast<std::uint8_t>(type);
    header[16] = static_cast<std::uint8_t>(length);
    header[17] = static_cast<std::uint8_t>(length >> 8);
    header[18] = static_cast<std::uint8_t>(param1);
    header[19] = static_cast<std::uint8_t>(param1 >> 8);
    header[20] = static_cast<std::uint8_t>(param2);
    header[21] = static_cast<std::uint8_t>(param2 >> 8);
    // The checksum is the low byte of the sum of bytes 0 to 126.
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += header[static_cast<std::size_t>(i)];
    header[127] = static_cast<std::uint8_t>(sum);
    return header;
}

TByteBuffer Plus3dosFile(int type, int param1, int param2, const TByteBuffer& body) {
    TByteBuffer content = Plus3dosHeader(type, static_cast<int>(body.size()), param1, param2);
    content.insert(content.end(), body.begin(), body.end());
    return content;
}

TByteBuffer Pattern(std::size_t size, unsigned seed) {
    TByteBuffer bytes(size);
    // Each seed gives its own repeatable sequence, and each byte is bits 16 to 23 of the next
    // state.
    unsigned value = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(value >> 16);
    }
    return bytes;
}

void NewDiskList(TSpectrumFile& file, const TGeometry& geometry) {
    AddGeometry(file, geometry);
}

void LoadDsk(TSpectrumFile& file, std::span<const std::uint8_t> bytes) {
    // Clearing first stops blocks from an earlier load mixing with the new ones. A failed ASSERT
    // only returns from this helper, so the calling test carries on.
    file.Clear();
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = ftDsk;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    TFormatResult result = ReadDskFile(file, request);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.code.Number(), 0) << result.message;
}

TByteBuffer SaveDsk(const TSpectrumFile& file) {
    TDiskWriteOutcome outcome = WriteDskImage(file, nullptr);
    // EXPECT records a failure but still returns whatever bytes were produced.
    EXPECT_EQ(outcome.code, TDiskCode::Ok) << outcome.message;
    return outcome.bytes;
}

// Searches from index "from" onward for the block type with that number.
int Find(const TSpectrumFile& file, int type, int from) {
    return file.FindBlockOfType(from, BlockTypeOfNumber(type));
}

} // namespace dsktest
