// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points the per-user configuration at a temporary folder for as long as the
// object lives, so tests never read or write the user's real settings.

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class TPrivateConfigHome {
public:
    TPrivateConfigHome() {
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.path()));
        // QSettings remembers its folders from its first use in the process.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    }
    ~TPrivateConfigHome() {
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", oldConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    TPrivateConfigHome(const TPrivateConfigHome&) = delete;
    TPrivateConfigHome& operator=(const TPrivateConfigHome&) = delete;

    bool IsValid() const { return folder_.isValid(); }
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    bool hadConfigHome_ = false;
    QByteArray oldConfigHome_;
};
