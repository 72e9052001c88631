// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalwriter.h"

// thread_ is the last member declared, so it starts only after journal_, the mutex and both
// condition variables exist, and Run can use them from its first line.
TJournalWriter::TJournalWriter(std::unique_ptr<TRecoveryJournal> journal)
    : journal_(std::move(journal)), thread_([this] { Run(); }) {}

TJournalWriter::~TJournalWriter() {
    {
        std::lock_guard lock(mutex_);
        // Run leaves its loop only when nothing is pending, so a state or removal handed over
        // before this still gets done before join returns.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TJournalWriter::Submit(std::shared_ptr<const TBlockListImage> state, TJournalDocument document) {
    {
        std::lock_guard lock(mutex_);
        // Only the newest state waits: an older one not yet taken by Run is released here, on the
        // caller's thread.
        pending_ = std::move(state);
        pendingDocument_ = std::move(document);
    }
    wake_.notify_all();
}

void TJournalWriter::Remove() {
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
        // Run performs the removal before any state submitted after this call, so that state is
        // written into a fresh journal.
        removePending_ = true;
    }
    wake_.notify_all();
}

void TJournalWriter::Flush() {
    std::unique_lock lock(mutex_);
    // busy_ covers the time when Run has taken the work out of pending_ but has not yet finished
    // it. Without it, Flush could return while a write is still going on.
    settled_.wait(lock, [this] { return !busy_ && !pending_ && !removePending_; });
}

TJournalWriter::TReport TJournalWriter::Report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

void TJournalWriter::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || pending_ || removePending_; });
        if (!pending_ && !removePending_) break; // stopping with nothing left to do
        bool remove = removePending_;
        std::shared_ptr<const TBlockListImage> state = std::move(pending_);
        TJournalDocument document = pendingDocument_;
        pending_.reset();
        removePending_ = false;
        busy_ = true;
        // The disk work runs without the lock, so Submit and Report never wait for it.
        lock.unlock();
        // A removal asked for after a state was handed over comes first: the
        // state was dropped then, and any newer one follows it.
        if (remove) journal_->Remove();
        std::string error;
        bool ok = true;
        const bool write = state != nullptr;
        if (write) ok = journal_->Write(std::move(state), document, error);
        lock.lock();
        if (remove) report_.removed = journal_->Empty();
        if (write) {
            ++report_.writes;
            report_.ok = ok;
            report_.error = error;
            report_.bytes = ok ? journal_->LastWrittenBytes() : 0;
            report_.base = ok && journal_->LastWasBase();
            report_.removed = journal_->Empty();
        }
        busy_ = false;
        settled_.notify_all();
    }
    // This is reached only when stopping, and it wakes any Flush caller that is still waiting.
    busy_ = false;
    settled_.notify_all();
}
