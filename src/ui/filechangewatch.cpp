// SPDX-License-Identifier: GPL-3.0-or-later
#include "filechangewatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

TFileChangeWatch::TFileChangeWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Check(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
}

void TFileChangeWatch::Watch(const std::string& path) {
    // Both lists are emptied before a new path is taken, so a second Watch leaves no earlier file
    // or folder under watch.
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    path_ = path;
    // Known and reported start equal, so Check emits nothing until the file's identity moves away
    // from this state.
    known_ = reported_ = FileIdentityOf(path_);
    if (path_.empty()) return;
    QFileInfo file(QString::fromStdString(path_));
    // The folder is watched even when the file does not exist yet, so Follow can pick up a file
    // that appears later under the name.
    watcher_->addPath(file.absolutePath());
    Follow();
}

void TFileChangeWatch::Rearm() {
    known_ = reported_ = FileIdentityOf(path_);
    Follow();
}

TFileChange TFileChangeWatch::ChangeSinceKnown() const {
    return CompareFileIdentity(known_, FileIdentityOf(path_));
}

void TFileChangeWatch::Follow() {
    // A file put under the name by a rename is a new file: the watch goes on it.
    QString file = QString::fromStdString(path_);
    if (!path_.empty() && !watcher_->files().contains(file) && QFileInfo::exists(file))
        watcher_->addPath(file);
}

void TFileChangeWatch::Check() {
    if (path_.empty()) return;
    Follow();
    TFileIdentity now = FileIdentityOf(path_);
    // reported_ is the last state emitted, so repeated notices for one state give one signal,
    // while the signal itself compares against known_.
    if (now == reported_) return;
    reported_ = now;
    emit changedOnDisk(CompareFileIdentity(known_, now));
}
