// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/markup.h"

// Apostrophes pass through unchanged, so attribute values made from this must be in double quotes.
std::string MarkupEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}
