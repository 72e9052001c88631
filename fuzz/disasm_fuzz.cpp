// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes are shown as Z80 code (a data block on request): the first six
// bytes choose the origin, the start and a data area, the rest is the code.
// The lines must cover the bytes once, in order, each inside them. The same
// bytes are also scanned as a BASIC loader for its USR calls.

#include "formats/basic/usrcalls.h"
#include "formats/code/z80disassembler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    UsrCallAddresses(input);
    constexpr std::size_t kChoices = 6;
    if (size < kChoices) return 0;
    auto origin = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    std::size_t start = data[2] | (data[3] << 8);
    const TZ80DataArea areas[] = {{data[4], data[5]}};
    std::span<const std::uint8_t> code = input.subspan(kChoices);
    TZ80Listing listing = DisassembleZ80(code, origin, start, areas);
    std::size_t next = 0;
    for (const TZ80Line& line : listing.lines) {
        if (line.offset != next || line.length == 0 || line.offset + line.length > code.size() ||
            line.address != static_cast<std::uint16_t>(origin + line.offset) ||
            line.mnemonic.empty())
            __builtin_trap();
        if (!line.data && line.length > kLongestZ80Instruction) __builtin_trap();
        next += line.length;
    }
    if (next != code.size()) __builtin_trap();
    return 0;
}
