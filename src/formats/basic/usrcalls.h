// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine code a BASIC loader starts: the addresses of its
// RANDOMIZE USR n and PRINT USR n calls (n a number, or VAL "n").

#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <vector>

// The addresses called, in program order; each once.
std::vector<std::uint16_t> UsrCallAddresses(std::span<const std::uint8_t> program);

// The addresses called by every BASIC program of the list, in list order.
std::vector<std::uint16_t> UsrCallAddressesOfList(const TSpectrumFile& file);
