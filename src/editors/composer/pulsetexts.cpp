// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composer/pulsetexts.h"

#include "formats/tape/tzxtables.h"
#include "model/textnumbers.h"

namespace {

// Upper bound for pulse lengths and repeat counts; it is the largest value a std::uint16_t holds,
// so the casts to std::uint16_t in ParsePulseSequence cannot truncate.
constexpr std::int64_t kMaxPulse = 65535;
// The most pulses one sequence may expand to; more cannot be one TZX block.
constexpr std::size_t kMaxSequencePulses = 1 << 20;

// Splits at any one of the separator characters, then trims each part and drops the empty ones.
// The loop runs while start <= size so that the part after the last separator is kept, and start =
// size + 1 ends it. Runs such as CR LF therefore give no empty parts, and an empty text gives an
// empty vector.
std::vector<std::string_view> SplitAny(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = TrimBlanks(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Parses a trimmed decimal and accepts it only within low..high inclusive. An unparsable or
// out-of-range text gives nothing, and the callers turn that into a refusal of the whole text.
std::optional<std::int64_t> NumberIn(std::string_view text, std::int64_t low, std::int64_t high) {
    std::optional<std::int64_t> value = ParseDecimal(TrimBlanks(text));
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<std::uint16_t>> ParsePulseSequence(std::string_view text) {
    std::vector<std::uint16_t> pulses;
    // Entries end at commas or line ends. In "2168 *3" the star is at 5, the length text "2168 "
    // trims to 2168 and the repeat text "3" gives three pulses of 2168. Without a star, find
    // returns npos, substr takes the whole entry and the repeat count stays 1.
    for (std::string_view entry : SplitAny(text, ",\r\n")) {
        std::size_t star = entry.find('*');
        // A pulse of length 0 is kept: PZX uses it to flip the level without a pulse.
        auto length = NumberIn(entry.substr(0, star), 0, kMaxPulse);
        std::optional<std::int64_t> repeats = std::int64_t{1};
        if (star != std::string_view::npos)
            repeats = NumberIn(entry.substr(star + 1), 1, kMaxPulse);
        if (!length || !repeats) return std::nullopt;
        // The limit is checked before inserting, so the vector never grows past
        // kMaxSequencePulses. Repeats are at most 65535, so the sum cannot overflow.
        if (pulses.size() + static_cast<std::size_t>(*repeats) > kMaxSequencePulses)
            return std::nullopt;
        pulses.insert(pulses.end(), static_cast<std::size_t>(*repeats),
                      static_cast<std::uint16_t>(*length));
    }
    // An empty or all-separator text gives an empty vector, not nothing; callers check for that
    // case themselves.
    return pulses;
}

std::optional<std::vector<int>> ParsePulseList(std::string_view text) {
    std::vector<int> pulses;
    for (std::string_view entry : SplitAny(text, ",")) {
        auto length = NumberIn(entry, 0, kMaxPulse);
        if (!length) return std::nullopt;
        pulses.push_back(static_cast<int>(*length));
    }
    return pulses;
}

// Joins with ", ", so its output parses back through ParsePulseList unchanged; an empty list gives
// an empty text.
std::string PulseListTextOf(const std::vector<int>& pulses) {
    std::string text;
    for (int pulse : pulses) {
        if (!text.empty()) text += ", ";
        text += DecimalText(pulse);
    }
    return text;
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    // Copies each view into an owned string, because the views point into the caller's text.
    for (std::string_view line : SplitAny(text, "\r\n"))
        lines.emplace_back(line);
    return lines;
}

std::optional<std::vector<TSymbolLine>> ParseSymbolLines(std::string_view text) {
    std::vector<TSymbolLine> symbols;
    for (const std::string& line : TextLines(text)) {
        std::size_t polarity = line.find("Pol.:");
        std::size_t pulses = line.find("Pulses:");
        // Both markers are required and "Pulses:" must follow "Pol.:". The "#n:" prefix is never
        // read, so a symbol's number comes from the position of its line.
        if (polarity == std::string::npos || pulses == std::string::npos || pulses < polarity)
            return std::nullopt;
        // 5 and 7 are the lengths of "Pol.:" and "Pulses:". In "#0: Pol.:Same as current;
        // Pulses:600, 600" the polarity text is "Same as current; ", which the loop below cuts
        // back to "Same as current", and the list is "600, 600".
        std::string_view polarityText =
            std::string_view(line).substr(polarity + 5, pulses - polarity - 5);
        while (!polarityText.empty() && (polarityText.back() == ' ' || polarityText.back() == ';'))
            polarityText.remove_suffix(1);
        std::optional<int> value = TzxPolarityValue(polarityText);
        auto list = ParsePulseList(std::string_view(line).substr(pulses + 7));
        if (!value || !list) return std::nullopt;
        symbols.push_back({*value, *list});
    }
    return symbols;
}

// Writes the form that ParseSymbolLines reads back.
std::string SymbolLineText(int number, const TSymbolLine& symbol) {
    return "#" + DecimalText(number) + ": Pol.:" + TzxPolarityText(symbol.polarity) +
           "; Pulses:" + PulseListTextOf(symbol.pulses);
}
