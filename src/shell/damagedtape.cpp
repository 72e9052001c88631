#include "damagedtape.h"

#include "openfile.h"

#include "formats/formattable.h"
#include "model/blocktypes.h"
#include "model/crc32.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

namespace {

bool IsTapeType(TFileTypeId type) {
    return IsValidFileType(type) && (FileTypeEntry(type).mask & (fcTape | fcMicrodrive)) != 0;
}

int CountBlocks(const TSpectrumFile& file) {
    int count = 0;
    for (int row = 0; row < file.Count(); ++row)
        if (!FileInformationTypes().Contains(file.GetBlockType(row))) ++count;
    return count;
}

} // namespace

TRecoveredTape RecoverBlocksBeforeError(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                        const std::string& fileName, const TOptions& options) {
    file.Clear();
    TFileTypeId type = ResolveLoadType(FileTypeOfName(fileName), bytes);
    if (!IsTapeType(type)) type = FileTypeOfName(fileName);
    TFileReader reader = IsTapeType(type) ? ReaderOf(type) : nullptr;
    if (!reader) return {};
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = fileName;
    request.fileType = type;
    request.crcText = HexText(Crc32(bytes), 8);
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options = LoadOptionsOf(options);
    request.options.showMessages = false;
    {
        TUpdateGuard guard(file);
        // The reader's own failure is expected here; what it appended stays.
        reader(file, request);
    }
    int count = CountBlocks(file);
    if (count == 0) {
        file.Clear();
        return {};
    }
    ApplyPostLoadSteps(file, options);
    return {type, count};
}

std::string KeepRecoveredBlocksQuestion(int blockCount) {
    return "Keep the " + std::to_string(blockCount) + (blockCount == 1 ? " block" : " blocks") +
           " read before the error?";
}
