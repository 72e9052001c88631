// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only snapshot formats of the format table on untrusted input: the
// first byte picks the reader, the next two may stretch the rest to a memory
// image (48K or 64K) and a header or trailer of up to 511 bytes, so that short
// inputs reach every field of the formats' usual sizes. Whatever list a
// reader leaves is also handed to the SNA writer.

#include "formats/formattable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t k48kMemory = 48 * 1024;
constexpr std::size_t k64kMemory = 64 * 1024;

// The snapshot types the table reads but does not write.
const std::vector<const TFormatDescriptor*>& Readers() {
    static const std::vector<const TFormatDescriptor*> readers = [] {
        std::vector<const TFormatDescriptor*> all;
        for (const TFormatDescriptor& format : FormatTable())
            if (format.reader && !format.writer && format.fileType != ftNone &&
                (FileTypeEntry(format.fileType).mask & fcSnapshot) != 0)
                all.push_back(&format);
        return all;
    }();
    return readers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const TFormatDescriptor& format = *Readers()[data[0] % Readers().size()];
    TByteBuffer bytes(data + 3, data + size);
    if ((data[1] & 1) != 0) {
        std::size_t memory = (data[1] & 2) != 0 ? k64kMemory : k48kMemory;
        std::size_t extra = data[2] + ((data[1] & 4) != 0 ? 256u : 0u);
        bytes.resize(memory + extra, 0);
    }
    const std::string name = "x." + FileTypeEntry(format.fileType).extensions.front();

    TSpectrumFile file;
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = name;
    request.fileType = format.fileType;
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options.showMessages = false;
    format.reader(file, request);
    TByteBuffer out;
    TWriteRequest write{"out.sna", ftSna};
    WriterOf(ftSna)(file, out, write);
    return 0;
}
