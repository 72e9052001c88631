// SPDX-License-Identifier: GPL-3.0-or-later
// DSK images are untrusted: whatever loads is also written back, and every
// directory slot described, so that the writer and the directory code see
// hostile disks too.

#include "formats/disk/diskmessages.h"
#include "formats/disk/dskformat.h"
#include "formats/disk/dskimage.h"
#include "formats/disk/dskwriter.h"
#include "model/filetypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSpectrumFile file;
    TReadRequest request;
    request.bytes = {data, size};
    request.fileType = ftDsk;
    request.fileSize = static_cast<std::int64_t>(size);
    request.options.showMessages = false;
    TFormatResult result = ReadDskFile(file, request);
    if (!result.ok) {
        if (result.message.empty() || file.DiskImage()) __builtin_trap();
        return 0;
    }
    const auto* image = dynamic_cast<const TDSKImage*>(file.DiskImage());
    if (!image) __builtin_trap();
    std::vector<std::uint8_t> directory = image->GetDirectoryData();
    for (int slot = 0; slot < image->DirectoryEntries(); ++slot)
        image->DescribeEntry(directory, slot);
    // A damaged image is written as a new disk of its shape, never as it
    // was: whatever is written reads back. (A disk whose format record is a
    // guess may read back as another format, so its files need not match.)
    TDiskWriteOutcome written = WriteDskImage(file, nullptr);
    if (written.code == TDiskCode::Ok) {
        TSpectrumFile again;
        request.bytes = written.bytes;
        request.fileSize = static_cast<std::int64_t>(written.bytes.size());
        TFormatResult back = ReadDskFile(again, request);
        if (!back.ok) __builtin_trap();
    }
    return 0;
}
