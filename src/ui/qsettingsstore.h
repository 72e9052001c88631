// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user settings store of the desktop program, kept by QSettings under
// the organisation "LoomWorks" and the application "Tapeloom" (on Linux an INI
// file under $XDG_CONFIG_HOME). Keys and values are UTF-8.

#include "shell/settingsstore.h"

#include <QSettings>

class TQSettingsStore : public SettingsStore {
  public:
    TQSettingsStore();
    // The settings of another application name of the same organisation.
    explicit TQSettingsStore(const QString& application);

    std::optional<std::string> Read(std::string_view key) const override;
    void Write(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;

    // Writes pending changes to disk now rather than when the store goes away.
    void Flush();
    // The file (or registry path) the values live in.
    QString Location() const;

  private:
    mutable QSettings settings_;
};
