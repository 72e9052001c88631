#include "formatregistry.h"

#include "filetypes.h"
#include "formats/bytereader.h"
#include "formats/tape/lmfformat.h"

namespace {

// Size rules of single-size formats.
constexpr std::size_t kMicrodriveImageSize = 137923;
constexpr std::size_t kPlusDImageSize = 819200;

} // namespace

const std::vector<TFormatHandlers>& FormatHandlers() {
    // One line per format: file type, reader, writer.
    static const std::vector<TFormatHandlers> handlers = {
        {ftLmf, ReadLmfFile, WriteLmfFile},
    };
    return handlers;
}

TFileReader ReaderOf(int fileType) {
    for (const TFormatHandlers& handlers : FormatHandlers())
        if (handlers.fileType == fileType) return handlers.reader;
    return nullptr;
}

TFileWriter WriterOf(int fileType) {
    for (const TFormatHandlers& handlers : FormatHandlers())
        if (handlers.fileType == fileType) return handlers.writer;
    return nullptr;
}

bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    auto first = reader.I32();
    auto second = reader.I32();
    auto third = reader.I32();
    if (!first || !second || !third) return false;
    auto size = static_cast<std::int64_t>(bytes.size());
    return *third == -1 && *first >= 0 && *second >= 0 && *first < size && *second < size;
}

int ResolveLoadType(int typeFromName, std::span<const std::uint8_t> bytes) {
    switch (typeFromName) {
    case ftTap:
        return LooksLikeWarajevoTape(bytes) ? ftWarajevo : ftTap;
    case ftMdr:
        return bytes.size() == kMicrodriveImageSize ? ftMdr : 0;
    case ftDsk:
        return bytes.size() == kPlusDImageSize ? ftImg : ftDsk;
    default:
        return typeFromName;
    }
}
