// SPDX-License-Identifier: GPL-3.0-or-later
#include "usrcalls.h"

#include "basicblocks.h"
#include "basicnumbers.h"

#include "model/blocktypes.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

constexpr std::uint8_t kNumberMark = 14; // followed by the number's five bytes
constexpr std::size_t kNumberBytes = 5;
constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kLineEnd = 13;
constexpr std::uint8_t kTokenUsr = 0xC0;
constexpr std::uint8_t kTokenVal = 0xB0;
constexpr std::uint8_t kTokenPrint = 0xF5;
constexpr std::uint8_t kTokenRandomize = 0xF9;
constexpr std::uint8_t kTokenRem = 0xEA;
// The length is stored low byte first.
constexpr std::size_t kLineHead = 4; // line number (2), length (2)
constexpr double kLargestAddress = 65535;

// The negated test also turns away NaN, for which both comparisons fail. Fractions are cut off by
// the cast, so 32768.7 gives 32768.
std::optional<std::uint16_t> AddressOf(double value) {
    if (!(value >= 0 && value <= kLargestAddress)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The number after USR at line[at]: digits with their hidden five-byte form
// (the form is what the Spectrum uses), or VAL "digits".
std::optional<std::uint16_t> UsrArgument(std::span<const std::uint8_t> line, std::size_t at) {
    // VAL form: the quoted text right after the VAL token is parsed as a number. A missing opening
    // quote, or a string left open to the end of the line, gives no address.
    if (at < line.size() && line[at] == kTokenVal) {
        std::size_t open = at + 1;
        if (open >= line.size() || line[open] != kQuote) return std::nullopt;
        std::size_t close = open + 1;
        while (close < line.size() && line[close] != kQuote)
            ++close;
        if (close >= line.size()) return std::nullopt;
        std::string_view text(reinterpret_cast<const char*>(line.data() + open + 1),
                              close - open - 1);
        std::optional<double> value = ParseNumberLiteral(text);
        return value ? AddressOf(*value) : std::nullopt;
    }
    // Plain form: visible digits, dots and spaces are skipped up to the number mark. At least one
    // must come before it, and the five bytes after the mark must be followed by at least one more
    // byte of the line.
    std::size_t mark = at;
    while (mark < line.size() && line[mark] != kNumberMark &&
           ((line[mark] >= '0' && line[mark] <= '9') || line[mark] == '.' || line[mark] == ' '))
        ++mark;
    if (mark == at || mark + kNumberBytes >= line.size() || line[mark] != kNumberMark)
        return std::nullopt;
    TDecodedNumber number = DecodeSpectrumNumber(line.subspan(mark + 1, kNumberBytes));
    // snfNone means the five bytes could not be decoded, so no address is taken from them.
    if (number.form == snfNone) return std::nullopt;
    return AddressOf(number.value);
}

// Tokens inside quotes are ignored by toggling inString at each quote. REM or the line end stops
// the scan, because the rest is comment. The five hidden bytes after a number mark are jumped over
// so they are not read as tokens.
void ScanLine(std::span<const std::uint8_t> line, std::vector<std::uint16_t>& found) {
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::uint8_t c = line[i];
        if (c == kQuote) {
            inString = !inString;
            continue;
        }
        if (inString) continue;
        if (c == kTokenRem || c == kLineEnd) return;
        if (c == kNumberMark) {
            i += kNumberBytes;
            continue;
        }
        // Only RANDOMIZE or PRINT followed directly by USR counts, and the argument starts two
        // bytes on. The linear search keeps each address once, in the order it was first met.
        if ((c == kTokenRandomize || c == kTokenPrint) && i + 1 < line.size() &&
            line[i + 1] == kTokenUsr) {
            std::optional<std::uint16_t> address = UsrArgument(line, i + 2);
            if (address && std::find(found.begin(), found.end(), *address) == found.end())
                found.push_back(*address);
            // Steps past the USR token as well; the loop's own increment passes the keyword.
            ++i;
        }
    }
}

} // namespace

// Walks the lines one after another: a four-byte head, then the body. A length running past the
// end is cut to what remains, so a truncated last line is still scanned. A tail shorter than four
// bytes is ignored. For example, head 0A 00 05 00 is followed by a five-byte body.
std::vector<std::uint16_t> UsrCallAddresses(std::span<const std::uint8_t> program) {
    std::vector<std::uint16_t> found;
    std::size_t at = 0;
    while (at + kLineHead <= program.size()) {
        std::size_t length = program[at + 2] | (std::size_t{program[at + 3]} << 8);
        std::size_t body = at + kLineHead;
        if (length > program.size() - body) length = program.size() - body;
        ScanLine(program.subspan(body, length), found);
        at = body + length;
    }
    return found;
}

std::vector<std::uint16_t> UsrCallAddressesOfList(const TSpectrumFile& file) {
    std::vector<std::uint16_t> found;
    // Only program headers, program line headers and program sections are read. Rows whose BASIC
    // content fails to read are skipped. Addresses are merged across rows with no duplicates.
    for (int row = 0; row < file.Count(); ++row) {
        TBlockTypeId type = file.GetBlockType(row);
        if (!ProgramHeaderTypes().Contains(type) && !ProgramLineHeaderTypes().Contains(type) &&
            type != btProgramSection)
            continue;
        TBasicContent content = BasicContentOfRow(file, row);
        if (!content.ok) continue;
        for (std::uint16_t address : UsrCallAddresses(content.program))
            if (std::find(found.begin(), found.end(), address) == found.end())
                found.push_back(address);
    }
    return found;
}
