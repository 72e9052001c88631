// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pieces of BAS text that the compiler and the "Var" line reader
// both read: blanks and the characters of a label.

#include <string_view>

// Spaces and every control code count as blanks around BAS text.
bool IsBasBlank(char c);
// The text without the blanks at either end.
std::string_view TrimBasBlanks(std::string_view text);
// Letters and digits make up a label's name after its "@".
bool IsLabelChar(char c);
