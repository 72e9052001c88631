// SPDX-License-Identifier: GPL-3.0-or-later
// Baseline JPEG encoder: YCbCr 4:4:4, 8x8 forward DCT, the quantisation
// tables of the JPEG standard's annex K scaled by quality, and its Huffman
// tables. Partial blocks at the right and bottom repeat the edge pixels.

#include "jpegwriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Each component is coded in 8x8 blocks; the image sides need not be multiples of 8, because
// EncodeJpeg repeats the edge pixels to fill partial blocks.
constexpr int kBlock = 8;
constexpr int kCoefficients = kBlock * kBlock;
// The frame header stores height and width in 16 bits each, so larger sides are refused.
constexpr int kMaxSide = 0xFFFF;
constexpr int kComponents = 3;
// Samples are moved from 0..255 to about -128..127 before the DCT. Only luminance subtracts this,
// because the chrominance formulas in EncodeJpeg are already centred on zero.
constexpr double kLevelShift = 128.0;

using TTable = std::array<std::uint8_t, kCoefficients>;

// Natural index of each zig-zag position.
constexpr std::array<std::uint8_t, kCoefficients> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Annex K.1, in natural order.
constexpr TTable kLuminanceQuant = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr TTable kChrominanceQuant = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Annex K.3: code counts per length 1-16 and the values in code order.
struct THuffmanSpec {
    // counts[i] is the number of codes of length i + 1. Their sum should equal values.size() so
    // that the table written to the file matches the codes BuildCodes assigns.
    std::array<std::uint8_t, 16> counts;
    std::vector<std::uint8_t> values;
};

// Function-local statics build each table once, on first use, so the references returned stay
// valid for the whole run.
const THuffmanSpec& LuminanceDc() {
    static const THuffmanSpec spec = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    return spec;
}

const THuffmanSpec& ChrominanceDc() {
    static const THuffmanSpec spec = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    return spec;
}

const THuffmanSpec& LuminanceAc() {
    static const THuffmanSpec spec = {
        {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
        {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
         0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
         0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
         0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
         0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
         0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
         0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
         0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
         0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
         0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
         0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};
    return spec;
}

const THuffmanSpec& ChrominanceAc() {
    static const THuffmanSpec spec = {
        {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
        {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
         0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
         0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
         0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
         0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
         0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
         0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
         0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
         0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
         0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
         0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};
    return spec;
}

// code holds the bits right-aligned. A length of 0 marks a value the table does not contain, and
// writing such a code emits nothing.
struct THuffmanCode {
    std::uint16_t code = 0;
    std::uint8_t length = 0;
};

// The canonical codes of a table, indexed by value.
std::array<THuffmanCode, 256> BuildCodes(const THuffmanSpec& spec) {
    // Values absent from the spec keep length 0.
    std::array<THuffmanCode, 256> codes{};
    std::uint16_t code = 0;
    std::size_t next = 0;
    // Canonical assignment: codes of one length are consecutive, and moving to the next length
    // shifts the counter left. For example, counts starting 0, 1, 2 give the first value the 2-bit
    // code 00 and the next two the 3-bit codes 010 and 011.
    for (int length = 1; length <= 16; ++length) {
        // The next < values.size() test stops a spec whose counts exceed its values from reading
        // past their end.
        for (int i = 0; i < spec.counts[static_cast<std::size_t>(length - 1)] && next < spec.values.size(); ++i)
            codes[spec.values[next++]] = {code++, static_cast<std::uint8_t>(length)};
        code = static_cast<std::uint16_t>(code << 1);
    }
    return codes;
}

// The quantisation table at a quality, as the IJG library scales it.
TTable ScaledTable(const TTable& base, int quality) {
    // Quality 50 keeps the base table (scale 100). Below 50 the scale grows as 5000 / quality;
    // above it the scale falls linearly. For example, quality 92 gives scale 16, so a base entry
    // of 16 becomes (16 * 16 + 50) / 100 = 3. Quality must be at least 1 to avoid dividing by
    // zero.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    TTable table{};
    for (int i = 0; i < kCoefficients; ++i) {
        const int value = (base[static_cast<std::size_t>(i)] * scale + 50) / 100;
        // Clamping to 1..255 keeps every divisor nonzero and each entry within its one byte in the
        // quantisation marker. Quality 100 gives scale 0, and so a table of all ones.
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(value, 1, 255));
    }
    return table;
}

// Entropy-coded bits, most significant first, with a zero byte stuffed
// after every 0xFF.
class TBitWriter {
  public:
    // Bytes are appended straight to the caller's vector, which must outlive the writer.
    explicit TBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // Bits are taken from bit count - 1 down to bit 0. A byte goes out as soon as it is complete,
    // so at most seven bits are ever pending.
    void Write(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<std::uint8_t>(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) Emit();
        }
    }
    void Write(const THuffmanCode& code) { Write(code.code, code.length); }
    // The last byte is filled up with one bits.
    void Finish() {
        // Pads with one bits until the pending bits form a whole byte; does nothing when no bits
        // are pending.
        while (filled_ != 0)
            Write(1, 1);
    }

  private:
    void Emit() {
        out_.push_back(byte_);
        // A 0xFF in the entropy-coded data would read as the start of a marker, so a zero byte
        // follows it.
        if (byte_ == 0xFF) out_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<std::uint8_t>& out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

// The number of bits of a coefficient's magnitude (its category).
int Category(int value) {
    // For example, -5 has magnitude 5 = 101b and so category 3. A value of 0 gives category 0, and
    // then no extra bits are written.
    int magnitude = value < 0 ? -value : value;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// A coefficient's extra bits: negative values as their ones' complement.
std::uint32_t ExtraBits(int value, int category) {
    // For -5 in category 3 this gives -5 + 8 - 1 = 2 = 010b, the ones' complement of 101b; a
    // leading zero bit marks a negative value.
    return static_cast<std::uint32_t>(value < 0 ? value + (1 << category) - 1 : value);
}

// The pointers do not own their tables; they refer to tables that outlive the encoding. previousDc
// is this component's DC predictor. It starts at 0, as at the start of every scan, and only blocks
// of the same component may update it.
struct TComponentCoder {
    const TTable* quant;
    const std::array<THuffmanCode, 256>* dc;
    const std::array<THuffmanCode, 256>* ac;
    int previousDc = 0;
};

// cos((2x + 1) u pi / 16), with the DCT's normalisation for u = 0 folded in.
const std::array<std::array<double, kBlock>, kBlock>& CosineTable() {
    // Built once, on the first call, by an immediately invoked lambda. Row u holds the cosines for
    // frequency u at positions x = 0..7.
    static const auto table = [] {
        std::array<std::array<double, kBlock>, kBlock> t{};
        for (int u = 0; u < kBlock; ++u)
            for (int x = 0; x < kBlock; ++x)
                t[static_cast<std::size_t>(u)][static_cast<std::size_t>(x)] =
                    (u == 0 ? std::numbers::sqrt2 / 2 : 1.0) *
                    std::cos((2 * x + 1) * u * std::numbers::pi / 16);
        return t;
    }();
    return table;
}

void EncodeBlock(const std::array<double, kCoefficients>& samples, TComponentCoder& coder,
                 TBitWriter& bits) {
    const auto& cosine = CosineTable();
    // Rows first, then columns; each pass scaled by 1/2 gives the 1/4 of the 2-D DCT.
    std::array<double, kCoefficients> rows{};
    // rows holds, for each row y, its horizontal frequencies u at index y * 8 + u. The column pass
    // below reads them by column.
    for (int y = 0; y < kBlock; ++y)
        for (int u = 0; u < kBlock; ++u) {
            double sum = 0;
            for (int x = 0; x < kBlock; ++x)
                sum += samples[static_cast<std::size_t>(y * kBlock + x)] *
                       cosine[static_cast<std::size_t>(u)][static_cast<std::size_t>(x)];
            rows[static_cast<std::size_t>(y * kBlock + u)] = sum / 2;
        }
    // quantised is in natural row-major order (v * 8 + u), the same order as the quantisation
    // table. Zig-zag order is applied only when coding.
    std::array<int, kCoefficients> quantised{};
    for (int v = 0; v < kBlock; ++v)
        for (int u = 0; u < kBlock; ++u) {
            double sum = 0;
            for (int y = 0; y < kBlock; ++y)
                sum += rows[static_cast<std::size_t>(y * kBlock + u)] *
                       cosine[static_cast<std::size_t>(v)][static_cast<std::size_t>(y)];
            const std::size_t at = static_cast<std::size_t>(v * kBlock + u);
            // Each coefficient is divided by the table entry at the same natural position, then
            // rounded to the nearest integer, with halves rounded away from zero.
            quantised[at] = static_cast<int>(std::lround(sum / 2 / (*coder.quant)[at]));
        }

    // The DC coefficient is coded as its difference from the previous block of the same component,
    // so blocks must be encoded in the same order a decoder reads them.
    const int dc = quantised[0];
    const int difference = dc - coder.previousDc;
    coder.previousDc = dc;
    const int dcCategory = Category(difference);
    // The DC symbol is the category alone, followed by that many extra bits.
    bits.Write((*coder.dc)[static_cast<std::size_t>(dcCategory)]);
    bits.Write(ExtraBits(difference, dcCategory), dcCategory);

    // run counts the zero coefficients since the last nonzero one, in zig-zag order from position
    // 1 onward.
    int run = 0;
    for (int k = 1; k < kCoefficients; ++k) {
        const int value = quantised[kZigZag[static_cast<std::size_t>(k)]];
        if (value == 0) {
            ++run;
            continue;
        }
        // A run symbol holds at most 15 zeros, so longer runs before a nonzero value first emit a
        // sixteen-zero symbol. For example, a run of 20 gives one 0xF0 and then a symbol with run
        // 4.
        while (run > 15) {
            bits.Write((*coder.ac)[0xF0]); // sixteen zeros
            run -= 16;
        }
        const int category = Category(value);
        // The symbol holds the run in its high nibble and the category in its low nibble. For
        // example, two zeros and then the value 3 give 0x22.
        bits.Write((*coder.ac)[static_cast<std::size_t>(run << 4 | category)]);
        bits.Write(ExtraBits(value, category), category);
        run = 0;
    }
    // Trailing zeros, however many, become one end-of-block symbol. When coefficient 63 is
    // nonzero, no such symbol is written.
    if (run > 0) bits.Write((*coder.ac)[0x00]); // end of block
}

// Big-endian, as JPEG marker segments store their lengths and sizes.
void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutMarker(std::vector<std::uint8_t>& out, std::uint8_t marker) {
    out.push_back(0xFF);
    out.push_back(marker);
}

// One table entry: the class and id byte, the sixteen code counts, then the values in code order.
void PutHuffmanTable(std::vector<std::uint8_t>& out, std::uint8_t classAndId,
                     const THuffmanSpec& spec) {
    out.push_back(classAndId);
    out.insert(out.end(), spec.counts.begin(), spec.counts.end());
    out.insert(out.end(), spec.values.begin(), spec.values.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const TRgbaImage& image, int quality) {
    if (image.Empty() || image.width > kMaxSide || image.height > kMaxSide ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return std::nullopt;
    // Clamping keeps ScaledTable from dividing by zero and keeps quality within its defined scale.
    quality = std::clamp(quality, 1, 100);
    const TTable luminance = ScaledTable(kLuminanceQuant, quality);
    const TTable chrominance = ScaledTable(kChrominanceQuant, quality);

    std::vector<std::uint8_t> out;
    PutMarker(out, 0xD8); // start of image
    PutMarker(out, 0xE0); // JFIF 1.01, no density unit, aspect 1:1, no thumbnail
    Put16(out, 16);
    out.insert(out.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    PutMarker(out, 0xDB); // both quantisation tables, in zig-zag order
    // The segment length counts its own two bytes plus, for each table, an id byte and 64 entries:
    // 2 + 2 * 65 = 132.
    Put16(out, 2 + 2 * (1 + kCoefficients));
    // Id 0 is the luminance table and id 1 the chrominance table; the frame header below refers to
    // the tables by these ids.
    for (std::uint8_t id : {0, 1}) {
        out.push_back(id);
        const TTable& table = id == 0 ? luminance : chrominance;
        for (std::uint8_t natural : kZigZag)
            out.push_back(table[natural]);
    }
    PutMarker(out, 0xC0); // baseline frame, 8-bit samples, three components 1x1
    // The length is 8 plus 3 bytes per component, which is 17. Precision comes first, then height
    // before width.
    Put16(out, 8 + 3 * kComponents);
    out.push_back(8);
    Put16(out, image.height);
    Put16(out, image.width);
    out.push_back(kComponents);
    for (std::uint8_t id = 1; id <= kComponents; ++id)
        out.insert(out.end(), {id, 0x11, static_cast<std::uint8_t>(id == 1 ? 0 : 1)});
    PutMarker(out, 0xC4);
    // The high nibble is the class (0 DC, 1 AC) and the low nibble the table id; the scan header
    // selects tables by these numbers.
    const std::pair<std::uint8_t, const THuffmanSpec*> tables[] = {
        {0x00, &LuminanceDc()}, {0x10, &LuminanceAc()}, {0x01, &ChrominanceDc()}, {0x11, &ChrominanceAc()}};
    // The length starts at 2 for the length field itself and adds, per table, the class and id
    // byte, the sixteen counts and the values.
    int tablesSize = 2;
    for (const auto& [id, spec] : tables)
        tablesSize += 1 + 16 + static_cast<int>(spec->values.size());
    Put16(out, tablesSize);
    for (const auto& [id, spec] : tables)
        PutHuffmanTable(out, id, *spec);
    PutMarker(out, 0xDA); // one scan of all three components
    Put16(out, 6 + 2 * kComponents);
    out.push_back(kComponents);
    // Component 1 uses DC and AC tables 0; the other two use tables 1.
    for (std::uint8_t id = 1; id <= kComponents; ++id)
        out.insert(out.end(), {id, static_cast<std::uint8_t>(id == 1 ? 0x00 : 0x11)});
    // Spectral selection from 0 to 63, with no successive approximation, as a baseline scan needs.
    out.insert(out.end(), {0, kCoefficients - 1, 0});

    // The code tables are static because they depend only on the fixed specs; the coders hold
    // pointers into them.
    static const auto luminanceDc = BuildCodes(LuminanceDc());
    static const auto luminanceAc = BuildCodes(LuminanceAc());
    static const auto chrominanceDc = BuildCodes(ChrominanceDc());
    static const auto chrominanceAc = BuildCodes(ChrominanceAc());
    // Cb and Cr share the chrominance tables but each has its own DC predictor.
    std::array<TComponentCoder, kComponents> coders = {
        TComponentCoder{&luminance, &luminanceDc, &luminanceAc},
        TComponentCoder{&chrominance, &chrominanceDc, &chrominanceAc},
        TComponentCoder{&chrominance, &chrominanceDc, &chrominanceAc}};
    // The bit writer appends the entropy-coded data directly after the scan header.
    TBitWriter bits(out);
    std::array<std::array<double, kCoefficients>, kComponents> samples{};
    // Blocks go left to right and top to bottom, and each block codes its three components in
    // turn. This matches an interleaved scan of components sampled 1x1.
    for (int top = 0; top < image.height; top += kBlock)
        for (int left = 0; left < image.width; left += kBlock) {
            for (int y = 0; y < kBlock; ++y)
                for (int x = 0; x < kBlock; ++x) {
                    // Coordinates past the right or bottom edge are clamped. For example, with
                    // width 10 the second block's columns 10..15 all repeat column 9.
                    const std::uint32_t pixel =
                        image.At(std::min(left + x, image.width - 1), std::min(top + y, image.height - 1));
                    const double r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
                    const std::size_t at = static_cast<std::size_t>(y * kBlock + x);
                    // The RGB to YCbCr transform. Only Y subtracts the level shift, because Cb and
                    // Cr come out centred on zero.
                    samples[0][at] = 0.299 * r + 0.587 * g + 0.114 * b - kLevelShift;
                    samples[1][at] = -0.168736 * r - 0.331264 * g + 0.5 * b;
                    samples[2][at] = 0.5 * r - 0.418688 * g - 0.081312 * b;
                }
            for (std::size_t c = 0; c < kComponents; ++c)
                EncodeBlock(samples[c], coders[c], bits);
        }
    // The last partial byte must be padded before the end-of-image marker, or its bits would be
    // lost.
    bits.Finish();
    PutMarker(out, 0xD9); // end of image
    return out;
}
