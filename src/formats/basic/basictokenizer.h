// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BASIC text to program bytes: the keyword pass that turns keyword spellings
// into tokens, then the conversion of numbered text lines into program lines
// with hidden five-byte numbers after every literal and DEF FN placeholders.
//
// Inside a text line the byte 15 escapes the byte after it (it is taken as it
// is, whatever it is), and 14 followed by five bytes is a hidden number that
// is kept; callers use these to carry bytes the text form cannot.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxBasicLineBytes = 48152; // a program line, its final 13 included

// The keyword pass alone, in place on every line.
void TokenizeBasicText(std::vector<std::string>& lines, int dialect);

struct TBasicProgramResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes; // empty on failure
    std::string message;             // why it failed
};

// Text lines ("10 PRINT 1"; a line without a number continues the previous
// one after a ":") to program bytes.
TBasicProgramResult BasicTextToProgram(const std::vector<std::string>& lines, int dialect);
