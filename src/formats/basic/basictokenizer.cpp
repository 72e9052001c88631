// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC text to program bytes.

#include "basictokenizer.h"

#include "basickeywords.h"
#include "basicnumbers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// A 14 is followed by the five bytes of a hidden number and a 15 escapes the next byte, in both
// the keyword pass and the conversion.
constexpr std::uint8_t kNumberMark = 14;
constexpr std::uint8_t kEscape = 15;
// Token bytes the conversion treats apart: BIN starts a binary literal, DEF FN starts a parameter
// list that gets placeholders, and REM leaves the rest of the line as it is.
constexpr std::uint8_t kBinToken = 196;
constexpr std::uint8_t kDefFnToken = 206;
constexpr std::uint8_t kRemToken = 234;
// Besides '<', '>' and letters, this byte is also handed to keyword matching in the keyword pass.
constexpr std::uint8_t kFnPrefixByte = 158;

// The byte comes back unsigned, so comparisons with codes above 127, such as tokens, work where
// char is signed.
std::uint8_t At(std::string_view text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

// Bytes 16 to 21 are followed by one parameter byte, which has to travel with them unread.
bool IsControlWithParameter(std::uint8_t c) {
    return c >= 16 && c <= 21;
}

// Rewrites one line in place, turning keyword spellings outside strings and REM text into
// KeywordReplacement text; hidden numbers, escapes and parameter pairs are copied whole so their
// bytes are never matched as text.
void TokenizeLine(std::string& line, int dialect) {
    std::string out;
    out.reserve(line.size());
    bool inString = false, inRem = false;
    bool plainSpaceLast = false; // the last byte out is a space of the text itself
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto copy = [&](std::size_t count) {
        // Clamping stops a hidden number or pair cut short at the end of the line from reading
        // past it.
        count = std::min(count, n - i);
        out.append(line, i, count);
        i += count;
        plainSpaceLast = false;
    };
    while (i < n) {
        std::uint8_t c = At(line, i);
        if (c == kNumberMark) {
            copy(6);
        } else if (c >= kEscape && c <= 21) {
            copy(2);
        } else if (c == '"' && !inRem) {
            inString = !inString;
            copy(1);
        } else if (inString || inRem) {
            copy(1);
        } else if (c == '%') {
            std::size_t j = i + 1;
            while (j < n && (IsAsciiLetter(At(line, j)) || IsAsciiDigit(At(line, j))))
                ++j;
            copy(j - i);
        } else if (c == '<' || c == '>' || IsAsciiLetter(c) || c == kFnPrefixByte) {
            if (const TKeywordVariant* variant = MatchKeywordVariant(line, i, dialect)) {
                // The space in front belongs to the keyword: a listing puts it there.
                if (plainSpaceLast) out.pop_back();
                out += KeywordReplacement(*variant);
                i += variant->text.size();
                plainSpaceLast = false;
                // After a REM keyword nothing else in the line is tokenized.
                if (variant->code == kRemToken) inRem = true;
            } else if (IsAsciiLetter(c)) {
                std::size_t j = i;
                while (j < n && IsAsciiLetter(At(line, j)))
                    ++j;
                copy(j - i);
            } else {
                copy(1);
            }
        } else {
            // A REM token already present as a byte starts REM text as well.
            if (c == kRemToken) inRem = true;
            copy(1);
            // Only a space copied in this branch counts, so a space inside a string, REM text or a
            // pair is never removed.
            plainSpaceLast = c == ' ';
        }
    }
    line = std::move(out);
}

// Shared by all text lines of one program line: string and REM state restart with each text line,
// the DEF FN state only at a new line number.
struct TLineState {
    bool inString = false;
    bool inRem = false;
    int defFn = 0; // 1 after DEF FN, 2 inside its parameter list
};

class TLineConverter {
  public:
    // Appends the converted bytes of text to out and updates state as it goes; out and state are
    // held by reference and must outlive the converter.
    TLineConverter(std::string_view text, TLineState& state, std::vector<std::uint8_t>& out)
        : text_(text), state_(state), out_(out) {}

    // False when a literal's value is too big for a five-byte number.
    bool Convert() {
        while (i_ < text_.size()) {
            std::uint8_t c = At(text_, i_);
            bool outside = !state_.inString && !state_.inRem;
            if (c == kNumberMark) {
                // A hidden number with fewer than five bytes after its mark ends the text: the
                // mark and the rest are dropped.
                if (text_.size() - i_ > 5)
                    Emit(6);
                else
                    i_ = text_.size();
            } else if (c == kEscape) {
                // Only the escaped byte is written, never the 15; a 15 at the very end writes
                // nothing.
                if (i_ + 1 < text_.size()) out_.push_back(At(text_, i_ + 1));
                i_ += 2;
            } else if (IsControlWithParameter(c)) {
                // At the end of the text a parameter control is written alone.
                Emit(i_ + 1 < text_.size() ? 2 : 1);
            } else if (c == '"') {
                // Quotes are written even inside REM text but toggle strings only outside it.
                if (!state_.inRem) state_.inString = !state_.inString;
                Emit(1);
            } else if (!outside) {
                Emit(1);
            } else if (!ConvertOutside(c)) {
                return false;
            }
        }
        return true;
    }

  private:
    bool ConvertOutside(std::uint8_t c) {
        if (c == '%') {
            // The check uses dialect 0 whatever the program's dialect; before anything but a
            // keyword spelling the '%' is written as plain text.
            bool keyword = i_ + 1 < text_.size() && IsAsciiLetter(At(text_, i_ + 1)) &&
                           MatchKeywordVariant(text_, i_ + 1, 0) != nullptr;
            if (keyword)
                ++i_; // the % only kept the keyword from being tokenized
            else
                Emit(1);
        } else if (c == '(') {
            // Only a '(' right after DEF FN state 1 opens the parameter list; any ')' closes it
            // and ends the DEF FN state.
            if (state_.defFn == 1) state_.defFn = 2;
            Emit(1);
        } else if (c == ')') {
            state_.defFn = 0;
            Emit(1);
        } else if (c == '.' || IsAsciiDigit(c)) {
            return NumberLiteral();
        } else if (IsAsciiLetter(c)) {
            Name();
        } else if (c == kBinToken) {
            return BinLiteral();
        } else if (c == kDefFnToken) {
            state_.defFn = 1;
            Emit(1);
        } else {
            if (c == kRemToken) state_.inRem = true;
            Emit(1);
        }
        return true;
    }

    // Letters and digits form the name; inside a DEF FN parameter list a trailing '$' belongs to
    // it too.
    void Name() {
        std::size_t j = i_;
        while (j < text_.size() && (IsAsciiLetter(At(text_, j)) || IsAsciiDigit(At(text_, j))))
            ++j;
        if (state_.defFn == 2 && j < text_.size() && text_[j] == '$') ++j;
        Emit(j - i_);
        if (state_.defFn != 2) return;
        bool hasNumber =
            (i_ < text_.size() && At(text_, i_) == kNumberMark) ||
            (i_ + 1 < text_.size() && At(text_, i_) == kEscape && At(text_, i_ + 1) == kNumberMark);
        // Each parameter gets a zero placeholder unless the text already has a mark, plain or
        // escaped, right after the name. Example: "DEF FN f(x)" gets 14, 0, 0, 0, 0, 0 after "x"
        // but nothing after "f", which comes before the '('.
        if (!hasNumber) out_.insert(out_.end(), {kNumberMark, 0, 0, 0, 0, 0});
    }

    // The literal's text is always written; a literal that does not scan or parse keeps only its
    // text and still counts as success.
    bool NumberLiteral() {
        TLiteralScan scan = ScanNumberLiteral(text_, i_);
        std::string_view literal = text_.substr(i_, scan.length);
        Emit(scan.length);
        if (!scan.valid) return true;
        std::optional<double> value = ParseNumberLiteral(literal);
        if (!value) return true;
        return HiddenNumber(*value);
    }

    bool BinLiteral() {
        // Binary digits must follow the BIN token directly: a space leaves j equal to i_, so no
        // hidden number is added.
        Emit(1);
        std::size_t j = i_;
        bool valid = true;
        long value = 0;
        while (j < text_.size() && IsAsciiDigit(At(text_, j))) {
            std::uint8_t digit = At(text_, j) - '0';
            if (digit > 1) valid = false;
            // The cap keeps long runs from overflowing. Example: BIN 101 gives 5; seventeen 1s
            // reach 131071 and get no hidden number, nor do digits 2 to 9.
            if (value < 65536) value = value * 2 + digit;
            ++j;
        }
        valid = valid && j > i_ && value < 65536;
        Emit(j - i_);
        return valid ? HiddenNumber(static_cast<double>(value)) : true;
    }

    // Adds the hidden number unless the text already holds one right here.
    bool HiddenNumber(double value) {
        std::size_t p = i_;
        while (p + 5 < text_.size()) {
            std::uint8_t c = At(text_, p);
            if (c == kNumberMark) return true;
            if (c == 13 || c >= 33) break;
            p += (c >= kEscape && c <= 21) ? 2 : 1;
        }
        std::optional<TSpectrumNumber> number = EncodeSpectrumNumber(value);
        if (!number) {
            // Below the smallest number held the Spectrum reads zero; above
            // the largest it refuses the line.
            if (std::fabs(value) >= 1) return false;
            number = TSpectrumNumber{0, 0, 0, 0, 0};
        }
        out_.push_back(kNumberMark);
        out_.insert(out_.end(), number->begin(), number->end());
        return true;
    }

    void Emit(std::size_t count) {
        // A count past the end writes only what remains.
        count = std::min(count, text_.size() - i_);
        out_.insert(out_.end(), text_.begin() + static_cast<std::ptrdiff_t>(i_),
                    text_.begin() + static_cast<std::ptrdiff_t>(i_ + count));
        i_ += count;
    }

    std::string_view text_;
    TLineState& state_;
    std::vector<std::uint8_t>& out_;
    std::size_t i_ = 0;
};

// The limit in the text matches kMaxBasicLineBytes.
std::string LineBytesMessage(int line, std::size_t bytes) {
    return "Line " + std::to_string(line) + " uses " + std::to_string(bytes) +
           " bytes. Max. 48152 bytes allowed!";
}

std::string LineNumberMessage(int line) {
    return "Line number (" + std::to_string(line) + ") must be between 0 and 65535!";
}

} // namespace

void TokenizeBasicText(std::vector<std::string>& lines, int dialect) {
    for (std::string& line : lines)
        TokenizeLine(line, dialect);
}

TBasicProgramResult BasicTextToProgram(const std::vector<std::string>& lines, int dialect) {
    TBasicProgramResult result;
    // An empty list or an empty first line gives success with no bytes.
    if (lines.empty() || lines.front().empty()) {
        result.ok = true;
        return result;
    }
    // The keyword pass works on a copy, leaving the caller's lines as they are.
    std::vector<std::string> text = lines;
    TokenizeBasicText(text, dialect);

    int current = -1;
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t>& out = result.bytes;
    auto flush = [&]() {
        if (buffer.empty()) return true;
        // The final 13 is counted in the line length and in the 48152 limit.
        buffer.push_back(13);
        bool ok = true;
        if (buffer.size() > static_cast<std::size_t>(kMaxBasicLineBytes)) {
            result.message = LineBytesMessage(current, buffer.size());
            ok = false;
        } else if (current < 0 || current > 65535) {
            result.message = LineNumberMessage(current);
            ok = false;
        } else {
            out.push_back(static_cast<std::uint8_t>(current >> 8));
            out.push_back(static_cast<std::uint8_t>(current & 0xFF));
            out.push_back(static_cast<std::uint8_t>(buffer.size() & 0xFF));
            out.push_back(static_cast<std::uint8_t>(buffer.size() >> 8));
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
        buffer.clear();
        return ok;
    };
    auto fail = [&]() {
        // On any failure the bytes are cleared, so no partial program is returned.
        result.bytes.clear();
        result.ok = false;
        return result;
    };

    TLineState state;
    for (const std::string& line : text) {
        // Strings and REM text end with each text line, even one that continues a program line.
        state.inString = state.inRem = false;
        std::size_t p = 0;
        // Bytes up to 32 before the line number are skipped, which covers spaces and control
        // codes.
        while (p < line.size() && At(line, p) <= 32)
            ++p;
        TLineNumberScan number = ScanLineNumber(line, p);
        std::string_view rest = line;
        // A number above 65535 does not start a line: the whole text, digits included, is joined
        // to the previous line.
        if (number.length > 0 && number.value <= kLargestLineNumber) {
            if (!flush()) return fail();
            current = static_cast<int>(number.value);
            state.defFn = 0;
            // Only the number and what precedes it are removed, so spaces after the number stay in
            // the line.
            rest.remove_prefix(p + number.length);
        } else {
            // Text without a number before any numbered line leaves current at −1, so the next
            // flush fails with line number −1.
            buffer.push_back(':');
        }
        if (!TLineConverter(rest, state, buffer).Convert()) {
            // The message names the current program line, continuation text included.
            result.message = "Number too big in line " + std::to_string(current) + "!";
            return fail();
        }
    }
    if (!flush()) return fail();
    result.ok = true;
    return result;
}
