// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text placed in XML or HTML made by the program (help pages, the desktop's
// MIME package).

#include <string>
#include <string_view>

// &, <, > and " as their entities.
std::string MarkupEscaped(std::string_view text);
