// SPDX-License-Identifier: GPL-3.0-or-later
// The variables area of a BASIC program.

#include "basicvariables.h"

#include "basescapes.h"
#include "basickeywords.h"
#include "basicnumbers.h"
#include "model/textnumbers.h"

namespace {

constexpr std::size_t kNumberSize = 5;
// The largest value of the two-byte length and dimension words.
constexpr std::size_t kMaxRecordLength = 65535;

// A quote inside is doubled; every other byte goes through EscapedCharacter.
std::string Quoted(std::span<const std::uint8_t> characters) {
    std::string text = "\"";
    for (std::uint8_t c : characters)
        text += c == '"' ? std::string("\"\"") : EscapedCharacter(c);
    return text + "\"";
}

// Walks records from the start, one line each, until a record does not fit or has an unknown kind;
// used becomes the bytes of the records listed, and exact is cleared whenever a listed value would
// not build back to the same bytes.
class TVariableLister {
  public:
    TVariableLister(std::span<const std::uint8_t> bytes, bool exactNumbers)
        : bytes_(bytes), exactNumbers_(exactNumbers) {}

    TVariablesListing List() {
        while (pos_ < bytes_.size() && Record()) {
        }
        listing_.used = pos_;
        return std::move(listing_);
    }

  private:
    std::size_t Rest() const { return bytes_.size() - pos_; }
    // Reads a little-endian word; callers check first that both bytes are in range.
    int Word(std::size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }

    std::string Number(std::size_t at) {
        std::span<const std::uint8_t> value = bytes_.subspan(at, kNumberSize);
        std::optional<std::string> exact = ExactSpectrumNumberText(value);
        // exact is cleared even when display text was asked for, so the caller learns whether the
        // exact form would have worked.
        if (!exact) listing_.exact = false;
        if (exactNumbers_ && exact) return *exact;
        return FormatSpectrumNumber(value);
    }

    // Lists the record at pos_; false when it ends the area.
    bool Record() {
        std::uint8_t kind = bytes_[pos_];
        // The top three bits give the kind and the low five the letter 1 to 26; anything below
        // 0x40 or a letter outside that range ends the area. Example: 0x61 is a number "a", 0xC2 a
        // character array "b$".
        int letter = kind & 0x1F;
        if (kind < 0x40 || letter == 0 || letter > 26) return false;
        std::string name(1, static_cast<char>('a' + letter - 1));
        switch (kind >> 5) {
        case 2:
            return String(name);
        case 3:
            if (Rest() < 1 + kNumberSize) return false;
            Add("Var " + name + ": Num = " + Number(pos_ + 1), 1 + kNumberSize);
            return true;
        case 4:
            return Array(name, true);
        case 5:
            return LongName(name);
        case 6:
            return Array(name, false);
        // Only kind 7 reaches here, since kinds 0 and 1 were refused above.
        default:
            return ForLoop(name);
        }
    }

    bool String(const std::string& name) {
        if (Rest() < 3) return false;
        // A string record is the kind byte, a length word and the text.
        std::size_t length = static_cast<std::size_t>(Word(pos_ + 1));
        // Rest() is at least 3 here, so the subtraction cannot wrap.
        if (Rest() - 3 < length) return false;
        Add("Var " + name + "$: Str = " + Quoted(bytes_.subspan(pos_ + 3, length)), 3 + length);
        return true;
    }

    bool Array(const std::string& name, bool numbers) {
        if (Rest() < 4) return false;
        // stored counts the dimension-count byte, the dimension words and the data, but not the
        // kind byte or the length word itself.
        std::size_t stored = static_cast<std::size_t>(Word(pos_ + 1));
        std::size_t dimensions = bytes_[pos_ + 3];
        // head covers the kind byte, length word, count byte and one word per dimension. Example:
        // DIM a(2,3) gives head 8, count 6, 30 data bytes and stored 1 + 4 + 30 = 35.
        std::size_t head = 4 + 2 * dimensions;
        if (Rest() < head) return false;
        // The product can far exceed memory: stop as soon as it exceeds what is left.
        std::size_t available = Rest() - head;
        // No dimensions gives zero elements, listed as an empty element list.
        std::uint64_t count = dimensions ? 1 : 0;
        std::string dimensionText;
        for (std::size_t d = 0; d < dimensions; ++d) {
            int size = Word(pos_ + 4 + 2 * d);
            count *= static_cast<std::uint64_t>(size);
            // Checking after each factor stops the listing as soon as the declared product is more
            // than is left.
            if (count > available) return false;
            dimensionText += (d ? "," : "") + std::to_string(size);
        }
        std::size_t elementSize = numbers ? kNumberSize : 1;
        if (count * elementSize > available) return false;
        std::size_t dataLength = static_cast<std::size_t>(count) * elementSize;
        // A length word that disagrees, or an array with no elements, still lists, but is marked
        // not exact because building it back gives other bytes or none.
        if (stored != 1 + 2 * dimensions + dataLength || count == 0) listing_.exact = false;
        std::string line = "Var " + name;
        if (numbers) {
            line += ": NumArray(" + dimensionText + ") = ";
            for (std::size_t e = 0; e < count; ++e)
                line += (e ? "," : "") + Number(pos_ + head + e * kNumberSize);
        } else {
            line += "$: StrArray(" + dimensionText +
                    ") = " + Quoted(bytes_.subspan(pos_ + head, dataLength));
        }
        Add(std::move(line), head + dataLength);
        return true;
    }

    bool LongName(std::string name) {
        std::size_t j = pos_ + 1;
        while (true) {
            if (j >= bytes_.size()) return false;
            // Each name character keeps its low 7 bits; bit 7 set marks the last one.
            auto c = static_cast<std::uint8_t>(bytes_[j] & 0x7F);
            // A byte that is neither letter nor digit, or a name running to the end, ends the area
            // here.
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
            // Names are stored in lower case; another case would not come back.
            if (c >= 'A' && c <= 'Z') listing_.exact = false;
            name += static_cast<char>(c);
            if (bytes_[j++] & 0x80) break;
        }
        if (bytes_.size() - j < kNumberSize) return false;
        // Example: bytes 0xA1, 'b', '1' | 0x80 and five number bytes list as "Var ab1" and use 8
        // bytes.
        Add("Var " + name + ": Num = " + Number(j), j + kNumberSize - pos_);
        return true;
    }

    bool ForLoop(const std::string& name) {
        // Kind byte, three five-byte numbers, a word and a byte: 19 bytes.
        constexpr std::size_t kLength = 1 + 3 * kNumberSize + 3;
        if (Rest() < kLength) return false;
        std::size_t at = pos_ + 1;
        std::string line = "Var " + name + ": NumFOR = " + Number(at) + ", " +
                           Number(at + kNumberSize) + ", " + Number(at + 2 * kNumberSize) + ", " +
                           std::to_string(Word(at + 3 * kNumberSize)) + ", " +
                           std::to_string(bytes_[at + 3 * kNumberSize + 2]);
        Add(std::move(line), kLength);
        return true;
    }

    // Every record passes through here, so pos_ always stays at the start of the next record.
    void Add(std::string line, std::size_t length) {
        listing_.lines.push_back(std::move(line));
        pos_ += length;
    }

    std::span<const std::uint8_t> bytes_;
    bool exactNumbers_;
    std::size_t pos_ = 0;
    TVariablesListing listing_;
};

// The letter code 1..26 of a name's first character, or 0.
int LetterCode(std::string_view name) {
    // OR-ing 0x20 lowercases a letter and 'a' is 97, so 'A' and 'a' both give 1 and 'z' gives 26.
    if (name.empty() || !IsAsciiLetter(static_cast<std::uint8_t>(name[0]))) return 0;
    return (name[0] | 0x20) - 96;
}

bool IsLetterName(std::string_view name) {
    return name.size() == 1 && LetterCode(name) != 0;
}

bool IsStringName(std::string_view name) {
    return name.size() == 2 && LetterCode(name) != 0 && name[1] == '$';
}

void AddWord(TVariableBytes& bytes, std::size_t value) {
    // Only the low 16 bits are written, low byte first; callers keep values within 65535.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Kind byte, total length, dimensions: the head of an array record.
TVariableBytes ArrayHead(int kind, std::string_view name, const std::vector<int>& dimensions,
                         std::size_t dataLength) {
    TVariableBytes bytes;
    // Any failure gives an empty head, which the builders pass on as an empty result.
    if (dimensions.empty()) return bytes;
    std::uint64_t product = 1;
    for (int size : dimensions) {
        product *= static_cast<std::uint64_t>(size);
        // Stopping as soon as the product passes 65535 keeps the multiplication small whatever the
        // dimension count.
        if (product > kMaxRecordLength) return bytes;
    }
    // total is the length word: the dimension-count byte, the dimension words and the data.
    // Example: numbers "a" with dimensions 2,3 and 30 data bytes give total 35 and head 0x81, 35,
    // 0, 2, 2, 0, 3, 0.
    std::size_t total = dataLength + 2 * dimensions.size() + 1;
    if (total > kMaxRecordLength) return bytes;
    std::size_t elementSize = kind == 0x80 ? kNumberSize : 1;
    // The data must hold exactly one element per position: five bytes each for numbers, one per
    // character otherwise.
    if (product * elementSize != dataLength) return bytes;
    bytes.push_back(static_cast<std::uint8_t>(kind + LetterCode(name)));
    AddWord(bytes, total);
    bytes.push_back(static_cast<std::uint8_t>(dimensions.size()));
    for (int size : dimensions)
        AddWord(bytes, static_cast<std::size_t>(size));
    return bytes;
}

// A small-integer five-byte number from 0 to max, or -1.
int SmallWhole(std::span<const std::uint8_t> value, int max) {
    TDecodedNumber decoded = DecodeSpectrumNumber(value);
    // Only the small-integer form with sign byte 0 passes, so negative values and floating forms
    // are refused.
    if (decoded.form != snfInteger || value[1] != 0 || decoded.value > max) return -1;
    return static_cast<int>(decoded.value);
}

} // namespace

TVariablesListing ListBasicVariableLines(std::span<const std::uint8_t> bytes, bool exactNumbers) {
    return TVariableLister(bytes, exactNumbers).List();
}

// The dialect argument is not used.
std::vector<std::string> ListBasicVariables(std::span<const std::uint8_t> bytes, int) {
    return ListBasicVariableLines(bytes).lines;
}

// Comma-separated decimal sizes, each 1 to 65535 and at most 255 of them; any bad part empties the
// whole result, which ArrayHead then refuses. Example: "2,3" gives {2, 3}, "2,0" gives nothing.
std::vector<int> ParseDimensions(std::string_view text) {
    std::vector<int> dimensions;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::optional<std::int64_t> value = ParseDecimal(part);
        if (!value || *value < 1 || *value > 65535 || dimensions.size() == 255) return {};
        dimensions.push_back(static_cast<int>(*value));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return dimensions;
}

TVariableBytes BuildStringVariable(std::string_view name, std::string_view text) {
    // Example: "b$" with "hi" gives 0x42, 2, 0, 'h', 'i'.
    if (!IsStringName(name) || text.size() > kMaxRecordLength) return {};
    TVariableBytes bytes{static_cast<std::uint8_t>(0x40 + LetterCode(name))};
    AddWord(bytes, text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TVariableBytes BuildCharArrayVariable(std::string_view name, std::string_view dimensions,
                                      std::string_view characters) {
    // The characters must be non-empty; ArrayHead checks their count against the product of the
    // dimensions.
    if (!IsStringName(name) || characters.empty()) return {};
    TVariableBytes bytes = ArrayHead(0xC0, name, ParseDimensions(dimensions), characters.size());
    if (!bytes.empty()) bytes.insert(bytes.end(), characters.begin(), characters.end());
    return bytes;
}

TVariableBytes BuildNumberArrayVariable(std::string_view name, std::string_view dimensions,
                                        std::size_t elementCount,
                                        std::span<const std::uint8_t> elements) {
    // elementCount must agree with the number of five-byte elements given.
    if (!IsLetterName(name) || elementCount == 0 || elements.size() != elementCount * kNumberSize)
        return {};
    TVariableBytes bytes = ArrayHead(0x80, name, ParseDimensions(dimensions), elements.size());
    if (!bytes.empty()) bytes.insert(bytes.end(), elements.begin(), elements.end());
    return bytes;
}

TVariableBytes BuildNumberVariable(std::string_view name, std::span<const std::uint8_t> value) {
    // The record is the kind byte 0x60 plus the letter code, then the five bytes.
    if (!IsLetterName(name) || value.size() != kNumberSize) return {};
    TVariableBytes bytes{static_cast<std::uint8_t>(0x60 + LetterCode(name))};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

TVariableBytes BuildLongNameNumberVariable(std::string_view name,
                                           std::span<const std::uint8_t> value) {
    // Only the first character's letter code goes into the kind byte; the rest of the name follows
    // it.
    if (LetterCode(name) == 0 || value.size() != kNumberSize) return {};
    // The Spectrum ignores spaces in names and keeps them in lower case.
    std::string rest;
    for (char c : name.substr(1)) {
        auto code = static_cast<std::uint8_t>(c);
        if (c == ' ') continue;
        if (!IsAsciiLetter(code) && !IsAsciiDigit(code)) return {};
        rest += IsAsciiLetter(code) ? static_cast<char>(c | 0x20) : c;
    }
    // A name with nothing after its first letter, spaces aside, is refused here; a one-letter name
    // has the shorter form BuildNumberVariable builds.
    if (rest.empty()) return {};
    TVariableBytes bytes{static_cast<std::uint8_t>(0xA0 + LetterCode(name))};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    // Bit 7 on the last name byte marks where the name ends, as the lister reads it.
    bytes.back() |= 0x80;
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

TVariableBytes BuildForVariable(std::string_view name, std::span<const std::uint8_t> values) {
    // values holds five numbers; the last two must be small integers and are stored as a word and
    // a byte, giving the 19-byte record the lister reads.
    if (!IsLetterName(name) || values.size() != 5 * kNumberSize) return {};
    int line = SmallWhole(values.subspan(3 * kNumberSize, kNumberSize), 65535);
    int statement = SmallWhole(values.subspan(4 * kNumberSize, kNumberSize), 255);
    if (line < 0 || statement < 0) return {};
    TVariableBytes bytes{static_cast<std::uint8_t>(0xE0 + LetterCode(name))};
    bytes.insert(bytes.end(), values.begin(), values.begin() + 3 * kNumberSize);
    AddWord(bytes, static_cast<std::size_t>(line));
    bytes.push_back(static_cast<std::uint8_t>(statement));
    return bytes;
}
