// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtrunservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long xdg-mime may run before the query is given up.
constexpr int kQueryTimeoutMs = 3000;
// At most 1 MiB of a .desktop entry is read; a larger file is read only partly.
constexpr qint64 kMaxDesktopEntrySize = 1 << 20;

// The first folder in QStandardPaths' order that holds the entry wins; empty when none does.
QString DesktopEntryPath(const QString& entryName) {
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QString path = QDir(folder).filePath(entryName);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

} // namespace

QString DefaultApplicationOfMimeType(const QString& mimeType) {
    QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime on PATH, or without a type, there is no default application.
    if (xdgMime.isEmpty() || mimeType.isEmpty()) return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A query that hangs is killed and waited for, so no process is left behind, and counts as no
    // answer.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    QString entryName = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // The answer must be a bare entry name; one with a slash is refused, so the lookup stays
    // inside the application folders.
    if (entryName.isEmpty() || entryName.contains(QLatin1Char('/'))) return {};
    QFile entry(DesktopEntryPath(entryName));
    // An empty path means no application folder holds the entry.
    if (entry.fileName().isEmpty() || !entry.open(QIODevice::ReadOnly)) return {};
    QByteArray text = entry.read(kMaxDesktopEntrySize);
    std::string program = ProgramOfDesktopEntry(std::string_view(text.constData(), text.size()));
    if (program.empty()) return {};
    // The Exec program is resolved on PATH; a name not found there gives empty.
    return QStandardPaths::findExecutable(QString::fromStdString(program));
}

std::string TQtRunServices::AssociatedApplication(const std::string& file) {
    QString path = QString::fromStdString(file);
    QMimeDatabase mimeTypes;
    QString program = DefaultApplicationOfMimeType(mimeTypes.mimeTypeForFile(path).name());
    // Looked for on every run, so that an emulator installed meanwhile is found.
    if (program.isEmpty() && DefaultEmulatorOpens(file))
        for (const char* name : kDefaultEmulatorPrograms)
            if (program.isEmpty()) program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    // Empty when neither a default application nor an emulator was found.
    return program.toStdString();
}

std::string TQtRunServices::LinkTarget(const std::string& file) {
    QFileInfo info(QString::fromStdString(file));
    // Only a symbolic link has a target; canonicalFilePath follows the whole chain and is empty
    // for a dangling link.
    if (!info.isSymLink()) return "";
    return info.canonicalFilePath().toStdString();
}

bool TQtRunServices::Start(const TRunCommand& command) {
    // A command with no application is never started.
    if (command.application.empty()) return false;
    QStringList arguments;
    for (const std::string& argument : command.arguments)
        arguments << QString::fromStdString(argument);
    qint64 pid = 0;
    // The program gets the argument list directly, with no shell to split or quote it, and runs on
    // after this process ends.
    bool started = QProcess::startDetached(QString::fromStdString(command.application), arguments,
                                           QString::fromStdString(command.startDirectory), &pid);
    // On failure the id of the previous start is kept.
    if (started) lastProcessId_ = pid;
    return started;
}
