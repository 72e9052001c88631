// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileinformation.h"

#include "formats/formattable.h"
#include "model/blocktypes.h"
#include "model/crc32.h"
#include "model/filetypes.h"
#include "model/selectionops.h"
#include "model/textnumbers.h"

namespace {

bool IsInformation(const TSpectrumFile& file, int row) {
    return FileInformationTypes().Contains(file.GetBlockType(row));
}

// The items a read of the written bytes starts with; a reader that refuses
// them still gives the plain type, size and CRC items.
void ReadInformationItems(TSpectrumFile& items, std::span<const std::uint8_t> bytes,
                          const std::string& fileName, TFileTypeId fileType) {
    std::string crcText = HexText(Crc32(bytes), 8);
    TSpectrumFile read;
    TFormatResult result;
    if (TFileReader reader = ReaderOf(fileType)) {
        TReadRequest request;
        request.bytes = bytes;
        request.fileName = fileName;
        request.fileType = fileType;
        request.crcText = crcText;
        request.fileSize = static_cast<std::int64_t>(bytes.size());
        request.options.showMessages = false;
        result = reader(read, request);
    }
    int leading = 0;
    while (result.ok && leading < read.Count() && IsInformation(read, leading))
        ++leading;
    if (leading > 0) {
        AppendBlocks(items, read, 0, leading - 1);
        return;
    }
    AddFileInfoItems(items, fileType, crcText, true, static_cast<std::int64_t>(bytes.size()));
}

} // namespace

int FileInformationRows(const TSpectrumFile& file) {
    int rows = 0;
    while (rows < file.Count() && IsInformation(file, rows))
        ++rows;
    return rows;
}

void RefreshFileInformation(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                            const std::string& fileName, TFileTypeId fileType) {
    if (!IsValidFileType(fileType)) return;
    TSpectrumFile items;
    ReadInformationItems(items, bytes, fileName, fileType);
    if (items.Count() == FileInformationRows(file)) {
        // As many rows as before: each is rewritten in its place, outside an
        // update bracket, so that the rows of the list stay the rows they were
        // (a view keeps its selection and its place).
        for (int row = 0; row < items.Count(); ++row)
            file.ReplaceBlock(row, items.GetBlockRecord(row), items.GetBlockDataCopy(row));
        return;
    }
    TUpdateGuard guard(file);
    while (file.Count() > 0 && IsInformation(file, 0))
        file.DeleteBlock(0);
    TBlockSelection unused;
    InsertBlocks(file, unused, items, 0, false, false, false);
}
