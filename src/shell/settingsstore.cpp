// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsstore.h"

// values_ compares with std::less<>, so find looks the string_view up directly, with no
// std::string key built.
std::optional<std::string> TMemorySettingsStore::Read(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void TMemorySettingsStore::Write(std::string_view key, std::string_view value) {
    // insert_or_assign replaces any existing text, so only the last write of a key stays.
    values_.insert_or_assign(std::string(key), std::string(value));
}

void TMemorySettingsStore::Remove(std::string_view key) {
    auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}
