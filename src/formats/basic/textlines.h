// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files as lines: CR LF, LF and CR all end a line, whichever a file
// was written with. Written text uses CR LF.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text; a line end at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);
std::vector<std::string> SplitTextLines(std::span<const std::uint8_t> bytes);

// Every line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);
