// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Z80, SLT and SZX files built from a known register set and memory.

#include "formats/snapshot/snapshotregisters.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace snaptest {

// Packs data the way Z80 writers do (runs as EDh EDh count byte).
TByteBuffer PackZ80(std::span<const std::uint8_t> data);

// A version 1 file: packed memory ends with 00h EDh EDh 00h.
TByteBuffer BuildZ80V1(const TSnapshotRegisters& r, const TByteBuffer& memory, int border,
                       bool packed);

struct TZ80Page {
    int number; // as the file numbers it: 3..10 for RAM pages 0..7
    TByteBuffer data;
};

struct TZ80Later {
    int version = 3; // 2 or 3
    TSnapshotRegisters registers;
    int border = 0;
    int mode = 0;
    int port7FFD = 0;
    std::optional<int> port1FFD; // version 3 only: the 55-byte extension
    bool packed = true;
    std::vector<TZ80Page> pages;
};
TByteBuffer BuildZ80Later(const TZ80Later& spec);
// The pages of a 48K machine (file pages 8, 4, 5) from a 49152-byte image.
std::vector<TZ80Page> Pages48k(const TByteBuffer& memory);
// File pages 3..10 from eight banks.
std::vector<TZ80Page> Pages128k(const std::vector<TByteBuffer>& banks);

struct TSltEntry {
    unsigned type;
    unsigned level;
    TByteBuffer data; // unpacked; the builder packs it
};
// A Z80 (built by BuildZ80Later) followed by the SLT table and data.
TByteBuffer BuildSlt(const TByteBuffer& z80, const std::vector<TSltEntry>& entries);

// zlib's one-shot compression.
TByteBuffer Compress(std::span<const std::uint8_t> data);

class TSzxBuilder {
  public:
    TSzxBuilder(int major, int minor, int machine);
    TSzxBuilder& Block(std::string_view id, std::span<const std::uint8_t> body);
    TSzxBuilder& Registers(const TSnapshotRegisters& r);
    TSzxBuilder& SpecRegisters(int border, int port7FFD, int port1FFD);
    TSzxBuilder& RamPage(int page, const TByteBuffer& data, bool compressed);
    const TByteBuffer& Bytes() const { return bytes_; }

  private:
    TByteBuffer bytes_;
};

} // namespace snaptest
