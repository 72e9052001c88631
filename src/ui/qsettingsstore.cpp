// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsettingsstore.h"

#include <QStringList>

namespace {

// Converts using the view's explicit length, so a key or value need not be null-terminated.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The organisation and application names together pick the native per-user location, so the other
// constructor, with another application name, reads and writes a separate set of values.
TQSettingsStore::TQSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("LoomWorks"),
                QStringLiteral("Tapeloom")) {}

TQSettingsStore::TQSettingsStore(const QString& application)
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("LoomWorks"),
                application) {}

std::optional<std::string> TQSettingsStore::Read(std::string_view key) const {
    QString name = ToQString(key);
    // A missing key gives nullopt rather than an empty string, so callers can tell an unset key
    // from one set to "".
    if (!settings_.contains(name)) return std::nullopt;
    QVariant value = settings_.value(name);
    QString text;
    // An unquoted comma in a hand-edited INI file turns the value into a list.
    if (value.typeId() == QMetaType::QStringList)
        text = value.toStringList().join(QLatin1Char(','));
    else if (value.canConvert<QString>())
        text = value.toString();
    else
        return std::nullopt;
    // toStdString gives UTF-8, the same encoding Write stores.
    return text.toStdString();
}

// Every value is stored as a string, whatever it holds.
void TQSettingsStore::Write(std::string_view key, std::string_view value) {
    settings_.setValue(ToQString(key), ToQString(value));
}

void TQSettingsStore::Remove(std::string_view key) {
    settings_.remove(ToQString(key));
}

void TQSettingsStore::Flush() {
    settings_.sync();
}

QString TQSettingsStore::Location() const {
    return settings_.fileName();
}
