// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stand-in playing a sibling program hosted in the editing dialog: a
// program folder where it is known under the text editor's file name with a
// version beside it, its log, and the environment it reads.

#include "model/spectrumfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <map>
#include <optional>

#include <signal.h>

inline bool WaitUntilDone(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Environment values for as long as the object lives.
class TScopedEnvironment {
  public:
    void Set(const char* name, const QByteArray& value) {
        if (!saved_.count(name))
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value);
    }
    ~TScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

class THostedStandIn {
  public:
    // fileName: the name the stand-in is known by; version: beside it (none when empty).
    explicit THostedStandIn(const QString& fileName = QStringLiteral("quillpad"),
                            const QByteArray& version = "2.1") {
        path_ = folder_.path() + QLatin1Char('/') + fileName;
        QFile::link(QStringLiteral(TAPELOOM_STANDIN), path_);
        if (!version.isEmpty()) {
            QFile file(path_ + QStringLiteral(".version"));
            if (file.open(QIODevice::WriteOnly)) file.write(version + "\n");
        }
        log_ = folder_.path() + QStringLiteral("/standin.log");
        environment.Set("TAPELOOM_STANDIN_PROGRAM", "4");
        environment.Set("TAPELOOM_STANDIN_LOG", QFile::encodeName(log_));
    }
    const QString& Path() const { return path_; }
    const QString& LogPath() const { return log_; }
    QString Folder() const { return folder_.path(); }
    QStringList Lines() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool Logged(const QString& prefix) const {
        for (const QString& line : Lines())
            if (line.startsWith(prefix)) return true;
        return false;
    }
    bool WaitLogged(const QString& prefix) const {
        return WaitUntilDone([&] { return Logged(prefix); });
    }
    QString LoggedValue(const QString& prefix) const {
        for (const QString& line : Lines())
            if (line.startsWith(prefix)) return line.mid(prefix.size());
        return {};
    }

    TScopedEnvironment environment;

  private:
    QTemporaryDir folder_;
    QString path_;
    QString log_;
};
