// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Z80 machine code as assembly lines: address, bytes and mnemonic, decoded by
// z80ex's disassembler and put into one notation (upper case, hex as #12,
// negative index offsets as (IX-#02)). Bytes that cannot make a whole
// instruction before the end of their area, and areas marked as data, are
// shown as DEFB lines.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The longest Z80 instruction: prefix, CB, offset, opcode.
inline constexpr std::size_t kLongestZ80Instruction = 4;
// Bytes on one DEFB line of a data area.
inline constexpr std::size_t kDefbBytesPerLine = 8;
// The Z80 sees 64K: a longer range shows its first 64K.
inline constexpr std::size_t kZ80AddressSpace = 0x10000;

struct TZ80Line {
    std::uint16_t address = 0;
    std::size_t offset = 0; // of the first byte in the bytes disassembled
    std::size_t length = 0; // bytes: 1..4 for an instruction, up to 8 for DEFB
    bool data = false;      // a DEFB line
    std::string mnemonic;
};

// Offsets [first, first + size) to show as DEFB.
struct TZ80DataArea {
    std::size_t first = 0;
    std::size_t size = 0;
};

struct TZ80Listing {
    std::vector<TZ80Line> lines;
    bool truncated = false; // bytes past kZ80AddressSpace were left out
};

// One instruction at bytes[at] (at < end <= bytes.size()), which lies at
// address; no byte at or past end is taken into it: an instruction that
// would need one gives length 0.
TZ80Line DecodeZ80Instruction(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end,
                              std::uint16_t address);

// The lines of bytes, whose first byte lies at origin. Decoding starts at
// offset 0 and falls into step again at offset start and at every offset of
// alsoInStep (an instruction that would run over one is shown as DEFB), so
// that code from an entry point on is read as the processor reads it. Data
// areas show as DEFB lines.
TZ80Listing DisassembleZ80(std::span<const std::uint8_t> bytes, std::uint16_t origin,
                           std::size_t start = 0, std::span<const TZ80DataArea> dataAreas = {},
                           std::span<const std::size_t> alsoInStep = {});

// "DEFB #12,#34" for bytes.
std::string DefbText(std::span<const std::uint8_t> bytes);
// The bytes of a line as "DD 21 00 40".
std::string LineBytesText(std::span<const std::uint8_t> bytes, const TZ80Line& line);
// "8000": four hex digits.
std::string AddressText(std::uint16_t address);
