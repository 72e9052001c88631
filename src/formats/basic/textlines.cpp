// SPDX-License-Identifier: GPL-3.0-or-later
// Text files as lines.

#include "textlines.h"

// Scans byte by byte. Each CR or LF ends the line that began at start, and a CR directly followed
// by LF is taken as one end. So "a\r\nb\nc" gives "a", "b", "c" and "a\r\rb" gives "a", "", "b".
std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A last line with no line end is still kept. Text that ends in a line end leaves start at the
    // size, and empty text gives no lines at all.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> SplitTextLines(std::span<const std::uint8_t> bytes) {
    return SplitTextLines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// An empty list gives an empty string.
std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
