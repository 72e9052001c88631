// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program bytes to listing lines in the escaped text form of BAS files:
// keywords as words, control codes as "\#016", colour codes as groups like
// "\{i2p6}", block graphics as "\:'", user-defined graphics as "\a".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TBasicListStyle {
    // What the Spectrum shows, for reading.
    Plain,
    // Every byte the BAS reader can carry written so that it reads back the
    // same: tokens and hidden-number marks inside strings and REM lines, CRs
    // inside a line and spaces the reader would eat are escaped, and words
    // that would turn into keywords are kept apart with "%".
    BasFile,
};

struct TBasicListing {
    std::vector<std::string> lines;
    std::size_t used = 0; // bytes of whole lines listed
};

// Lines until fewer than 4 bytes remain or a line's length runs past the end.
TBasicListing ListBasicProgramLines(std::span<const std::uint8_t> bytes, int dialect,
                                    TBasicListStyle style = TBasicListStyle::Plain);
std::vector<std::string> ListBasicProgram(std::span<const std::uint8_t> bytes, int dialect);
