// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which bytes of a list a row's disassembly shows and where they lie: a CODE
// file (its header row or its data row) at the header's load address, with
// the entry point a BASIC loader of the list calls it at; any other data
// block at its own address when it knows one.

#include "z80disassembler.h"

#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct TCodeSource {
    bool ok = false;   // the row has bytes to show
    bool code = false; // they are a CODE file's
    std::vector<std::uint8_t> bytes;
    int loadAddress = -1; // -1: not known
    int entry = -1;       // an address inside the bytes that a USR call starts; -1: none
    std::vector<std::uint16_t> calls; // every such address, the entry first
};

// Whether row is a CODE header or the data of one (the preview's default).
bool IsCodeRow(const TSpectrumFile& file, int row);
TCodeSource CodeSourceOfRow(const TSpectrumFile& file, int row);

struct TCodeView {
    std::uint16_t origin = 0; // the address of the first byte
    std::size_t start = 0;    // the offset decoding falls into step at
    TZ80Listing listing;
};

// The origin is the load address (0 when none is known) and decoding falls
// into step at the entry point, else at the first byte, and at every other
// address a USR call starts (unless startAddress is given). startAddress, when
// given, is where the user wants decoding to start: inside the loaded bytes it
// moves the start, outside them it is taken as the address of the first byte.
TCodeView DisassembleCodeSource(const TCodeSource& source,
                                std::optional<std::uint16_t> startAddress = std::nullopt,
                                std::span<const TZ80DataArea> dataAreas = {});

// An address as the user writes it: decimal, or hex as 0x8000, #8000, $8000 or 8000h.
std::optional<std::uint16_t> ParseAddressText(std::string_view text);
// The hex form the listing uses: "#8000".
std::string AddressFieldText(std::uint16_t address);
