// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spectrum BASIC keyword tables: token texts by code, the tokens listed with a
// space in front, the block graphic names, and the list of spelling variants
// the tokenizer matches (48K, 128K and the loader extension's words).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The dialect a caller works in.
enum TBasicDialect : int {
    bdBasic48 = 1,
    bdBasic128 = 2,
    bdBasic48Extended = 3,  // 48K plus the extension's keywords and functions
    bdBasic128Extended = 4, // 128K plus them
};

// Keyword text of a token code (with its trailing space where it has one);
// empty for codes without a keyword in the dialect (163/164 exist in the
// 128K dialects only).
std::string_view KeywordTable(int code, int dialect = bdBasic128);
// The lowest token code of the dialect's listing: 163 for 128K, 165 for 48K.
int FirstKeywordCode(int dialect);
bool IsKeywordCode(int code, int dialect);
// Whether the token gets a space in front when listed (unless one precedes it).
bool HasLeadingSpace(int code, int dialect);

// The two-character name of a block graphic 128..143; empty otherwise.
std::string_view BlockGraphicName(int code);
// The code of a two-character block graphic name, or -1.
int BlockGraphicCode(char first, char second);

struct TKeywordVariant {
    int mark;         // 1 48K, 2 128K, 3 and 4 the extension's words (see EligibleMark)
    int code;         // token byte, or the letter of an extension function
    std::string text; // upper case
};

// Every spelling of every keyword, longest first, then by descending text.
const std::vector<TKeywordVariant>& KeywordVariants();

bool IsAsciiLetter(std::uint8_t c);
bool IsAsciiDigit(std::uint8_t c);

// The first variant eligible in the dialect (dialect 0: any) that matches the
// text at position at, compared without regard to case and complete (not
// followed by a letter when it ends in one); nullptr when none matches.
const TKeywordVariant* MatchKeywordVariant(std::string_view text, std::size_t at, int dialect);

// The bytes a matched variant becomes: the token, or FN + letter + "$" / "(".
std::string KeywordReplacement(const TKeywordVariant& variant);
