// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backslash escapes of BAS text, shared by the listings that write them
// and the compiler that reads them: "\#065" or "\#0x41" for any byte, "\*"
// for the copyright sign, "\@", "\\" and "\`" for themselves, two-character
// block graphic names ("\:'"), "\a".."\u" for user-defined graphics and
// "\{...}" colour groups ("\{i2p6vi a10,5 t3}").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "\#" and the code in three decimal digits.
std::string ControlCodeEscape(std::uint8_t code);

// A character of a string or REM text as the listings write it: codes below
// 32 and from 165 on as "\#NNN", the escaped characters, block graphics and
// user-defined graphics (144..164) with a backslash, the rest as themselves.
// Callers handle the double quote.
std::string EscapedCharacter(std::uint8_t code);

struct TBasEscape {
    bool ok = true;           // false: a colour group without its "}"
    bool colourGroup = false; // the bytes are control codes and their parameters
    std::string bytes;        // what the escape stands for
    std::size_t length = 0;   // characters taken, the backslash included
};

// The escape starting at the backslash text[at]. A backslash at the end of
// the text stands for itself.
TBasEscape ReadBasEscape(std::string_view text, std::size_t at);
