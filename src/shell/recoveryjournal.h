// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recovery files of unsaved changes, kept in the user's state folder
// ($XDG_STATE_HOME/tapeloom, else ~/.local/state/tapeloom; the folder 0700,
// every file 0600) so that a crash, a kill or a power cut loses no edit.
//
// Every window that keeps files there is an instance with a name of its own
// ("<process id>-<random>") and a lock file it holds locked for as long as it
// runs; the system lets go of the lock when the process ends however it
// ends. Files of an instance whose lock can be taken were left behind by a
// program that did not close properly.
//
// An instance's journal is a base and steps (see journalcodec.h), each file
// written whole or not at all (a temporary file beside it, synced, renamed
// over the name), so that a kill in the middle of a write leaves the journal
// as it was before that write.

#include "journalcodec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Where recovery files live; empty when neither $XDG_STATE_HOME (an absolute
// path) nor $HOME is set.
std::string RecoveryFolderPath();
// Makes the folder and its missing parents (mode 0700), and gives an existing
// folder of the user's mode 0700. False with a reason when it cannot be made,
// or it is a link or belongs to somebody else.
bool PrepareRecoveryFolder(const std::string& folder, std::string& error);
// Writes name in folder with mode 0600, whole or not at all; durable: synced
// to the disk, the rename too, before it returns.
bool WritePrivateFile(const std::string& folder, const std::string& name,
                      std::span<const std::span<const std::uint8_t>> pieces, std::string& error,
                      bool durable = true);

// One window's place in the folder: its lock, held while it lives, and the
// record of the file it has open.
class TRecoveryInstance {
public:
    // A new instance in folder (which PrepareRecoveryFolder has made). Its
    // lock file is made under a temporary name, locked and only then renamed
    // into place, so that nobody ever finds it unlocked while we run.
    static std::unique_ptr<TRecoveryInstance> Claim(const std::string& folder, std::string& error);
    // Removes the lock and the open-file record; a journal not removed stays
    // for the next start to offer.
    ~TRecoveryInstance();
    TRecoveryInstance(const TRecoveryInstance&) = delete;
    TRecoveryInstance& operator=(const TRecoveryInstance&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& Id() const { return id_; }
    // Records the file the window has open (empty: none) for other windows to find.
    void SetOpenFile(const std::string& path);

private:
    TRecoveryInstance(std::string folder, std::string id, int lock)
        : folder_(std::move(folder)), id_(std::move(id)), lock_(lock) {}

    std::string folder_;
    std::string id_;
    int lock_;
    std::string openFile_;
};

// The process id of another running window of this user that has path open
// (the same file, however named); nothing when none has.
std::optional<std::int64_t> FindWindowWithFile(const std::string& folder, const std::string& path,
                                               const std::string& ownId);

// Writing one instance's journal. Not for two threads at once.
class TRecoveryJournal {
public:
    // After this many steps, or when the steps together outgrow the base, the
    // next write is a new base, so that reading a journal back stays quick.
    static constexpr std::uint32_t kMaxSteps = 200;

    TRecoveryJournal(std::string folder, std::string id)
        : folder_(std::move(folder)), id_(std::move(id)) {}

    // Writes state as the journal's newest: a base first, else a step against
    // the state written last. False with a reason; the journal then still
    // holds the state written before.
    bool Write(std::shared_ptr<const TBlockListImage> state, const TJournalDocument& document,
               std::string& error);
    // Deletes the journal's files; the next write starts with a base.
    void Remove();
    bool Empty() const { return files_.empty(); }

    // The bytes the last write put in its file, and whether it was a base.
    std::size_t LastWrittenBytes() const { return lastBytes_; }
    bool LastWasBase() const { return lastWasBase_; }

private:
    bool WriteBase(const std::shared_ptr<const TBlockListImage>& state,
                   const TJournalDocument& document, std::string& error);

    std::string folder_;
    std::string id_;
    std::shared_ptr<const TBlockListImage> written_; // the state last written
    std::uint32_t generation_ = 0;
    std::uint32_t sequence_ = 0;
    std::uint64_t baseBytes_ = 0;
    std::uint64_t stepBytes_ = 0;
    std::vector<std::string> files_; // the current generation's, base first
    std::size_t lastBytes_ = 0;
    bool lastWasBase_ = false;
};

// A journal left behind by a program that did not close properly.
struct TLeftJournal {
    std::string id;
    TJournalDocument document;      // as its newest file says
    std::vector<std::string> files; // all its names in the folder
    std::vector<std::string> chain; // those read: its newest base, then that base's steps in order
    std::string problem;            // why it cannot be read; empty when it is whole
};

// The journals left behind, each held (its instance's lock taken) so that no
// other program starting meanwhile offers it too, until this object goes.
class TLeftJournals {
public:
    // Every file of each is read and its checksums checked, so that a damaged
    // journal is known before anybody is asked about it. Also tidies up after
    // instances that ended with nothing to recover.
    static TLeftJournals Find(const std::string& folder);
    // Only the journal of instance id, when it was left behind.
    static TLeftJournals FindOne(const std::string& folder, const std::string& id);

    TLeftJournals() = default;
    TLeftJournals(TLeftJournals&& other) noexcept;
    TLeftJournals& operator=(TLeftJournals&& other) noexcept;
    ~TLeftJournals();

    const std::vector<TLeftJournal>& Journals() const { return journals_; }
    const std::string& Folder() const { return folder_; }

    // The list the journal holds: its base with every step applied. False,
    // with the reason and into left as it was, when any file is damaged.
    bool Read(const TLeftJournal& journal, TSpectrumFile& into, std::string& error) const;
    // Deletes the journal's files.
    void Discard(const TLeftJournal& journal);
    // Renames the journal's files out of the way ("... .damaged"), so that it
    // is kept but not offered again; the base's new path.
    std::string SetAside(const TLeftJournal& journal);
    // Lets go of every journal (kept for a later start).
    void Release();
    // Lets go of one, for another program to take over.
    void Release(const TLeftJournal& journal) { ReleaseLock(journal.id, false); }

private:
    void Hold(const std::string& id, int lock);
    void ReleaseLock(const std::string& id, bool removeLockFile);

    std::string folder_;
    std::vector<TLeftJournal> journals_;
    std::vector<std::pair<std::string, int>> locks_;
};
