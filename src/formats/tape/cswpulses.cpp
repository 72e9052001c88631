// CSW pulse data: counting RLE entries, unpacking Z-RLE through zlib, packing.

#include "cswpulses.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// zlib cannot expand data by more than about 1032 to 1; without a stated pulse
// count this bounds the output instead.
constexpr std::int64_t kLargestInflateRatio = 1032;
constexpr std::size_t kMinimumInflateBuffer = 64 * 1024;
// Block data is counted in int.
constexpr std::int64_t kMaxRleBytes = std::numeric_limits<std::int32_t>::max();
// zlib counts in 32-bit units: feed and drain it in slices below that.
constexpr std::size_t kZlibSlice = 1u << 30;
// zlib's default compression level (Z_DEFAULT_COMPRESSION stands for it).
constexpr int kZlibDefaultLevel = 6;

enum class TInflateStatus { Done, Broken, TooLarge };

struct TInflated {
    TInflateStatus status = TInflateStatus::Done;
    TByteBuffer bytes;
};

TInflated Inflate(std::span<const std::uint8_t> packed, std::size_t limit) {
    TInflated result;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        result.status = TInflateStatus::Broken;
        return result;
    }
    std::size_t capacity = std::min(limit, std::max(kMinimumInflateBuffer, packed.size() * 4));
    result.bytes.resize(capacity);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (produced == result.bytes.size()) {
            if (produced > limit) {
                result.status = TInflateStatus::TooLarge;
                break;
            }
            // One byte beyond the limit is room enough to tell that it was passed.
            std::size_t grown = std::min(limit + 1, std::max(produced * 2, kMinimumInflateBuffer));
            result.bytes.resize(grown);
        }
        std::size_t inSlice = std::min(packed.size() - consumed, kZlibSlice);
        std::size_t outSlice = std::min(result.bytes.size() - produced, kZlibSlice);
        stream.next_in = const_cast<Bytef*>(packed.data() + consumed);
        stream.avail_in = static_cast<uInt>(inSlice);
        stream.next_out = result.bytes.data() + produced;
        stream.avail_out = static_cast<uInt>(outSlice);
        status = inflate(&stream, Z_NO_FLUSH);
        consumed += inSlice - stream.avail_in;
        produced += outSlice - stream.avail_out;
        if (status == Z_BUF_ERROR && consumed == packed.size() && produced < result.bytes.size()) {
            result.status = TInflateStatus::Broken; // the stream ends before its end mark
            break;
        }
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            result.status = TInflateStatus::Broken;
            break;
        }
    }
    inflateEnd(&stream);
    if (result.status == TInflateStatus::Done && produced > limit)
        result.status = TInflateStatus::TooLarge;
    if (result.status != TInflateStatus::Done) {
        result.bytes.clear();
        result.bytes.shrink_to_fit();
        return result;
    }
    result.bytes.resize(produced);
    return result;
}

} // namespace

TCswPulseCount CountCSWPulses(std::span<const std::uint8_t> rle) {
    TCswPulseCount result;
    std::size_t at = 0;
    const std::size_t size = rle.size();
    while (at < size) {
        if (rle[at] != 0) {
            ++at;
        } else {
            if (size - at < 5) {
                result.code = cswBadPulseData;
                return result;
            }
            at += 5;
        }
        ++result.count;
    }
    return result;
}

TCswUnpacked UnpackCSW(TByteReader& reader, std::int64_t byteCount, int compression,
                       std::int64_t declaredPulses) {
    TCswUnpacked result;
    if (byteCount <= 0) return result;
    if (compression != cswRle && compression != cswZRle) {
        result.code = cswIllegalCompression;
        return result;
    }
    if (static_cast<std::uint64_t>(byteCount) > reader.Remaining()) {
        result.code = cswUnexpectedEnd;
        return result;
    }
    auto packed = reader.Bytes(static_cast<std::size_t>(byteCount));
    if (!packed) {
        result.code = cswReadError;
        return result;
    }
    if (compression == cswZRle) {
        std::int64_t countLimit = declaredPulses >= 0 ? declaredPulses * kMaxRleBytesPerPulse
                                                      : byteCount * kLargestInflateRatio;
        std::int64_t limit = std::min(countLimit, kMaxRleBytes);
        TInflated inflated = Inflate(*packed, static_cast<std::size_t>(limit));
        if (inflated.status == TInflateStatus::TooLarge && limit == countLimit &&
            declaredPulses >= 0) {
            result.code = cswPulseCountMismatch; // more pulses than the container states
            return result;
        }
        if (inflated.status != TInflateStatus::Done) {
            result.code = cswUncompressError;
            return result;
        }
        result.rle = std::move(inflated.bytes);
    } else {
        result.rle.assign(packed->begin(), packed->end());
    }
    TCswPulseCount count = CountCSWPulses(result.rle);
    result.code = count.code;
    result.pulses = count.count;
    return result;
}

bool CswPulseCountMatches(const TCswUnpacked& unpacked, std::int64_t declaredPulses) {
    return unpacked.pulses == declaredPulses ||
           static_cast<std::int64_t>(unpacked.rle.size()) == declaredPulses;
}

TCswPacked PackCSW(std::span<const std::uint8_t> rle) {
    TCswPacked result;
    TCswPulseCount count = CountCSWPulses(rle);
    if (count.code != cswOk) {
        result.code = count.code;
        return result;
    }
    if (count.count == 0) {
        result.code = cswMissingPulses;
        return result;
    }
    result.pulses = count.count;
    // A zlib stream at zlib's default level, made by libdeflate, which packs
    // long recordings several times faster than zlib itself.
    std::size_t packedSize = 0;
    TByteBuffer packed;
    if (libdeflate_compressor* compressor = libdeflate_alloc_compressor(kZlibDefaultLevel)) {
        packed.resize(libdeflate_zlib_compress_bound(compressor, rle.size()));
        packedSize = libdeflate_zlib_compress(compressor, rle.data(), rle.size(), packed.data(),
                                              packed.size());
        libdeflate_free_compressor(compressor);
    }
    if (packedSize > 0) {
        packed.resize(packedSize);
        result.compression = cswZRle;
        result.bytes = std::move(packed);
    } else {
        result.compression = cswRle;
        result.bytes.assign(rle.begin(), rle.end());
    }
    return result;
}
