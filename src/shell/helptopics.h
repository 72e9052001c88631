// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's help: its pages, and which page belongs to which window.
// Windows are known by their class name, so a window gets its page without
// carrying anything itself; controls may still name a page of their own.

#include <string>
#include <string_view>
#include <vector>

struct THelpPage {
    const char* file;  // page file name in the help folder
    const char* title; // the page's title, as its <title> says
};

inline constexpr const char* kHelpIndexPage = "index.html";

// Every page of the help, the contents page first.
const std::vector<THelpPage>& HelpPages();

// The page of a window class ("Toptionsform"); the contents page for a
// window the table does not know.
std::string HelpPageOfWindowClass(std::string_view className);

// The page that describes a main window action (by its name); empty for an
// action told about on its window's page.
std::string HelpPageOfAction(std::string_view actionName);

// Placeholders a page may hold, filled from the program's own tables so the
// help cannot fall behind them.
inline constexpr std::string_view kHelpFormatsPlaceholder = "<!--FILE-TYPES-->";
inline constexpr std::string_view kHelpShortcutsPlaceholder = "<!--SHORTCUTS-->";

// The page's HTML with its placeholders filled: the file types as a table
// (description, extensions, whether they are written), the actions with a
// shortcut.
std::string FillHelpPlaceholders(std::string html);
