// SPDX-License-Identifier: GPL-3.0-or-later
// TRD images are untrusted: whatever loads is also written back, so that the
// TR-DOS writers see hostile files too.

#include "formats/disk/diskmessages.h"
#include "formats/disk/trdformat.h"
#include "formats/disk/trdimage.h"
#include "formats/disk/trdwriter.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpectrumFile file;
    TReadRequest request;
    request.bytes = {data, size};
    request.fileType = ftTrd;
    request.fileSize = static_cast<std::int64_t>(size);
    request.options.showMessages = false;
    TFormatResult result = ReadTrdFile(file, request);
    if (!result.ok) {
        if (result.message.empty() || file.DiskImage()) __builtin_trap();
        return 0;
    }
    const auto* image = dynamic_cast<const TTRDimage*>(file.DiskImage());
    if (!image) __builtin_trap();
    std::vector<std::uint8_t> directory = image->GetDirectoryData();
    for (int slot = 0; slot < image->DirectoryEntries(); ++slot)
        image->DescribeEntry(directory, slot);
    // A damaged image is written as a new disk of its shape, never as it
    // was: whatever is written reads back without damage.
    TDiskWriteOutcome written = WriteTrdImage(file, nullptr);
    if (written.code == TDiskCode::Ok) {
        TSpectrumFile again;
        request.bytes = written.bytes;
        request.fileSize = static_cast<std::int64_t>(written.bytes.size());
        TFormatResult back = ReadTrdFile(again, request);
        if (!back.ok || back.code != TDiskCode::Ok) __builtin_trap();
    }
    return 0;
}
