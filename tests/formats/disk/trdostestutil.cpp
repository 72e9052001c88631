// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdostestutil.h"

#include "formats/disk/trdosheader.h"
#include "formats/formattable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace trdostest {

// The sector item gives 16 sectors of 256 bytes, and the block count is sides × tracks × 16, so
// the default 2 sides and 80 tracks give 2560 blocks.
void AddTrdGeometry(TSpectrumFile& file, std::string_view format, int sides, int tracks) {
    file.AddItem(btDiskFormatType, false, {std::string(format)});
    file.AddItem(btDiskFormatSides, true, {sides});
    file.AddItem(btDiskFormatTracks, true, {tracks});
    file.AddItem(btDiskFormatSectors, true, {16, 256});
    file.AddItem(btDiskSpecificationBlocks, true, {256, sides * tracks * 16});
    file.AddItem(btDiskSpecificationReserved, true, {4096, 1});
    file.AddItem(btDiskSpecificationFat, true, {2048, 128});
}

void AddFile(TSpectrumFile& file, int headerType, const TBlockArgs& values, const TByteBuffer& body,
             int bodyType) {
    // The header starts as 15 zero bytes, so only the values in the args set its fields; the body
    // follows it as the next block.
    file.AddDataBlock(BlockTypeOfNumber(headerType), false, TByteBuffer(15, 0), -1, values);
    file.AddDataBlock(BlockTypeOfNumber(bodyType), true, body, -1);
}

TByteBuffer Pattern(std::size_t size, unsigned seed) {
    TByteBuffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + seed * 17 + (i >> 8)) & 0xFF);
    return bytes;
}

void Read(TSpectrumFile& file, int fileType, std::span<const std::uint8_t> bytes,
          std::string_view fileName) {
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = FileTypeOfNumber(fileType);
    request.fileName = std::string(fileName);
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    TFormatResult result = ReaderOf(FileTypeOfNumber(fileType))(file, request);
    // An ASSERT here returns only from Read, so the calling test goes on with whatever the reader
    // left.
    ASSERT_TRUE(result.ok) << result.message;
}

TByteBuffer Write(const TSpectrumFile& file, int fileType) {
    TByteBuffer out;
    TWriteRequest request;
    request.fileType = FileTypeOfNumber(fileType);
    TFormatResult result = WriterOf(FileTypeOfNumber(fileType))(file, out, request);
    // EXPECT rather than ASSERT, so the caller still gets back whatever was written.
    EXPECT_TRUE(result.ok) << result.code.Number() << " " << result.message;
    return out;
}

std::string FileBlocks(const TSpectrumFile& file) {
    std::ostringstream text;
    // Stopping one short keeps the block after each header in range; a header as the last block is
    // skipped.
    for (int i = 0; i + 1 < file.Count(); ++i) {
        if (!IsTrDosHeaderType(file.GetBlockType(i))) continue;
        text << file.GetBlockType(i) << " " << file.GetBlockName(i) << " | " << file.GetBlockInfo(i)
             << " | ";
        for (std::uint8_t byte : file.GetBlockData(i))
            text << static_cast<int>(byte) << ",";
        text << " | " << file.GetBlockType(i + 1) << " ";
        for (std::uint8_t byte : file.GetBlockData(i + 1))
            text << static_cast<int>(byte) << ",";
        text << "\n";
    }
    return text.str();
}

TByteBuffer Catalogue(std::span<const std::uint8_t> trd) {
    // 0x900 is nine 256-byte sectors. Anything shorter gives an empty buffer.
    if (trd.size() < 0x900) return {};
    return TByteBuffer(trd.begin(), trd.begin() + 0x900);
}

} // namespace trdostest
