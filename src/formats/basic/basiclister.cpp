// SPDX-License-Identifier: GPL-3.0-or-later
// Program bytes to listing lines.

#include "basiclister.h"

#include "basescapes.h"
#include "basickeywords.h"

#include <string_view>

namespace {

// Outside strings, this mark and the five bytes after it form the hidden number that Step skips as
// six bytes.
constexpr std::uint8_t kNumberMark = 14;
constexpr std::uint8_t kRemToken = 234;
constexpr std::size_t kLongestKeyword = 16; // enough text to try every spelling

// Line numbers are padded to width 4: 10 lists as "  10", and 10000 keeps its five characters.
std::string RightAligned(int number) {
    std::string text = std::to_string(number);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

// A run of colour controls as group items ("i2p6a10,5"), and the bytes it takes.
struct TColourGroup {
    std::string items;
    std::size_t used = 0;
};

TColourGroup ReadColourGroup(std::span<const std::uint8_t> line, std::size_t at, std::size_t end) {
    // Codes 16..21 map in order onto these letters. Code 20 takes only 0 or 1 and lists as "vn" or
    // "vi"; the others take a digit 0..9.
    static constexpr char kLetters[] = {'i', 'p', 'f', 'b', 'v', 'o'};
    TColourGroup group;
    std::size_t k = at;
    // Scanning stops at the first byte that is no valid control, or whose parameters would reach
    // end. The bytes 16,2,17,6 give "i2p6" with used 4; a lone 16 before end gives used 0.
    while (k < end) {
        std::uint8_t c = line[k];
        if (c >= 16 && c <= 21) {
            if (k + 1 >= end) break;
            std::uint8_t parameter = line[k + 1];
            if (c == 20) {
                if (parameter > 1) break;
                group.items += parameter ? "vi" : "vn";
            } else {
                if (parameter > 9) break;
                group.items += kLetters[c - 16];
                group.items += static_cast<char>('0' + parameter);
            }
            k += 2;
        } else if (c == 22) {
            if (k + 2 >= end) break;
            // Code 22 carries two parameters listed as decimal "row,column", with no range check;
            // code 23 carries one.
            group.items += "a" + std::to_string(line[k + 1]) + "," + std::to_string(line[k + 2]);
            k += 3;
        } else if (c == 23) {
            if (k + 1 >= end) break;
            group.items += "t" + std::to_string(line[k + 1]);
            k += 2;
        } else {
            break;
        }
    }
    group.used = k - at;
    return group;
}

class TLineLister {
  public:
    // exact_ is set only for the BAS file style, which adds the escapes and markers needed to read
    // the text back.
    TLineLister(std::span<const std::uint8_t> line, int dialect, TBasicListStyle style)
        : line_(line), dialect_(dialect), exact_(style == TBasicListStyle::BasFile) {
        // The closing 13 is no parameter of a control code before it.
        end_ = (!line.empty() && line.back() == 13) ? line.size() - 1 : line.size();
    }

    std::string List() {
        std::size_t k = 0;
        while (k < line_.size())
            k = Step(k);
        if (exact_) EscapeTrailingSpace();
        return text_;
    }

  private:
    std::size_t Step(std::size_t k) {
        std::uint8_t c = line_[k];
        bool quoted = inString_ || inRem_;
        if (c == 13) {
            // The line's own closing 13 sits at end_ and lists as nothing; a 13 earlier in the
            // line is escaped only in the exact style.
            if (exact_ && k < end_) Unit(ControlCodeEscape(c), c, false);
            return k + 1;
        }
        if (c == kNumberMark) {
            // In the exact style a number mark inside a string or REM is listed as one escaped
            // byte, not skipped with five bytes after it.
            if (exact_ && quoted) {
                Unit(ControlCodeEscape(c), c, false);
                return k + 1;
            }
            return k + 6;
        }
        // Controls are grouped everywhere except in REM text. A control whose parameters are
        // missing or out of range is escaped as a single byte.
        if (c >= 16 && c <= 23 && !inRem_) {
            TColourGroup group = ReadColourGroup(line_, k, end_);
            if (group.used > 0) {
                Unit("\\{" + group.items + "}", '}', false);
                return k + group.used;
            }
            Unit(ControlCodeEscape(c), c, false);
            return k + 1;
        }
        if (c == '"' && !inRem_) {
            // Inside a string a doubled quote lists as one unit and leaves the string open.
            if (inString_ && k + 1 < end_ && line_[k + 1] == '"') {
                Unit("\"\"", '"', false);
                return k + 2;
            }
            inString_ = !inString_;
            Unit("\"", '"', false);
            return k + 1;
        }
        // quoted was taken before this, so the REM token itself still lists as a keyword. REM mode
        // lasts to the line's end; in the exact style a REM byte inside a string does not start
        // it.
        if (c == kRemToken && !(exact_ && inString_)) inRem_ = true;
        if (c < 32) {
            Unit(ControlCodeEscape(c), c, false);
        } else if (IsKeywordCode(c, dialect_)) {
            // In the exact style a token inside a string or REM is escaped as its byte instead of
            // spelled out.
            if (exact_ && quoted)
                Unit(ControlCodeEscape(c), c, false);
            else
                Keyword(c);
        } else {
            // In the exact style a letter at a word start gets a '%' in front when the plain text
            // from there would match a keyword. Letters t and o followed by '=' are marked because
            // "TO" matches.
            if (exact_ && !quoted && IsAsciiLetter(c) && StartsWord() && WouldBecomeKeyword(k))
                text_ += '%';
            Unit(EscapedCharacter(c), c, c == ' ');
        }
        return k + 1;
    }

    void Keyword(std::uint8_t code) {
        std::string_view keyword = KeywordTable(code, dialect_);
        // last_ holds the final character of the previous unit, so a keyword ending in a space
        // suppresses the leading space of the next one.
        bool leading = HasLeadingSpace(code, dialect_) && last_ != ' ';
        if (exact_ && !leading) {
            // The reader drops one space in front of a keyword, and only
            // finds one at the start of a word.
            bool afterLetter =
                !text_.empty() && IsAsciiLetter(static_cast<std::uint8_t>(text_.back()));
            // A literal space before the keyword gets a second space, the one the reader drops. A
            // letter followed by a keyword starting with a letter also gets a space, so "X" then
            // PRINT lists as "X PRINT ".
            if (lastLiteralSpace_ ||
                (afterLetter && IsAsciiLetter(static_cast<std::uint8_t>(keyword.front()))))
                text_ += ' ';
        }
        if (leading) text_ += ' ';
        Unit(std::string(keyword), static_cast<std::uint8_t>(keyword.back()), false);
    }

    // Whether the reader would try a keyword here: not inside a word.
    bool StartsWord() const {
        return text_.empty() || !IsAsciiLetter(static_cast<std::uint8_t>(text_.back()));
    }

    // Whether the plain characters from k on read as a keyword.
    bool WouldBecomeKeyword(std::size_t k) const {
        std::string probe;
        std::size_t j = k;
        // The probe holds up to 16 printable ASCII bytes and stops at any control, token or byte
        // 127 and above.
        while (j < end_ && probe.size() < kLongestKeyword && line_[j] >= 32 && line_[j] < 127)
            probe += static_cast<char>(line_[j++]);
        // Something other than the line's end follows: a non-letter as far as matching goes.
        if (j < end_ && probe.size() < kLongestKeyword) probe += '\x01';
        return MatchKeywordVariant(probe, 0, dialect_) != nullptr;
    }

    void Unit(const std::string& text, std::uint8_t lastCode, bool literalSpace) {
        // The start, code and kind of the last unit are kept so EscapeTrailingSpace can replace
        // it. The code is ' ' for a literal space and the graphic's code for a three-character
        // graphic escape, otherwise 0.
        lastUnitStart_ = text_.size();
        lastUnitCode_ = literalSpace ? ' ' : 0;
        text_ += text;
        last_ = lastCode;
        lastLiteralSpace_ = literalSpace;
        lastUnitGraphic_ =
            text.size() == 3 && text[0] == '\\' && BlockGraphicCode(text[1], text[2]) >= 0;
        if (lastUnitGraphic_)
            lastUnitCode_ = static_cast<std::uint8_t>(BlockGraphicCode(text[1], text[2]));
    }

    // A BAS reader trims its lines: a space of the program at the end must be escaped.
    void EscapeTrailingSpace() {
        if (text_.empty() || text_.back() != ' ') return;
        // Only a final literal space or a graphic escape ending in a space is rewritten as the
        // escape of its code. A space that only follows a keyword is left for the reader to trim.
        if (!lastLiteralSpace_ && !lastUnitGraphic_) return;
        text_.resize(lastUnitStart_);
        text_ += ControlCodeEscape(lastUnitCode_);
    }

    std::span<const std::uint8_t> line_;
    int dialect_;
    bool exact_;
    std::size_t end_ = 0;
    std::string text_;
    bool inString_ = false;
    bool inRem_ = false;
    std::uint8_t last_ = 0; // the code of the last character listed
    bool lastLiteralSpace_ = false;
    bool lastUnitGraphic_ = false;
    std::size_t lastUnitStart_ = 0;
    std::uint8_t lastUnitCode_ = 0;
};

} // namespace

TBasicListing ListBasicProgramLines(std::span<const std::uint8_t> bytes, int dialect,
                                    TBasicListStyle style) {
    TBasicListing listing;
    std::size_t pos = 0;
    // Each line is a big-endian line number, a little-endian body length, then the body. The bytes
    // 0,10,5,0 followed by 5 bytes make one line "  10…" and used 9.
    while (bytes.size() - pos >= 4) {
        int number = (bytes[pos] << 8) | bytes[pos + 1];
        std::size_t length = bytes[pos + 2] | (bytes[pos + 3] << 8);
        // A length running past the bytes stops the listing. used then marks where the remaining
        // bytes begin, as it also does when fewer than 4 bytes remain.
        if (length > bytes.size() - pos - 4) break;
        std::span<const std::uint8_t> line = bytes.subspan(pos + 4, length);
        listing.lines.push_back(RightAligned(number) + TLineLister(line, dialect, style).List());
        pos += 4 + length;
    }
    listing.used = pos;
    return listing;
}

std::vector<std::string> ListBasicProgram(std::span<const std::uint8_t> bytes, int dialect) {
    return ListBasicProgramLines(bytes, dialect).lines;
}
