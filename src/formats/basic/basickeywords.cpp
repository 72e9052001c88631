// SPDX-License-Identifier: GPL-3.0-or-later
// Spectrum BASIC keyword tables and the keyword spelling variants.

#include "basickeywords.h"

#include <algorithm>
#include <array>

namespace {

// kKeywords is indexed by code minus 163; 163 and 164 belong only to the 128K dialects, so 48K
// listings start at 165.
constexpr int kFirst128Code = 163;
constexpr int kFirst48Code = 165;

// Token texts of codes 163..255.
constexpr std::array<std::string_view, 93> kKeywords = {
    "SPECTRUM ", "PLAY ",   "RND",      "INKEY$",  "PI",      "FN ",       "POINT ",     "SCREEN$ ",
    "ATTR ",     "AT ",     "TAB ",     "VAL$ ",   "CODE ",   "VAL ",      "LEN ",       "SIN ",
    "COS ",      "TAN ",    "ASN ",     "ACS ",    "ATN ",    "LN ",       "EXP ",       "INT ",
    "SQR ",      "SGN ",    "ABS ",     "PEEK ",   "IN ",     "USR ",      "STR$ ",      "CHR$ ",
    "NOT ",      "BIN ",    "OR ",      "AND ",    "<=",      ">=",        "<>",         "LINE ",
    "THEN ",     "TO ",     "STEP ",    "DEF FN ", "CAT ",    "FORMAT ",   "MOVE ",      "ERASE ",
    "OPEN #",    "CLOSE #", "MERGE ",   "VERIFY ", "BEEP ",   "CIRCLE ",   "INK ",       "PAPER ",
    "FLASH ",    "BRIGHT ", "INVERSE ", "OVER ",   "OUT ",    "LPRINT ",   "LLIST ",     "STOP ",
    "READ ",     "DATA ",   "RESTORE ", "NEW ",    "BORDER ", "CONTINUE ", "DIM ",       "REM ",
    "FOR ",      "GO TO ",  "GO SUB ",  "INPUT ",  "LOAD ",   "LIST ",     "LET ",       "PAUSE ",
    "NEXT ",     "POKE ",   "PRINT ",   "PLOT ",   "RUN ",    "SAVE ",     "RANDOMIZE ", "IF ",
    "CLS ",      "DRAW ",   "CLEAR ",   "RETURN ", "COPY ",
};

// Indexed by code minus 128; each name is exactly two characters, which BlockGraphicCode relies
// on.
constexpr std::array<std::string_view, 16> kBlockGraphics = {
    "  ", " '", "' ", "''", " .", " :", "'.", "':", ". ", ".'", ": ", ":'", "..", ".:", ":.", "::",
};

// The extension's keywords, codes 128..164 in order.
constexpr std::array<std::string_view, 37> kExtensionKeywords = {
    "KEYWORDS ", "DEF PROC ", "PROC ",   "END PROC ", "RENUM ", "WINDOW ",   "AUTO ",    "DELETE ",
    "REF ",      "JOIN ",     "EDIT ",   "KEYIN ",    "LOCAL ", "DEFAULT ",  "DEF KEY ", "CSIZE ",
    "ALTER ",    "BLANK ",    "CLOCK ",  "DO ",       "ELSE ",  "FILL ",     "GET ",     "BLANK ",
    "EXIT IF ",  "WHILE ",    "UNTIL ",  "LOOP ",     "SORT ",  "ON ERROR ", "ON ",      "DPOKE ",
    "POP ",      "ROLL ",     "SCROLL ", "TRACE ",    "USING ",
};

// The code is a letter. KeywordReplacement turns an upper-case letter into FN letter "$" and a
// lower-case one into FN letter "(".
struct TFunctionName {
    std::string_view text;
    char code;
};

// BuildVariants inserts a space before the "(", so both "DEC(" and "DEC (" match.
constexpr std::array<TFunctionName, 17> kNumericFunctions = {{
    {"AND(", 'a'},
    {"COSE(", 'c'},
    {"DEC(", 'd'},
    {"EOF(", 'e'},
    {"FILLED(", 'f'},
    {"INSTRING(", 'i'},
    {"LENGTH(", 'l'},
    {"MEM(", 'm'},
    {"NUMBER(", 'n'},
    {"OR(", 'o'},
    {"DPEEK(", 'p'},
    {"RNDM(", 'r'},
    {"SINE(", 's'},
    {"ITEM(", 't'},
    {"INARRAY(", 'u'},
    {"MOD(", 'v'},
    {"XOR(", 'x'},
}};

constexpr std::array<TFunctionName, 9> kStringFunctions48 = {{
    {"BIN$", 'B'},
    {"CHAR$", 'C'},
    {"HEX$", 'H'},
    {"SCRN$", 'K'},
    {"MEMORY$", 'M'},
    {"STRING$", 'S'},
    {"TIME$", 'T'},
    {"USING$", 'U'},
    {"SHIFT$", 'Z'},
}};

// The 128K extended set holds all of the 48K set's names plus three more letters.
constexpr std::array<TFunctionName, 12> kStringFunctions128 = {{
    {"BIN$", 'B'},
    {"CHAR$", 'C'},
    {"FP$", 'F'},
    {"HEX$", 'H'},
    {"SCRN$", 'K'},
    {"MEMORY$", 'M'},
    {"STRING$", 'S'},
    {"TIME$", 'T'},
    {"USING$", 'U'},
    {"MDP$", 'X'},
    {"CAT$", 'Y'},
    {"SHIFT$", 'Z'},
}};

// Only a..z are folded; token bytes and other codes of 128 and above are returned unchanged.
std::uint8_t UpperAscii(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// Every joining of the text's space-separated words, each gap empty or one space.
void AddVariants(std::vector<TKeywordVariant>& list, int mark, int code, std::string_view text) {
    // The text is split at every space, so a trailing space yields an empty last word and becomes
    // optional. "GO TO " splits into "GO", "TO" and "", giving 2 gaps and 4 variants: "GOTO", "GO
    // TO", "GOTO " and "GO TO ". A text with n spaces gives 2^n variants; one without spaces gives
    // itself.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        std::size_t space = text.find(' ', start);
        if (space == std::string_view::npos) {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    std::size_t gaps = words.size() - 1;
    for (std::size_t mask = 0; mask < (std::size_t{1} << gaps); ++mask) {
        std::string joined(words[0]);
        for (std::size_t g = 0; g < gaps; ++g) {
            if (mask & (std::size_t{1} << g)) joined += ' ';
            joined += words[g + 1];
        }
        list.push_back({mark, code, std::move(joined)});
    }
}

std::vector<TKeywordVariant> BuildVariants() {
    std::vector<TKeywordVariant> list;
    // Mark 1 covers codes 165..255, shared by all dialects. Mark 2 covers 163 and 164, and mark 3
    // covers the extension keywords as codes 128..164.
    for (int code = kFirst48Code; code <= 255; ++code)
        AddVariants(list, 1, code, kKeywords[static_cast<std::size_t>(code - kFirst128Code)]);
    for (int code = kFirst128Code; code < kFirst48Code; ++code)
        AddVariants(list, 2, code, kKeywords[static_cast<std::size_t>(code - kFirst128Code)]);
    for (std::size_t i = 0; i < kExtensionKeywords.size(); ++i)
        AddVariants(list, 3, static_cast<int>(128 + i), kExtensionKeywords[i]);
    AddVariants(list, 3, 157,
                "\x9E"
                "ERROR ");
    for (const TFunctionName& function : kNumericFunctions) {
        std::string text(function.text);
        text.insert(text.size() - 1, " ");
        AddVariants(list, 3, function.code, text);
        // The numeric functions are listed under both extension marks, so both extended dialects
        // accept them. The string function sets differ: the 48K set gets mark 3 and the 128K set
        // mark 4.
        AddVariants(list, 4, function.code, text);
    }
    for (const TFunctionName& function : kStringFunctions48)
        AddVariants(list, 3, function.code, std::string(function.text) + " ");
    for (const TFunctionName& function : kStringFunctions128)
        AddVariants(list, 4, function.code, std::string(function.text) + " ");
    // MatchKeywordVariant takes the first eligible match, so longer spellings must come first. "GO
    // TO " is then tried before "GO TO" and "GOTO". The stable sort keeps equal texts in insertion
    // order: the repeated "BLANK " matches code 145 before 151, and a mark-3 entry precedes its
    // mark-4 twin.
    std::stable_sort(list.begin(), list.end(),
                     [](const TKeywordVariant& a, const TKeywordVariant& b) {
                         if (a.text.size() != b.text.size()) return a.text.size() > b.text.size();
                         return a.text > b.text;
                     });
    return list;
}

// Variant indices by their first character, in list order, so a match only
// looks at the variants that can start there.
struct TVariantIndex {
    // Each byFirst list keeps ascending list indices, so the order of a search over one first
    // character equals the global order.
    std::vector<TKeywordVariant> variants = BuildVariants();
    std::array<std::vector<std::size_t>, 256> byFirst;
    TVariantIndex() {
        for (std::size_t i = 0; i < variants.size(); ++i)
            byFirst[static_cast<std::uint8_t>(variants[i].text.front())].push_back(i);
    }
};

// Built once on first use; function-local static initialization is thread-safe in C++11 and later.
const TVariantIndex& VariantIndex() {
    static const TVariantIndex index;
    return index;
}

// Mark 1 is open to every dialect, mark 2 to both 128K dialects, mark 3 to both extended dialects,
// and mark 4 to the 128K extended dialect only. Unknown marks are never eligible.
bool EligibleMark(int mark, int dialect) {
    switch (mark) {
    case 1:
        return true;
    case 2:
        return dialect == bdBasic128 || dialect == bdBasic128Extended;
    case 3:
        return dialect == bdBasic48Extended || dialect == bdBasic128Extended;
    case 4:
        return dialect == bdBasic128Extended;
    default:
        return false;
    }
}

bool Is128(int dialect) {
    return dialect == bdBasic128 || dialect == bdBasic128Extended;
}

} // namespace

std::string_view KeywordTable(int code, int dialect) {
    // In the 48K dialects codes 163 and 164 fall below the first code and yield an empty view.
    if (code < FirstKeywordCode(dialect) || code > 255) return {};
    return kKeywords[static_cast<std::size_t>(code - kFirst128Code)];
}

int FirstKeywordCode(int dialect) {
    return Is128(dialect) ? kFirst128Code : kFirst48Code;
}

bool IsKeywordCode(int code, int dialect) {
    return code >= FirstKeywordCode(dialect) && code <= 255;
}

bool HasLeadingSpace(int code, int dialect) {
    // By table position these are "OR ", "AND ", "LINE " and every keyword from "THEN " to "COPY
    // ", plus the two 128K-only words in the 128K dialects.
    if (code == 197 || code == 198 || code == 202) return true;
    if (code >= 203 && code <= 255) return true;
    return Is128(dialect) && (code == 163 || code == 164);
}

std::string_view BlockGraphicName(int code) {
    if (code < 128 || code > 143) return {};
    return kBlockGraphics[static_cast<std::size_t>(code - 128)];
}

int BlockGraphicCode(char first, char second) {
    for (std::size_t i = 0; i < kBlockGraphics.size(); ++i)
        if (kBlockGraphics[i][0] == first && kBlockGraphics[i][1] == second)
            return static_cast<int>(128 + i);
    return -1;
}

const std::vector<TKeywordVariant>& KeywordVariants() {
    return VariantIndex().variants;
}

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

const TKeywordVariant* MatchKeywordVariant(std::string_view text, std::size_t at, int dialect) {
    if (at >= text.size()) return nullptr;
    const TVariantIndex& index = VariantIndex();
    // Only variants whose first byte equals the upper-cased text byte are scanned; variant texts
    // are stored upper case.
    for (std::size_t i : index.byFirst[UpperAscii(static_cast<std::uint8_t>(text[at]))]) {
        const TKeywordVariant& variant = index.variants[i];
        if (dialect != 0 && !EligibleMark(variant.mark, dialect)) continue;
        std::size_t length = variant.text.size();
        // This skips variants longer than the remaining text, so the byte loop below never reads
        // past the end.
        if (text.size() - at < length) continue;
        bool equal = true;
        for (std::size_t k = 0; k < length && equal; ++k)
            equal = UpperAscii(static_cast<std::uint8_t>(text[at + k])) ==
                    static_cast<std::uint8_t>(variant.text[k]);
        if (!equal) continue;
        std::size_t end = at + length;
        // A variant ending in a letter must not be followed by one. In "TOTAL" the variant "TO" is
        // rejected and the search goes on, while "goto10" matches "GOTO" because '1' follows. A
        // variant ending in a space or symbol is complete wherever it matches.
        bool complete = end == text.size() ||
                        !IsAsciiLetter(static_cast<std::uint8_t>(variant.text.back())) ||
                        !IsAsciiLetter(static_cast<std::uint8_t>(text[end]));
        if (complete) return &variant;
    }
    return nullptr;
}

std::string KeywordReplacement(const TKeywordVariant& variant) {
    constexpr char kFn = static_cast<char>(168);
    // Token codes are 128 and above, so only extension function letters reach these branches. 'd'
    // becomes the bytes 168, 'd', '('; a token becomes its single byte.
    if (variant.code >= 'A' && variant.code <= 'Z')
        return std::string{kFn, static_cast<char>(variant.code), '$'};
    if (variant.code >= 'a' && variant.code <= 'z')
        return std::string{kFn, static_cast<char>(variant.code), '('};
    return std::string(1, static_cast<char>(variant.code));
}
