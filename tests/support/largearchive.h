// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A gzip-packed TAR whose first members are long runs of zeros (more than a
// GiB in all if asked) followed by a small member, made in milliseconds: the run is
// one piece of deflate output repeated, so nothing of its size is ever held.
// Raw deflate pieces from fresh compressors may follow one another when each
// but the last ends on a flush, since none refers back before its own start.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace largearchive {

inline constexpr std::size_t kTarBlock = 512;
inline constexpr std::uint64_t kZeroPiece = std::uint64_t{1} << 20;

// A ustar header for a regular file of size bytes.
inline std::string TarHeader(const std::string& name, std::uint64_t size) {
    std::string header(kTarBlock, '\0');
    auto put = [&header](std::size_t at, const std::string& text) {
        header.replace(at, text.size(), text);
    };
    auto octal = [](std::uint64_t value, int digits) {
        char text[24];
        std::snprintf(text, sizeof text, "%0*llo", digits, static_cast<unsigned long long>(value));
        return std::string(text);
    };
    put(0, name.substr(0, 99));
    put(100, octal(0644, 7));
    put(108, octal(0, 7));
    put(116, octal(0, 7));
    put(124, octal(size, 11));
    put(136, octal(1700000000, 11));
    put(148, std::string(8, ' '));
    header[156] = '0';
    put(257, std::string("ustar\0"
                         "00",
                         8));
    unsigned sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    put(148, octal(sum, 6));
    header[154] = '\0';
    return header;
}

// Raw deflate of data from a fresh compressor; a full flush ends it unless it is the last piece.
inline std::string DeflatePiece(const std::string& data, bool last) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// count members named bigName with a number ("zeros1.tap", ...) each hold
// zeros bytes (a whole number of MiB), then smallName holds smallContent.
inline std::vector<std::uint8_t> TarGzAfterZeros(int count, std::uint64_t zeros,
                                                 const std::string& bigName,
                                                 const std::string& smallName,
                                                 const std::string& smallContent) {
    std::string tail = TarHeader(smallName, smallContent.size()) + smallContent;
    tail.resize((tail.size() + kTarBlock - 1) / kTarBlock * kTarBlock + 2 * kTarBlock, '\0');
    const std::string zeroPiece(kZeroPiece, '\0');
    const std::string packedZeros = DeflatePiece(zeroPiece, false);
    const std::uint64_t pieces = zeros / kZeroPiece;
    auto crcOf = [](const std::string& data) {
        return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    };
    const uLong zeroCrc = crcOf(zeroPiece);

    std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    for (int member = 1; member <= count; ++member) {
        std::string name = bigName;
        std::size_t dot = name.rfind('.');
        name.insert(dot == std::string::npos ? name.size() : dot, std::to_string(member));
        const std::string head = TarHeader(name, zeros);
        gz += DeflatePiece(head, false);
        crc = crc32_combine(crc, crcOf(head), static_cast<z_off_t>(head.size()));
        for (std::uint64_t piece = 0; piece < pieces; ++piece) {
            gz += packedZeros;
            crc = crc32_combine(crc, zeroCrc, static_cast<z_off_t>(kZeroPiece));
        }
        total += head.size() + zeros;
    }
    gz += DeflatePiece(tail, true);
    crc = crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size()));
    total += tail.size();
    for (std::uint64_t value : {static_cast<std::uint64_t>(crc), total})
        for (int byte = 0; byte < 4; ++byte)
            gz += static_cast<char>((value >> (8 * byte)) & 0xFF);
    return std::vector<std::uint8_t>(gz.begin(), gz.end());
}

} // namespace largearchive
