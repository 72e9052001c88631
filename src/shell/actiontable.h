#pragma once
// The main window's actions: name, caption, shortcut, hint and the undo code
// recorded before the action runs (-1: none).

#include <string_view>
#include <vector>

struct TActionDefinition {
    const char* name;
    const char* caption;
    const char* shortcut; // "Ctrl+N" style, empty for none
    const char* hint;
    int undoCode;
};

const std::vector<TActionDefinition>& MainActions();
// nullptr for an unknown name.
const TActionDefinition* FindMainAction(std::string_view name);
