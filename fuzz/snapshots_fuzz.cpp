// The read-only snapshot formats (ACH, SIT, SNP, PRG, ZX, SP, SEM, RAW, SNX)
// on untrusted input: the first byte picks the reader, the second may stretch
// the rest to the format's usual size so that short inputs reach every field.
// Whatever list a reader leaves is also handed to the SNA writer.

#include "formats/snapshot/achformat.h"
#include "formats/snapshot/prgformat.h"
#include "formats/snapshot/rawformat.h"
#include "formats/snapshot/semformat.h"
#include "formats/snapshot/sitformat.h"
#include "formats/snapshot/snaformat.h"
#include "formats/snapshot/snpformat.h"
#include "formats/snapshot/snxformat.h"
#include "formats/snapshot/spformat.h"
#include "formats/snapshot/zxformat.h"

#include <cstddef>
#include <cstdint>

namespace {

using TLoader = void (*)(TSpectrumFile&, std::span<const std::uint8_t>);

struct TFormat {
    TLoader load;
    std::size_t usualSize;
};

const TFormat kFormats[] = {
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadACH(f, b, "", 0); }, 256 + 65536},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadSIT(f, b, "", 0); }, 28 + 65536},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadSNP(f, b, "", 0); }, 49152 + 31},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadPRG(f, b, "", 0); }, 256 + 49152},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadZX(f, b, "", 0); }, 49284 + 202},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadZX(f, b, "", 0); }, 49284 + 194},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadSP(f, b, "", 0); }, 38 + 49152},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadSEM(f, b, "", 0); },
     6 + 49152 + 40},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadRAW(f, b, "", 0); }, 0},
    {[](TSpectrumFile& f, std::span<const std::uint8_t> b) { LoadSNX(f, b, "", 0); }, 0},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const TFormat& format = kFormats[data[0] % std::size(kFormats)];
    TByteBuffer bytes(data + 2, data + size);
    if ((data[1] & 1) != 0 && format.usualSize != 0) bytes.resize(format.usualSize, 0);

    TSpectrumFile file;
    format.load(file, bytes);
    TByteBuffer out;
    SaveSNA(file, out);
    return 0;
}
