// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the recovery journal of the window's document while it has unsaved
// changes: after a change the list's state is handed to the journal's writer
// thread at most once a second (at once after a quiet second), at once
// before a long operation, and the journal goes when nothing is left unsaved
// (saved, undone back to the file, replaced by another document, or closed
// without saving by the user's choice).

#include "shell/documentflows.h"
#include "shell/journalwriter.h"
#include "shell/recoveryjournal.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QTimer;

class TRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // The least time between two writes.
    static constexpr int kWriteIntervalMs = 1000;

    explicit TRecoveryKeeper(TDocument& document, QObject* parent = nullptr);
    // Writes a change still waiting; the journal stays unless it was removed.
    ~TRecoveryKeeper() override;

    // The document changed, was saved or was replaced.
    void DocumentChanged();
    // Writes a change still waiting at once and waits until it is on the disk.
    void WriteNow();
    // The user closed the document without saving: its journal goes.
    void Discard();

    // The folder of recovery files; empty when there is none.
    const std::string& Folder() const { return folder_; }
    // This window's place there, claimed when first needed; null when the
    // folder cannot be used.
    TRecoveryInstance* Instance();
    // The same without claiming one.
    TRecoveryInstance* ExistingInstance() const { return instance_.get(); }
    // Records the file the window has open (empty: none), for other windows.
    void RecordOpenFile(const std::string& path);
    // Opens a journal left behind in another window of the program, which
    // recovers it; false when that cannot be started.
    std::function<bool(const std::string& id)> startRecoveryWindow;
    // The writer (tests wait for it); null before the first write.
    TJournalWriter* Writer() const { return writer_.get(); }
    // Whether a change waits for its write.
    bool Pending() const { return pending_; }

private:
    void WriteDue();
    TJournalDocument JournalDocument() const;

    TDocument& document_;
    std::string folder_;
    bool folderFailed_ = false;
    std::unique_ptr<TRecoveryInstance> instance_;
    std::unique_ptr<TJournalWriter> writer_;
    QTimer* timer_;
    QElapsedTimer sinceWrite_;
    bool pending_ = false;
};
