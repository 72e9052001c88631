// Microdrive images are untrusted. Only images of the one size load, so the
// input is laid over an empty image of that size.

#include "formats/tape/mdrformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TByteBuffer image(kMdrImageSize, 0);
    std::copy_n(data, std::min(size, image.size()), image.begin());
    TSpectrumFile file;
    if (!LoadMDR(file, image, "", nullptr, static_cast<std::int64_t>(image.size())))
        __builtin_trap();
    return 0;
}
