// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Core texts are single-byte (Latin-1); output edges want UTF-8.

#include <string>
#include <string_view>

std::string Latin1ToUtf8(std::string_view text);
// The same appended to out.
void AppendLatin1AsUtf8(std::string& out, std::string_view text);
