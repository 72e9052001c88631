// SPDX-License-Identifier: GPL-3.0-or-later
// z80ex's disassembler reads through a callback that gets a 16-bit address:
// the callback maps it back to an offset in the bytes and never reads past
// them (a byte past the end reads as 0 and the instruction then does not fit).

#include "z80disassembler.h"

#include <z80ex/z80ex_dasm.h>

#include "model/textnumbers.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <string_view>

namespace {

// z80ex writes at most about 24 characters for one instruction.
constexpr int kTextSize = 64;
constexpr unsigned kDefaultNotation = 0; // hex words and bytes, as #1234

struct TReadState {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::uint16_t address = 0;
    std::size_t read = 0; // bytes from at that z80ex looked at
};

Z80EX_BYTE ReadByte(Z80EX_WORD address, void* user) {
    auto* state = static_cast<TReadState*>(user);
    // Within one instruction the distance is a few bytes, also across 65535 -> 0.
    auto distance = static_cast<std::uint16_t>(address - state->address);
    state->read = std::max<std::size_t>(state->read, std::size_t{distance} + 1);
    std::size_t offset = state->at + distance;
    return offset < state->bytes.size() ? state->bytes[offset] : 0;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// z80ex prints a negative index offset as its 32-bit two's complement
// ("(IX+#FFFFFFFE)"): shown as "(IX-#02)".
void FixNegativeOffsets(std::string& text) {
    constexpr std::string_view kWide = "+#FFFFFF";
    for (std::size_t at = text.find(kWide); at != std::string::npos; at = text.find(kWide, at)) {
        std::size_t digits = at + kWide.size();
        if (digits + 2 > text.size()) break;
        unsigned low = 0;
        const char* lowEnd = text.data() + digits + 2;
        auto [end, error] = std::from_chars(text.data() + digits, lowEnd, low, 16);
        if (error != std::errc() || end != lowEnd) break;
        std::string negative = "-#";
        AppendHexText(negative, 0x100 - low, 2);
        text.replace(at, kWide.size() + 2, negative);
    }
}

// The few of z80ex's names that differ from the usual notation.
std::string Normalized(std::string text) {
    FixNegativeOffsets(text);
    if (text.rfind("LD_", 0) == 0 && text.size() == 6 && text[4] == '_') {
        // LD_A_I, LD_A_R, LD_R_A
        text = std::string("LD ") + text[3] + ',' + text[5];
    }
    ReplaceAll(text, "IN_F ", "IN F,");
    ReplaceAll(text, "RST 0x", "RST #");
    for (std::string_view pair : {"HL", "IX", "IY"})
        if (text == "JP " + std::string(pair)) text = "JP (" + std::string(pair) + ")";
    return text;
}

TZ80Line DefbLine(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length,
                  std::uint16_t address) {
    TZ80Line line;
    line.address = address;
    line.offset = at;
    line.length = length;
    line.data = true;
    line.mnemonic = DefbText(bytes.subspan(at, length));
    return line;
}

} // namespace

TZ80Line DecodeZ80Instruction(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end,
                              std::uint16_t address) {
    TZ80Line line;
    line.address = address;
    line.offset = at;
    end = std::min(end, bytes.size());
    if (at >= end) return line;
    TReadState state{bytes, at, address, 0};
    std::array<char, kTextSize> text{};
    int tStates = 0;
    int branchTStates = 0;
    int length = z80ex_dasm(text.data(), kTextSize, kDefaultNotation, &tStates, &branchTStates,
                            ReadByte, address, &state);
    // z80ex counts one byte too many for the DD CB / FD CB forms; the bytes it
    // read are the instruction there. It also reads one byte ahead after a
    // prefix that has no effect, which is not part of the instruction.
    std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 1)),
                                              std::max<std::size_t>(state.read, 1));
    taken = std::min(taken, kLongestZ80Instruction);
    if (at + taken > end) return line;
    text.back() = '\0';
    line.length = taken;
    line.mnemonic = Normalized(text.data());
    return line;
}

TZ80Listing DisassembleZ80(std::span<const std::uint8_t> bytes, std::uint16_t origin,
                           std::size_t start, std::span<const TZ80DataArea> dataAreas,
                           std::span<const std::size_t> alsoInStep) {
    TZ80Listing listing;
    if (bytes.size() > kZ80AddressSpace) {
        bytes = bytes.first(kZ80AddressSpace);
        listing.truncated = true;
    }
    const std::size_t size = bytes.size();
    std::vector<TZ80DataArea> areas;
    for (const TZ80DataArea& area : dataAreas) {
        if (area.first >= size || area.size == 0) continue;
        areas.push_back({area.first, std::min(area.size, size - area.first)});
    }
    std::sort(areas.begin(), areas.end(),
              [](const TZ80DataArea& a, const TZ80DataArea& b) { return a.first < b.first; });
    std::vector<std::size_t> inStep(alsoInStep.begin(), alsoInStep.end());
    inStep.push_back(start);
    std::sort(inStep.begin(), inStep.end());
    auto addressOf = [origin](std::size_t offset) {
        return static_cast<std::uint16_t>((origin + offset) & 0xFFFF);
    };
    std::size_t pos = 0;
    std::size_t nextArea = 0;
    while (pos < size) {
        while (nextArea < areas.size() && areas[nextArea].first + areas[nextArea].size <= pos)
            ++nextArea;
        if (nextArea < areas.size() && areas[nextArea].first <= pos) {
            std::size_t areaEnd = areas[nextArea].first + areas[nextArea].size;
            while (pos < areaEnd) {
                std::size_t length = std::min(kDefbBytesPerLine, areaEnd - pos);
                listing.lines.push_back(DefbLine(bytes, pos, length, addressOf(pos)));
                pos += length;
            }
            continue;
        }
        std::size_t end = size;
        if (nextArea < areas.size()) end = std::min(end, areas[nextArea].first);
        auto nextInStep = std::upper_bound(inStep.begin(), inStep.end(), pos);
        if (nextInStep != inStep.end()) end = std::min(end, *nextInStep);
        while (pos < end) {
            TZ80Line line = DecodeZ80Instruction(bytes, pos, end, addressOf(pos));
            if (line.length == 0) {
                // The rest of the area is too short for the instruction it starts.
                listing.lines.push_back(DefbLine(bytes, pos, end - pos, addressOf(pos)));
                pos = end;
                break;
            }
            pos += line.length;
            listing.lines.push_back(std::move(line));
        }
    }
    return listing;
}

std::string DefbText(std::span<const std::uint8_t> bytes) {
    std::string text = "DEFB ";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ',';
        text += '#';
        AppendHexText(text, bytes[i], 2);
    }
    return text;
}

std::string LineBytesText(std::span<const std::uint8_t> bytes, const TZ80Line& line) {
    std::string text;
    for (std::size_t i = 0; i < line.length && line.offset + i < bytes.size(); ++i) {
        if (i) text += ' ';
        AppendHexText(text, bytes[line.offset + i], 2);
    }
    return text;
}

std::string AddressText(std::uint16_t address) {
    return HexText(address, 4);
}
