// SPDX-License-Identifier: GPL-3.0-or-later
#include "actiontable.h"

// The table is built once, on the first call, from the included list. The returned reference then
// stays valid for the rest of the run.
const std::vector<TActionDefinition>& MainActions() {
    static const std::vector<TActionDefinition> actions = {
#include "actiontable.inc"
    };
    return actions;
}

// A linear search; if two actions share a name, the first one in the table is found.
const TActionDefinition* FindMainAction(std::string_view name) {
    for (const TActionDefinition& action : MainActions())
        if (name == action.name) return &action;
    return nullptr;
}

// For example, "Ctrl+N; Insert" gives {"Ctrl+N", "Insert"}. An empty shortcut gives no keys, and a
// trailing "; " adds no empty key.
std::vector<std::string> ShortcutKeys(const TActionDefinition& action) {
    constexpr std::string_view kSeparator = "; ";
    std::vector<std::string> keys;
    std::string_view text = action.shortcut;
    while (!text.empty()) {
        std::size_t end = text.find(kSeparator);
        keys.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kSeparator.size());
    }
    return keys;
}
