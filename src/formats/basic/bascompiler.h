// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BAS compiler: BASin's text form of a program (numbered lines, or
// unnumbered lines with "@labels", "auto" and "var" lines, "#" comments,
// backslash escapes, lines continued with a final backslash) to numbered text
// lines for BasicTextToProgram and the bytes of the variables area.

#include <cstdint>
#include <string>
#include <vector>

struct TBasCompileResult {
    bool ok = false;
    std::vector<std::string> programLines; // "10" followed by the line's text, escapes resolved
    std::vector<std::uint8_t> variables;
    int autostart = -1; // -1: none
    std::string error;
};

// Two passes: the first collects the labels, the second builds the output.
TBasCompileResult CompileBasText(const std::vector<std::string>& lines, int labelStep);
