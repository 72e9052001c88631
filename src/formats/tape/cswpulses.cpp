// SPDX-License-Identifier: GPL-3.0-or-later
// CSW pulse data: counting RLE entries, unpacking Z-RLE through zlib, packing.

#include "cswpulses.h"

#include <libdeflate.h>
#include <zlib.h>

#include "model/crc32.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// zlib cannot expand data by more than about 1032 to 1; without a stated pulse
// count this bounds the output instead.
constexpr std::int64_t kLargestInflateRatio = 1032;
constexpr std::size_t kInflatePiece = 64 * 1024;
// A 0 byte and the 32-bit length after it.
constexpr std::size_t kLongEntryBytes = 5;
// Block data is counted in int.
constexpr std::int64_t kMaxRleBytes = std::numeric_limits<std::int32_t>::max();
// zlib counts in 32-bit units: feed and drain it in slices below that.
constexpr std::size_t kZlibSlice = 1u << 30;
// zlib's default compression level (Z_DEFAULT_COMPRESSION stands for it).
constexpr int kZlibDefaultLevel = 6;

enum class TInflateStatus { Done, Broken, TooLarge };

// Inflates packed a piece at a time, giving each piece of output to take
// (as a span): nothing but zlib's state and one piece is held. Stops with
// TooLarge once the output passes limit.
struct TInflatePass {
    TInflateStatus status = TInflateStatus::Done;
    std::uint64_t produced = 0;
    std::size_t consumed = 0; // bytes of packed up to the stream's end
};

template <typename Take>
TInflatePass InflatePieces(std::span<const std::uint8_t> packed, std::uint64_t limit, Take take) {
    TInflatePass pass;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        pass.status = TInflateStatus::Broken;
        return pass;
    }
    std::vector<std::uint8_t> piece(kInflatePiece);
    for (;;) {
        if (stream.avail_in == 0 && pass.consumed < packed.size()) {
            std::size_t slice = std::min(packed.size() - pass.consumed, kZlibSlice);
            stream.next_in = const_cast<Bytef*>(packed.data() + pass.consumed);
            stream.avail_in = static_cast<uInt>(slice);
            pass.consumed += slice;
        }
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        int status = inflate(&stream, Z_NO_FLUSH);
        std::size_t got = piece.size() - stream.avail_out;
        pass.produced += got;
        if (pass.produced > limit) {
            pass.status = TInflateStatus::TooLarge;
            break;
        }
        if (got > 0) take(std::span<const std::uint8_t>(piece.data(), got));
        if (status == Z_STREAM_END) break;
        // With room for output always given, a stalled stream has run out of input.
        if (status != Z_OK) {
            pass.status = TInflateStatus::Broken;
            break;
        }
    }
    pass.consumed -= stream.avail_in;
    inflateEnd(&stream);
    return pass;
}

// Counts RLE entries over a stream given in pieces: an entry opened by a 0
// byte goes on for four more bytes, which may lie in the next piece.
struct TPulseCounter {
    std::int64_t count = 0;
    std::size_t owed = 0; // bytes of a long entry still to come

    void Add(std::span<const std::uint8_t> rle) {
        std::size_t at = std::min(owed, rle.size());
        owed -= at;
        const std::size_t size = rle.size();
        while (at < size) {
            ++count;
            if (rle[at] != 0) {
                ++at;
                continue;
            }
            std::size_t rest = std::min<std::size_t>(kLongEntryBytes - 1, size - at - 1);
            owed = kLongEntryBytes - 1 - rest;
            at += 1 + rest;
        }
    }
    bool Complete() const { return owed == 0; }
};

// Z-RLE pulses inflated only when their bytes are asked for: until then the
// block holds the packed stream (in the loaded file, where it lies there),
// and writing the block again in a packed form takes that stream as it is.
class TDeferredZrle final : public TDeferredBytes {
public:
    TDeferredZrle(TBlockBytes packed, std::size_t size, std::uint32_t crc, std::int64_t pulses)
        : packed_(std::move(packed)), size_(size), crc_(crc), pulses_(pulses) {}

    std::size_t Size() const override { return size_; }
    std::uint32_t Crc32() const override { return crc_; }
    TByteBuffer Make() const override {
        TByteBuffer bytes(size_);
        std::size_t at = 0;
        // The stream was read through once already: it gives exactly size_ bytes.
        InflatePieces(packed_.Span(), size_, [&](std::span<const std::uint8_t> piece) {
            std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            at += piece.size();
        });
        return bytes;
    }
    const TBlockBytes& Packed() const { return packed_; }
    std::int64_t Pulses() const { return pulses_; }

private:
    TBlockBytes packed_;
    std::size_t size_;
    std::uint32_t crc_;
    std::int64_t pulses_;
};

} // namespace

TCswPulseCount CountCSWPulses(std::span<const std::uint8_t> rle) {
    TCswPulseCount result;
    TPulseCounter counter;
    counter.Add(rle);
    if (!counter.Complete()) {
        result.code = TCswResult::BadPulseData;
        return result;
    }
    result.count = counter.count;
    return result;
}

TCswUnpacked UnpackCSW(TByteReader& reader, std::int64_t byteCount, int compression,
                       std::int64_t declaredPulses, const TBlockBytes& source) {
    TCswUnpacked result;
    if (byteCount <= 0) return result;
    if (compression != cswRle && compression != cswZRle) {
        result.code = TCswResult::IllegalCompression;
        return result;
    }
    if (static_cast<std::uint64_t>(byteCount) > reader.Remaining()) {
        result.code = TCswResult::UnexpectedEnd;
        return result;
    }
    auto packed = reader.Bytes(static_cast<std::size_t>(byteCount));
    if (!packed) {
        result.code = TCswResult::ReadError;
        return result;
    }
    if (compression == cswRle) {
        TCswPulseCount count = CountCSWPulses(*packed);
        result.code = count.code;
        result.pulses = count.count;
        if (count.code == TCswResult::Ok) result.rle = source.PartOrCopy(*packed);
        return result;
    }
    std::int64_t countLimit = declaredPulses >= 0 ? declaredPulses * kMaxRleBytesPerPulse
                                                  : byteCount * kLargestInflateRatio;
    std::int64_t limit = std::min(countLimit, kMaxRleBytes);
    // One pass counts the pulses and takes the CRC; the bytes are made when asked for.
    TPulseCounter counter;
    std::uint32_t crc = 0;
    TInflatePass pass = InflatePieces(*packed, static_cast<std::uint64_t>(limit),
                                      [&](std::span<const std::uint8_t> piece) {
                                          counter.Add(piece);
                                          crc = Crc32Update(crc, piece);
                                      });
    if (pass.status == TInflateStatus::TooLarge && limit == countLimit && declaredPulses >= 0) {
        result.code = TCswResult::PulseCountMismatch; // more pulses than the container states
        return result;
    }
    if (pass.status != TInflateStatus::Done) {
        result.code = TCswResult::UncompressError;
        return result;
    }
    if (!counter.Complete()) {
        result.code = TCswResult::BadPulseData;
        return result;
    }
    result.pulses = counter.count;
    if (pass.produced > 0)
        result.rle = TBlockBytes(std::make_shared<const TDeferredZrle>(
            source.PartOrCopy(packed->first(pass.consumed)), static_cast<std::size_t>(pass.produced), crc,
            counter.count));
    return result;
}

bool CswPulseCountMatches(const TCswUnpacked& unpacked, std::int64_t declaredPulses) {
    return unpacked.pulses == declaredPulses ||
           static_cast<std::int64_t>(unpacked.rle.Size()) == declaredPulses;
}

TCswPacked PackCSW(const TBlockBytes& rle) {
    TCswPacked result;
    // Pulses read from a Z-RLE stream and not changed since go back as they came.
    if (const auto* deferred = dynamic_cast<const TDeferredZrle*>(rle.Deferred())) {
        result.pulses = deferred->Pulses();
        result.compression = cswZRle;
        result.bytes = deferred->Packed();
        return result;
    }
    std::span<const std::uint8_t> bytes = rle.Span();
    TCswPulseCount count = CountCSWPulses(bytes);
    if (count.code != TCswResult::Ok) {
        result.code = count.code;
        return result;
    }
    if (count.count == 0) {
        result.code = TCswResult::MissingPulses;
        return result;
    }
    result.pulses = count.count;
    // A zlib stream at zlib's default level, made by libdeflate, which packs
    // long recordings several times faster than zlib itself.
    std::size_t packedSize = 0;
    TByteBuffer packed;
    if (libdeflate_compressor* compressor = libdeflate_alloc_compressor(kZlibDefaultLevel)) {
        packed.resize(libdeflate_zlib_compress_bound(compressor, bytes.size()));
        packedSize = libdeflate_zlib_compress(compressor, bytes.data(), bytes.size(), packed.data(),
                                              packed.size());
        libdeflate_free_compressor(compressor);
    }
    if (packedSize > 0) {
        packed.resize(packedSize);
        result.compression = cswZRle;
        result.bytes = TBlockBytes(std::move(packed));
    } else {
        result.compression = cswRle;
        result.bytes = rle;
    }
    return result;
}
