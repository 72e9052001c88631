// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes under any readable name through the thumbnailer: its load stops
// as soon as a picture's block is read, and the picture is fitted to a size.

#include "readablenames.h"
#include "shell/thumbnail.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::array<int, 3> kSizes = {kMinThumbnailSize, 128, 256};

// One scratch folder for the whole run, as the thumbnailer reads files by
// name; removed when the run ends.
const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "thumbfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const auto* made = new std::filesystem::path(pattern); // lives as long as the process
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string& name = ReadableFileNames()[data[0] % ReadableFileNames().size()];
    const int thumbnailSize = kSizes[data[1] % kSizes.size()];
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    TThumbnailSource source = LoadThumbnailPicture(path.string());
    if (source.picture) FitThumbnail(*source.picture, thumbnailSize);
    std::filesystem::remove(path);
    return 0;
}
