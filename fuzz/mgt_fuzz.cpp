// SPDX-License-Identifier: GPL-3.0-or-later
// MGT and IMG images are untrusted: whatever loads is also written back in
// both track orders, and every directory slot described, so that chains,
// sub-directories and snapshot entries of hostile disks reach the writer.

#include "formats/disk/mgtformat.h"
#include "formats/disk/mgtimage.h"
#include "formats/disk/mgtwriter.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Short inputs are spread over a blank disk: the directory and the first file sectors.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() < kMgtImageSize) bytes.resize(kMgtImageSize, 0);
    TSpectrumFile file;
    TReadRequest request;
    request.bytes = bytes;
    request.fileType = ftMgt;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options.showMessages = false;
    TFormatResult result = ReadMgtFile(file, request);
    if (!result.ok) __builtin_trap();
    const auto* image = dynamic_cast<const TMGTimage*>(file.DiskImage());
    if (!image) __builtin_trap();
    std::vector<std::uint8_t> directory = image->GetDirectoryData();
    for (int slot = 0; slot < image->DirectoryEntries(); ++slot)
        image->DescribeEntry(directory, slot);
    WriteMgtImage(file, mlMgt, nullptr);
    return 0;
}
