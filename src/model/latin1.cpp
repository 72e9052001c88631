// SPDX-License-Identifier: GPL-3.0-or-later
#include "latin1.h"

void AppendLatin1AsUtf8(std::string& out, std::string_view text) {
    // Runs of plain ASCII, nearly all of a Spectrum text, go over at once.
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<unsigned char>(text[i]);
        if (code < 0x80) continue;
        out.append(text, plainFrom, i - plainFrom);
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
        plainFrom = i + 1;
    }
    out.append(text, plainFrom, text.size() - plainFrom);
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendLatin1AsUtf8(out, text);
    return out;
}
