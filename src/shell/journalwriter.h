// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a recovery journal on a thread of its own, so that the window never
// waits for the disk: it hands over the list's state (the blocks, which share
// their texts and bytes with the list, so handing over copies no data) and
// goes on. A newer state replaces one still waiting; Flush waits until all
// handed over is on the disk, for the moments before a long operation.

#include "recoveryjournal.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TJournalWriter {
public:
    explicit TJournalWriter(std::unique_ptr<TRecoveryJournal> journal);
    // Writes what is still waiting, then ends the thread.
    ~TJournalWriter();
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    void Submit(std::shared_ptr<const TBlockListImage> state, TJournalDocument document);
    // Drops a state still waiting and deletes the journal's files.
    void Remove();
    // Returns once everything handed over before has been written or removed.
    void Flush();

    struct TReport {
        std::uint64_t writes = 0;  // states written so far
        bool ok = true;            // the last write succeeded
        std::string error;         // why it did not
        std::size_t bytes = 0;     // what it put in its file
        bool base = false;         // it was a base
        bool removed = true;       // the journal holds no files
    };
    TReport Report() const;

private:
    void Run();

    std::unique_ptr<TRecoveryJournal> journal_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::shared_ptr<const TBlockListImage> pending_;
    TJournalDocument pendingDocument_;
    bool removePending_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    TReport report_;
    std::thread thread_;
};
