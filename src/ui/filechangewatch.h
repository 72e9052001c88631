// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches the open document's file for changes by other programs. A program
// that saves through a temporary file puts a new file under the name, which
// the system's watch on the old file does not follow: the folder is watched
// too, and the watch is put on the new file whenever one appears.

#include "shell/fileidentity.h"

#include <QObject>

#include <string>

class QFileSystemWatcher;

class TFileChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit TFileChangeWatch(QObject* parent = nullptr);

    // Watches path (empty: nothing), taking the file as it is now as known.
    void Watch(const std::string& path);
    const std::string& Path() const { return path_; }
    // The file as it is now becomes the known state: the program itself just
    // read or wrote it, or the user chose to keep the list as it is.
    void Rearm();
    // How the file differs now from the known state, looked at now (the
    // system's notice may still be on its way).
    TFileChange ChangeSinceKnown() const;
    // Looks at the file now, as a notice from the system would.
    void Check();

signals:
    // The file changed against the known state (None: it is as known again);
    // once for every new state of the file.
    void changedOnDisk(TFileChange change);

private:
    void Follow();

    QFileSystemWatcher* watcher_;
    std::string path_;
    TFileIdentity known_;
    TFileIdentity reported_;
};
