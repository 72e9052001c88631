// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders of bytes and records that many tests need.

#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <initializer_list>
#include <string>
#include <string_view>

inline TByteBuffer Bytes(std::string_view text) { return TByteBuffer(text.begin(), text.end()); }

// Record fields joined with the field separator.
inline std::string Record(std::initializer_list<std::string_view> fields) {
    std::string record;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) record += '\0';
        record += field;
        first = false;
    }
    return record;
}

// A 17-byte tape header: type, name padded to ten characters, length, P1, P2.
inline TByteBuffer HeaderBytes(std::uint8_t type, std::string_view name, int length, int p1, int p2) {
    TByteBuffer data{type};
    std::string padded(name);
    padded.resize(10, ' ');
    data.insert(data.end(), padded.begin(), padded.end());
    for (int word : {length, p1, p2}) {
        data.push_back(static_cast<std::uint8_t>(word & 0xFF));
        data.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return data;
}

// A block as it stands on tape: flag, data, checksum (right unless one is given).
inline TByteBuffer TapeBlock(std::uint8_t flag, const TByteBuffer& data, int checksum = -1) {
    TByteBuffer bytes;
    bytes.reserve(data.size() + 2);
    bytes.push_back(flag);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(checksum >= 0 ? static_cast<std::uint8_t>(checksum) : (XorOf(data) ^ flag));
    return bytes;
}

// The same behind a TAP record's two-byte length.
inline TByteBuffer TapRecord(std::uint8_t flag, const TByteBuffer& data, int checksum = -1) {
    TByteBuffer block = TapeBlock(flag, data, checksum);
    TByteBuffer record{static_cast<std::uint8_t>(block.size() & 0xFF), static_cast<std::uint8_t>(block.size() >> 8)};
    record.insert(record.end(), block.begin(), block.end());
    return record;
}
