// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where option values and window placement are kept between runs. The GUI
// stores them per user through Qt; tests keep them in memory. Keys are paths
// separated by "/", e.g. "Settings/UndoRange"; every value is text.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The stored text, or nothing when the key is not there.
    virtual std::optional<std::string> Read(std::string_view key) const = 0;
    virtual void Write(std::string_view key, std::string_view value) = 0;
    // Removing a missing key does nothing.
    virtual void Remove(std::string_view key) = 0;
};

class TMemorySettingsStore : public SettingsStore {
  public:
    std::optional<std::string> Read(std::string_view key) const override;
    void Write(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;

    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

  private:
    std::map<std::string, std::string, std::less<>> values_;
};
