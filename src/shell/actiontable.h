// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's actions: name, caption, shortcut, hint and the undo code
// recorded before the action runs (-1: none).

#include <string>
#include <string_view>
#include <vector>

struct TActionDefinition {
    const char* name;
    const char* caption;
    // "Ctrl+N" style, empty for none; several keys have "; " between them,
    // the first being the one menus show.
    const char* shortcut;
    const char* hint;
    int undoCode;
};

const std::vector<TActionDefinition>& MainActions();
// nullptr for an unknown name.
const TActionDefinition* FindMainAction(std::string_view name);
// The keys of an action's shortcut text, in its order.
std::vector<std::string> ShortcutKeys(const TActionDefinition& action);

// Keys of the main window beside those of its actions: View > Preview (the
// preview dock's own action) and help on the window in front.
inline constexpr const char* kPreviewShortcut = "F3";
inline constexpr const char* kHelpShortcut = "F1";
