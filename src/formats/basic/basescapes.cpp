// SPDX-License-Identifier: GPL-3.0-or-later
// The backslash escapes of BAS text.

#include "basescapes.h"

#include "basickeywords.h"
#include "model/textnumbers.h"

namespace {

// Only called on characters that passed IsHexDigit, so anything that is not a digit or a
// lower-case letter is taken as upper case.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The characters that, taken in pairs, name a block graphic.
bool IsGraphicChar(char c) {
    return c == ' ' || c == '\'' || c == '.' || c == ':';
}

// "\#" followed by "0x" and hex digits or by decimal digits; at points at "#".
TBasEscape ReadCodeEscape(std::string_view text, std::size_t at) {
    TBasEscape escape;
    std::size_t p = at + 1;
    // Hex needs at least one digit after "0x". Otherwise the decimal branch reads the "0" alone,
    // giving byte 0 and leaving the "x" as text.
    if (p + 2 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
        IsHexDigit(text[p + 2])) {
        p += 2;
        int value = 0;
        // At most two hex digits are read. "\#0x41" gives 0x41 and a length of 6, since the length
        // counts from the backslash before at.
        for (int digits = 0; digits < 2 && p < text.size() && IsHexDigit(text[p]); ++digits, ++p)
            value = value * 16 + HexValue(text[p]);
        escape.bytes.assign(1, static_cast<char>(value));
        escape.length = p - at + 1;
        return escape;
    }
    int value = 0, digits = 0;
    // Up to three digits, as long as the value stays a byte.
    while (digits < 3 && p < text.size() && text[p] >= '0' && text[p] <= '9' &&
           value * 10 + (text[p] - '0') <= 255) {
        value = value * 10 + (text[p] - '0');
        ++digits;
        ++p;
    }
    // "\#300" stops after "30" because 300 is over 255, giving byte 30 and leaving the "0" as
    // text. With no digits at all, "\#" stands for "#".
    escape.bytes.assign(1, digits > 0 ? static_cast<char>(value) : '#');
    escape.length = p - at + 1;
    return escape;
}

// A decimal number 0..255 at p (spaces before it skipped); -1 when there is none.
int GroupNumber(std::string_view text, std::size_t& p, std::size_t end) {
    while (p < end && text[p] == ' ')
        ++p;
    if (p >= end || text[p] < '0' || text[p] > '9') return -1;
    int value = 0;
    while (p < end && text[p] >= '0' && text[p] <= '9') {
        // Digits after the value passes 255 are still taken but no longer added, so the value
        // cannot overflow and stays above 255. "2560" gives -1.
        if (value <= 255) value = value * 10 + (text[p] - '0');
        ++p;
    }
    return value <= 255 ? value : -1;
}

void AddControl(std::string& bytes, int code, int parameter) {
    bytes += static_cast<char>(code);
    bytes += static_cast<char>(parameter);
}

// "{" items "}"; at points at "{".
TBasEscape ReadColourGroup(std::string_view text, std::size_t at) {
    TBasEscape escape;
    escape.colourGroup = true;
    std::size_t end = text.find('}', at);
    if (end == std::string_view::npos) {
        escape.ok = false;
        // Without its "}", the group takes the rest of the text and is marked not ok, which the
        // compiler turns into an error.
        escape.length = text.size() - at + 1;
        return escape;
    }
    std::size_t p = at + 1;
    while (p < end) {
        // Clearing bit 5 turns letters to upper case. A space or another character becomes
        // something no case matches, and it is skipped.
        char item = static_cast<char>(text[p] & ~0x20); // upper case for letters
        ++p;
        // Reads one digit after any spaces. An item whose digit is missing adds nothing.
        auto digit = [&]() -> int {
            while (p < end && text[p] == ' ')
                ++p;
            if (p < end && text[p] >= '0' && text[p] <= '9') return text[p++] - '0';
            return -1;
        };
        int code = -1;
        switch (item) {
        case 'I':
            code = 16;
            break;
        case 'P':
            code = 17;
            break;
        case 'F':
            code = 18;
            break;
        case 'B':
            code = 19;
            break;
        case 'O':
            code = 21;
            break;
        default:
            break;
        }
        if (code >= 0) {
            int value = digit();
            if (value >= 0) AddControl(escape.bytes, code, value);
        } else if (item == 'V') {
            // "vi" and "vn" give code 20 with 1 and with 0. Otherwise a digit follows, as for the
            // other items.
            char next = p < end ? static_cast<char>(text[p] & ~0x20) : '\0';
            if (next == 'I' || next == 'N') {
                ++p;
                AddControl(escape.bytes, 20, next == 'I' ? 1 : 0);
            } else if (int value = digit(); value >= 0) {
                AddControl(escape.bytes, 20, value);
            }
        } else if (item == 'A') {
            // Row and column are read on a copy of p. A malformed "a" item adds nothing, and the
            // text after the letter is read again as items.
            std::size_t q = p;
            int row = GroupNumber(text, q, end);
            while (q < end && text[q] == ' ')
                ++q;
            if (row >= 0 && q < end && text[q] == ',') {
                ++q;
                int column = GroupNumber(text, q, end);
                if (column >= 0) {
                    escape.bytes += static_cast<char>(22);
                    escape.bytes += static_cast<char>(row);
                    escape.bytes += static_cast<char>(column);
                    p = q;
                }
            }
        } else if (item == 'T') {
            std::size_t q = p;
            int column = GroupNumber(text, q, end);
            if (column >= 0) {
                AddControl(escape.bytes, 23, column);
                p = q;
            }
        }
    }
    // The length runs from the backslash before "{" to the "}" inclusive. "\{i2}" with its
    // backslash at 0 has at 1 and end 4, so it takes 5 characters.
    escape.length = end - at + 2;
    return escape;
}

} // namespace

std::string ControlCodeEscape(std::uint8_t code) {
    // Always three digits: 7 gives "\#007", which ReadCodeEscape reads back as 7.
    std::string text = "\\#";
    text += static_cast<char>('0' + code / 100);
    text += static_cast<char>('0' + code / 10 % 10);
    text += static_cast<char>('0' + code % 10);
    return text;
}

std::string EscapedCharacter(std::uint8_t code) {
    if (code < 32 || code >= 165) return ControlCodeEscape(code);
    switch (code) {
    case 127:
        return "\\*";
    case '@':
    case '\\':
    case '`':
        // ReadBasEscape's last branch gives each of these back as the character itself, so a
        // backslash or "@" in a string is not read as an escape or a label.
        return std::string{'\\', static_cast<char>(code)};
    default:
        break;
    }
    if (code >= 128 && code <= 143) return "\\" + std::string(BlockGraphicName(code));
    // Codes 144..164 are written as the letters a..u: 144 - 47 is 'a', which ReadBasEscape maps
    // back with + 47.
    if (code >= 144) return std::string{'\\', static_cast<char>(code - 47)};
    return std::string(1, static_cast<char>(code));
}

TBasEscape ReadBasEscape(std::string_view text, std::size_t at) {
    TBasEscape escape;
    // Most escapes take the backslash and one character.
    escape.length = 2;
    if (at + 1 >= text.size()) {
        escape.bytes = "\\";
        escape.length = 1;
        return escape;
    }
    char c = text[at + 1];
    // Block graphic pairs are tested first. A single graphic character with no second one after it
    // falls to the last branch and stands for itself.
    if (IsGraphicChar(c) && at + 2 < text.size() && IsGraphicChar(text[at + 2])) {
        escape.bytes.assign(1, static_cast<char>(BlockGraphicCode(c, text[at + 2])));
        escape.length = 3;
    } else if (c == '#') {
        escape = ReadCodeEscape(text, at + 1);
    } else if (c == '*') {
        escape.bytes.assign(1, static_cast<char>(127));
    } else if (c >= 'A' && c <= 'U') {
        escape.bytes.assign(1, static_cast<char>(c + 79));
    } else if (c >= 'a' && c <= 'u') {
        escape.bytes.assign(1, static_cast<char>(c + 47));
    } else if (c == '{') {
        escape = ReadColourGroup(text, at + 1);
    } else {
        escape.bytes.assign(1, c);
    }
    return escape;
}
