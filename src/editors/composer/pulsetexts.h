// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts in which the composer's pulse rows hold pulse lengths: a pulse
// sequence ("2168 *3, 667"), a list of pulses ("855, 855") and the symbol
// lines of generalized data ("#0: Pol.:Same as current; Pulses:600, 600").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lengths 0..65535, each optionally followed by "*" and a repeat count
// 1..65535, separated by commas or line ends; nothing when an entry is not.
std::optional<std::vector<std::uint16_t>> ParsePulseSequence(std::string_view text);

// Lengths 0..65535 separated by commas; nothing when an entry is not one.
std::optional<std::vector<int>> ParsePulseList(std::string_view text);
std::string PulseListTextOf(const std::vector<int>& pulses);

struct TSymbolLine {
    int polarity = 0; // 0..3
    std::vector<int> pulses;
};
// "#n: Pol.:text; Pulses:list" per line; nothing when a line is not one.
std::optional<std::vector<TSymbolLine>> ParseSymbolLines(std::string_view text);
std::string SymbolLineText(int number, const TSymbolLine& symbol);

// Splits at line ends (CR LF, LF or CR), dropping empty lines.
std::vector<std::string> TextLines(std::string_view text);
