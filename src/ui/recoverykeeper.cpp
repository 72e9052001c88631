// SPDX-License-Identifier: GPL-3.0-or-later
#include "recoverykeeper.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

// The folder path is fixed here; nothing on disk is touched until Instance first claims a place.
TRecoveryKeeper::TRecoveryKeeper(TDocument& document, QObject* parent)
    : QObject(parent), document_(document), folder_(RecoveryFolderPath()), timer_(new QTimer(this)) {
    // Single-shot, so one timeout serves every change made while it was armed.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { WriteDue(); });
}

TRecoveryKeeper::~TRecoveryKeeper() {
    // The writer goes before the instance, since its journal lives in the instance's folder under
    // its id.
    if (pending_) WriteDue();
    writer_.reset(); // writes what it holds, then ends
    instance_.reset();
}

TRecoveryInstance* TRecoveryKeeper::Instance() {
    // A failed claim is remembered, so it is tried, and reported, only once.
    if (instance_ || folderFailed_) return instance_.get();
    std::string error;
    if (PrepareRecoveryFolder(folder_, error)) instance_ = TRecoveryInstance::Claim(folder_, error);
    if (!instance_) {
        // Editing goes on without a journal; said once, where a crash would not hide it.
        folderFailed_ = true;
        std::fprintf(stderr, "tapeloom: no recovery files: %s\n", error.c_str());
    }
    return instance_.get();
}

void TRecoveryKeeper::RecordOpenFile(const std::string& path) {
    // Clearing the open file needs no place, so an empty path never claims one.
    if (path.empty() && !instance_) return;
    if (TRecoveryInstance* instance = Instance()) instance->SetOpenFile(path);
}

void TRecoveryKeeper::DocumentChanged() {
    // Back to unmodified (saved or undone to the file): the waiting write is dropped and any
    // journal removed.
    if (!document_.File().Modified()) {
        pending_ = false;
        timer_->stop();
        if (writer_) writer_->Remove();
        return;
    }
    pending_ = true;
    // An armed timer already covers this change, since WriteDue reads the document as it is then.
    if (timer_->isActive()) return;
    // The wait is what remains of the interval: 300 ms after a write gives 700 ms; over a second
    // later, or before any write, gives 0.
    int wait = sinceWrite_.isValid()
                   ? std::max<int>(0, kWriteIntervalMs - static_cast<int>(sinceWrite_.elapsed()))
                   : 0;
    timer_->start(wait);
}

void TRecoveryKeeper::WriteNow() {
    if (pending_) {
        timer_->stop();
        WriteDue();
    }
    // Flushing waits for the writer even when nothing was pending.
    if (writer_) writer_->Flush();
}

void TRecoveryKeeper::Discard() {
    pending_ = false;
    timer_->stop();
    // Without a writer no journal was ever written, so there is nothing to remove.
    if (!writer_) return;
    writer_->Remove();
    writer_->Flush();
}

TJournalDocument TRecoveryKeeper::JournalDocument() const {
    const TSpectrumFileName& name = document_.Name();
    // The stamp is seconds since the epoch, taken at each write.
    return {name.FileName(), name.FileType(), name.FromArchive(),
            static_cast<std::int64_t>(std::time(nullptr))};
}

void TRecoveryKeeper::WriteDue() {
    // A timeout after WriteNow or Discard already handled the change does nothing.
    if (!pending_) return;
    pending_ = false;
    // The document may have become unmodified since the change was noted.
    if (!document_.File().Modified()) return;
    if (!writer_) {
        TRecoveryInstance* instance = Instance();
        if (!instance) return;
        // The writer is created at the first write that finds a place for its journal.
        writer_ = std::make_unique<TJournalWriter>(
            std::make_unique<TRecoveryJournal>(instance->Folder(), instance->Id()));
    }
    // The blocks share their texts and bytes with the list: this copies no data.
    writer_->Submit(document_.File().TakeImage(), JournalDocument());
    sinceWrite_.restart();
}
