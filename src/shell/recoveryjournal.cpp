// SPDX-License-Identifier: GPL-3.0-or-later
#include "recoveryjournal.h"

#include "fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner-only access, since recovery files hold the user's documents.
constexpr mode_t kFolderMode = 0700;
// An instance's files are "<id>.lock", "<id>.open", "<id>.<generation>.base" and
// "<id>.<generation>.<sequence>.step", generation and sequence as eight hex digits; a file set
// aside gets ".damaged" appended, which InstancesIn no longer recognizes.
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kOpenSuffix = ".open";
constexpr std::string_view kBaseSuffix = ".base";
constexpr std::string_view kStepSuffix = ".step";
constexpr std::string_view kSetAsideSuffix = ".damaged";
// An open-file record holds a process id and a path.
constexpr std::size_t kMaxOpenRecordSize = 2 * PATH_MAX;

// Reads errno when called, so it must run before any other call that can change errno.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// Zero-padded lowercase hex: Hex(10, 8) is "0000000a". The buffer fits 16 digits and the
// terminator.
std::string Hex(std::uint64_t value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string BaseName(std::uint32_t generation) { return "." + Hex(generation, 8) + std::string(kBaseSuffix); }
// StepName(1, 3) is ".00000001.00000003.step", appended to the instance id.
std::string StepName(std::uint32_t generation, std::uint32_t sequence) {
    return "." + Hex(generation, 8) + "." + Hex(sequence, 8) + std::string(kStepSuffix);
}

// "<digits>-<hex digits>": the names instances are given.
bool IsInstanceId(std::string_view id) {
    // Decimal digits before the first dash, lowercase hex after it, at least one of each, at most
    // 64 characters: "4711-00ff" passes; "4711-00FF", "-00ff", "4711-" and a name with a second
    // dash fail.
    std::size_t dash = id.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 >= id.size() || id.size() > 64)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        char c = id[i];
        bool ok = i < dash ? (c >= '0' && c <= '9')
                           : i == dash || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok) return false;
    }
    return true;
}

// Exactly eight lowercase hex digits, as Hex writes them; anything else gives nothing, so names of
// another shape are ignored.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// An unreadable folder gives an empty list. Sorting makes the order of names, and so of scanning,
// the same on every run.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return names;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// EEXIST counts as success, so an existing path is reused; the caller checks afterwards whether it
// is a private folder.
bool MakeFolder(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST) return true;
    error = SystemError("Cannot make the folder", path);
    return false;
}

// Retries when a signal interrupts and carries on after partial writes; a write of zero bytes
// counts as failure, so the loop cannot spin.
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes renames and removals in the folder reach the disk; any failure is ignored.
void SyncFolder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The process id before the dash and 16 hex digits of randomness after it, matching IsInstanceId.
// When getrandom cannot give all eight bytes, random_device and the time are mixed instead.
std::string NewInstanceId() {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        random = std::random_device()() * 0x100000001ull ^ static_cast<std::uint64_t>(::time(nullptr));
    return std::to_string(::getpid()) + "-" + Hex(random, 16);
}

// The path the same file is known under whatever name it was given.
std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

// A lock file's lock, taken without waiting; -1 when another holds it or it cannot be opened.
int TakeLock(const std::string& path, bool create) {
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int descriptor = ::open(path.c_str(), flags, 0600);
    if (descriptor < 0) return -1;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Reads at most limit bytes; a longer file is cut there. Returns false only when the file cannot
// be opened; a read error ends the read and keeps what came before it.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return false;
    text.assign(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        ssize_t got = ::read(descriptor, text.data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    text.resize(filled);
    return true;
}

} // namespace

// Empty when neither variable holds an absolute path; PrepareRecoveryFolder then reports the
// error.
std::string RecoveryFolderPath() {
    // Only an absolute $XDG_STATE_HOME counts, as the base directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/tapeloom";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state/tapeloom";
    return {};
}

// Every ancestor is made in turn, so for "/a/b/tapeloom" the folders "/a" and "/a/b" are made
// before the folder itself.
bool PrepareRecoveryFolder(const std::string& folder, std::string& error) {
    if (folder.empty() || folder[0] != '/') {
        error = "There is no folder for recovery files (neither XDG_STATE_HOME nor HOME is set).";
        return false;
    }
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        if (!MakeFolder(folder.substr(0, slash), error)) return false;
    if (!MakeFolder(folder, error)) return false;
    struct stat info {};
    // lstat does not follow a link, and the mode is tightened only on a folder this user owns;
    // anything else is left for IsPrivateFolder to reject.
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
        (info.st_mode & 07777) != kFolderMode)
        ::chmod(folder.c_str(), kFolderMode);
    if (!IsPrivateFolder(folder)) {
        error = "The folder \"" + folder + "\" is not private to this user.";
        return false;
    }
    return true;
}

// Data goes to a temporary file that is then renamed over the name, so a reader sees the old file
// or the new one whole. durable adds an fsync of the file and of the folder.
bool WritePrivateFile(const std::string& folder, const std::string& name,
                      std::span<const std::span<const std::uint8_t>> pieces, std::string& error,
                      bool durable) {
    std::string path = folder + "/" + name;
    // The temporary name starts with a dot: nothing reading the folder takes it for a file of ours.
    std::string pattern = folder + "/." + name + ".XXXXXX";
    int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = SystemError("Cannot create a temporary file for", path);
        return false;
    }
    bool written = ::fchmod(descriptor, 0600) == 0;
    for (std::span<const std::uint8_t> piece : pieces)
        written = written && WriteAll(descriptor, piece);
    written = written && (!durable || ::fsync(descriptor) == 0);
    // Kept before close, which may change errno, so the error reported is the write's.
    int writeError = errno;
    written = ::close(descriptor) == 0 && written;
    if (!written || std::rename(pattern.c_str(), path.c_str()) != 0) {
        // When writing succeeded, the failure is the rename's, so its errno is reported instead.
        if (written) writeError = errno;
        errno = writeError;
        error = SystemError("Cannot write", path);
        ::unlink(pattern.c_str());
        return false;
    }
    if (durable) SyncFolder(folder);
    return true;
}

// The lock is taken under a temporary name and only then renamed to "<id>.lock", so the final name
// never exists unlocked; FindOne would otherwise take such a file for one an ended window left.
std::unique_ptr<TRecoveryInstance> TRecoveryInstance::Claim(const std::string& folder,
                                                            std::string& error) {
    std::string id = NewInstanceId();
    std::string final = folder + "/" + id + std::string(kLockSuffix);
    std::string pattern = folder + "/." + id + std::string(kLockSuffix) + ".XXXXXX";
    int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = SystemError("Cannot create", final);
        return nullptr;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || std::rename(pattern.c_str(), final.c_str()) != 0) {
        error = SystemError("Cannot lock", final);
        ::unlink(pattern.c_str());
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<TRecoveryInstance>(new TRecoveryInstance(folder, id, descriptor));
}

// Removes the open-file record and the lock file before the lock is released; journal files are
// left to TRecoveryJournal.
TRecoveryInstance::~TRecoveryInstance() {
    ::unlink((folder_ + "/" + id_ + std::string(kOpenSuffix)).c_str());
    ::unlink((folder_ + "/" + id_ + std::string(kLockSuffix)).c_str());
    ::close(lock_);
}

// Compares canonical paths, so the same file under another name writes nothing; an empty path
// removes the record. The record is the process id and the path, each ending in a newline.
void TRecoveryInstance::SetOpenFile(const std::string& path) {
    std::string canonical = path.empty() ? std::string() : CanonicalPath(path);
    if (canonical == openFile_) return;
    openFile_ = canonical;
    std::string name = id_ + std::string(kOpenSuffix);
    if (canonical.empty()) {
        ::unlink((folder_ + "/" + name).c_str());
        return;
    }
    std::string record = std::to_string(::getpid()) + "\n" + canonical + "\n";
    std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    std::string error;
    // Without the record another window only misses the hint that the file
    // is open here; and it matters only while this window runs, so it need
    // not wait for the disk.
    WritePrivateFile(folder_, name, std::span(&piece, 1), error, false);
}

// Returns the process id of the first other instance, in name order, whose record names the same
// canonical path and whose lock is still held.
std::optional<std::int64_t> FindWindowWithFile(const std::string& folder, const std::string& path,
                                               const std::string& ownId) {
    std::string wanted = CanonicalPath(path);
    for (const std::string& name : FolderEntries(folder)) {
        if (name.size() <= kOpenSuffix.size() || !name.ends_with(kOpenSuffix)) continue;
        std::string id = name.substr(0, name.size() - kOpenSuffix.size());
        if (id == ownId || !IsInstanceId(id)) continue;
        std::string record;
        if (!ReadSmallFile(folder + "/" + name, kMaxOpenRecordSize, record)) continue;
        std::size_t newline = record.find('\n');
        // A record must end in a newline; the path is the text between the first newline and that
        // last one.
        if (newline == std::string::npos || !record.ends_with('\n')) continue;
        if (record.substr(newline + 1, record.size() - newline - 2) != wanted) continue;
        char* end = nullptr;
        long long process = std::strtoll(record.c_str(), &end, 10);
        // The process id must be the whole text before the first newline, and positive.
        if (end != record.c_str() + newline || process <= 0) continue;
        // Only a window that still runs holds its lock.
        int lock = TakeLock(folder + "/" + id + std::string(kLockSuffix), false);
        if (lock >= 0) {
            ::close(lock);
            continue;
        }
        // Only a lock held elsewhere counts; any other failure to take it, such as a missing lock
        // file, skips the record.
        if (errno != EWOULDBLOCK && errno != EAGAIN) continue;
        return process;
    }
    return std::nullopt;
}

// Starts a new base when nothing is written yet, no file is kept, the sequence reached kMaxSteps,
// or the steps together outgrew the base: with a 1000-byte base and 1200 bytes of steps, the next
// write is a base. Otherwise a step records the change from written_.
bool TRecoveryJournal::Write(std::shared_ptr<const TBlockListImage> state,
                             const TJournalDocument& document, std::string& error) {
    if (!written_ || files_.empty() || sequence_ >= kMaxSteps || stepBytes_ > baseBytes_)
        return WriteBase(state, document, error);
    TJournalHeader header;
    header.generation = generation_;
    header.sequence = sequence_ + 1;
    header.document = document;
    TByteBuffer bytes;
    if (!EncodeJournalStep(*written_, *state, header, bytes)) {
        error = "The values of a block cannot be written.";
        return false;
    }
    std::string name = id_ + StepName(generation_, sequence_ + 1);
    std::span<const std::uint8_t> piece(bytes);
    // The journal's fields change only once the file is on the disk, so a failed write leaves the
    // journal as it was.
    if (!WritePrivateFile(folder_, name, std::span(&piece, 1), error)) return false;
    ++sequence_;
    stepBytes_ += bytes.size();
    files_.push_back(name);
    written_ = std::move(state);
    lastBytes_ = bytes.size();
    lastWasBase_ = false;
    return true;
}

bool TRecoveryJournal::WriteBase(const std::shared_ptr<const TBlockListImage>& state,
                                 const TJournalDocument& document, std::string& error) {
    // The next generation; its base has sequence 0 and its steps count from 1.
    std::uint32_t generation = generation_ + 1;
    TJournalHeader header;
    header.generation = generation;
    header.document = document;
    TByteBuffer bytes;
    if (!EncodeJournalBase(*state, header, bytes)) {
        error = "The values of a block cannot be written.";
        return false;
    }
    std::string name = id_ + BaseName(generation);
    std::span<const std::uint8_t> piece(bytes);
    if (!WritePrivateFile(folder_, name, std::span(&piece, 1), error)) return false;
    // The new base is whole on the disk: the generation before it can go.
    for (const std::string& old : files_) ::unlink((folder_ + "/" + old).c_str());
    files_ = {name};
    generation_ = generation;
    sequence_ = 0;
    baseBytes_ = bytes.size();
    stepBytes_ = 0;
    written_ = state;
    lastBytes_ = bytes.size();
    lastWasBase_ = true;
    return true;
}

void TRecoveryJournal::Remove() {
    // Steps first: a journal cut short by a kill here still reads as an older state.
    for (auto name = files_.rbegin(); name != files_.rend(); ++name)
        ::unlink((folder_ + "/" + *name).c_str());
    if (!files_.empty()) SyncFolder(folder_);
    files_.clear();
    written_.reset();
    // generation_ is kept, so a later base gets a generation number not used before.
    sequence_ = 0;
    baseBytes_ = stepBytes_ = 0;
}

namespace {

// The files of one instance found in the folder.
struct TInstanceFiles {
    // Keyed by number, so iteration runs from oldest to newest.
    std::map<std::uint32_t, std::string> bases;                                // by generation
    std::map<std::uint32_t, std::map<std::uint32_t, std::string>> steps;       // by generation, sequence
    // Names to delete when the instance is reclaimed.
    std::vector<std::string> others; // its open-file record and unfinished temporary files
    bool lockFile = false;
    // Whether anything but temporary files is there: a window making its lock
    // file has only a temporary one for a moment, and is left alone.
    bool Settled() const { return lockFile || !bases.empty() || !steps.empty() || others.size() > temporaries; }
    // Counts the dot names in others; Settled compares against it to see whether others also holds
    // an open-file record.
    std::size_t temporaries = 0;
};

// Groups the folder's names by instance id. Names of other shapes, set-aside ones included, are
// skipped, though one with a valid id prefix still makes an empty entry that Settled rejects.
std::map<std::string, TInstanceFiles> InstancesIn(const std::string& folder) {
    std::map<std::string, TInstanceFiles> instances;
    for (const std::string& name : FolderEntries(folder)) {
        if (name.starts_with(".")) {
            // A temporary file a killed write left: ".<id>.<...>.XXXXXX".
            std::string id = name.substr(1, name.find('.', 1) - 1);
            if (IsInstanceId(id)) {
                instances[id].others.push_back(name);
                ++instances[id].temporaries;
            }
            continue;
        }
        std::size_t dot = name.find('.');
        if (dot == std::string::npos) continue;
        std::string id = name.substr(0, dot);
        if (!IsInstanceId(id)) continue;
        std::string_view rest = std::string_view(name).substr(dot);
        TInstanceFiles& files = instances[id];
        if (rest == kLockSuffix) {
            files.lockFile = true;
        } else if (rest == kOpenSuffix) {
            files.others.push_back(name);
        } else if (rest.size() == 1 + 8 + kBaseSuffix.size() && rest.ends_with(kBaseSuffix)) {
            if (auto generation = ParseHex(rest.substr(1, 8))) files.bases[*generation] = name;
        } else if (rest.size() == 1 + 8 + 1 + 8 + kStepSuffix.size() && rest.ends_with(kStepSuffix)) {
            auto generation = ParseHex(rest.substr(1, 8));
            auto sequence = ParseHex(rest.substr(10, 8));
            if (generation && sequence && rest[9] == '.') files.steps[*generation][*sequence] = name;
        }
    }
    return instances;
}

// The journal an instance left: its newest generation read in order.
TLeftJournal LeftJournalOf(const std::string& folder, const std::string& id, const TInstanceFiles& files) {
    TLeftJournal journal;
    journal.id = id;
    for (const auto& [generation, name] : files.bases) journal.files.push_back(name);
    for (const auto& [generation, steps] : files.steps)
        for (const auto& [sequence, name] : steps) journal.files.push_back(name);
    if (files.bases.empty() || (!files.steps.empty() && files.steps.rbegin()->first > files.bases.rbegin()->first)) {
        journal.problem = "its base file is missing";
    } else {
        std::uint32_t generation = files.bases.rbegin()->first;
        journal.chain.push_back(files.bases.rbegin()->second);
        if (auto steps = files.steps.find(generation); steps != files.steps.end()) {
            std::uint32_t expected = 1;
            for (const auto& [sequence, name] : steps->second) {
                if (sequence != expected++) {
                    journal.problem = "a step file is missing";
                    break;
                }
                journal.chain.push_back(name);
            }
        }
    }
    // Every file whole, each as its header says; the newest tells about the document.
    for (std::size_t i = 0; i < journal.chain.size() && journal.problem.empty(); ++i) {
        TFileReadResult bytes = ReadWholeFile(folder + "/" + journal.chain[i], false);
        TJournalFileRead read = bytes.ok ? ReadJournalFile(bytes.bytes.Span()) : TJournalFileRead{};
        if (!bytes.ok) read.error = bytes.error;
        else if (read.ok && read.header.sequence != i) read.error = "its files do not belong together";
        if (!read.error.empty()) journal.problem = read.error + " (" + journal.chain[i] + ")";
        else journal.document = read.header.document;
    }
    // When the chain cannot be used, headers are tried from the last listed file backwards,
    // reading only as many bytes as a header can take, so the message can still name the document.
    if (!journal.problem.empty() && !journal.files.empty()) {
        // What the newest readable header says names the document in the message.
        std::string head;
        for (auto name = journal.files.rbegin(); name != journal.files.rend(); ++name) {
            if (!ReadSmallFile(folder + "/" + *name, JournalHeaderSizeLimit(), head)) continue;
            TJournalFileRead read = ReadJournalHeader(
                std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
            if (read.ok) {
                journal.document = read.header.document;
                break;
            }
        }
    }
    return journal;
}

} // namespace

TLeftJournals TLeftJournals::Find(const std::string& folder) { return FindOne(folder, {}); }

// An empty only takes every instance. TakeLock creates a missing lock file, so an instance that
// lost it can be reclaimed; a lock held elsewhere means that instance still runs.
TLeftJournals TLeftJournals::FindOne(const std::string& folder, const std::string& only) {
    TLeftJournals left;
    left.folder_ = folder;
    for (const auto& [id, files] : InstancesIn(folder)) {
        if ((!only.empty() && id != only) || !files.Settled()) continue;
        std::string lockPath = folder + "/" + id + std::string(kLockSuffix);
        int lock = TakeLock(lockPath, true);
        if (lock < 0) continue; // that window still runs
        // Unfinished temporary files of a program that ended are of no use.
        for (const std::string& name : files.others)
            if (name.starts_with(".")) ::unlink((folder + "/" + name).c_str());
        if (files.bases.empty() && files.steps.empty()) {
            // Ended with nothing to recover: its record and lock go.
            for (const std::string& name : files.others) ::unlink((folder + "/" + name).c_str());
            ::unlink(lockPath.c_str());
            ::close(lock);
            continue;
        }
        left.journals_.push_back(LeftJournalOf(folder, id, files));
        // The lock stays held until Discard, SetAside or Release, so no other window takes the
        // same journal meanwhile.
        left.Hold(id, lock);
    }
    // The newest changes first.
    std::stable_sort(left.journals_.begin(), left.journals_.end(),
                     [](const TLeftJournal& a, const TLeftJournal& b) {
                         return a.document.changeTime > b.document.changeTime;
                     });
    return left;
}

TLeftJournals::TLeftJournals(TLeftJournals&& other) noexcept
    : folder_(std::move(other.folder_)), journals_(std::move(other.journals_)),
      locks_(std::move(other.locks_)) {
    // The moved-from object must not close the descriptors it gave away.
    other.locks_.clear();
}

TLeftJournals& TLeftJournals::operator=(TLeftJournals&& other) noexcept {
    if (this != &other) {
        // Locks this object held are closed before it takes over the other's.
        Release();
        folder_ = std::move(other.folder_);
        journals_ = std::move(other.journals_);
        locks_ = std::move(other.locks_);
        other.locks_.clear();
    }
    return *this;
}

TLeftJournals::~TLeftJournals() { Release(); }

void TLeftJournals::Hold(const std::string& id, int lock) { locks_.emplace_back(id, lock); }

// An id not held does nothing. With removeLockFile, the record and lock file are removed while the
// lock is still held.
void TLeftJournals::ReleaseLock(const std::string& id, bool removeLockFile) {
    for (auto held = locks_.begin(); held != locks_.end(); ++held) {
        if (held->first != id) continue;
        if (removeLockFile) {
            ::unlink((folder_ + "/" + id + std::string(kOpenSuffix)).c_str());
            ::unlink((folder_ + "/" + id + std::string(kLockSuffix)).c_str());
        }
        ::close(held->second);
        locks_.erase(held);
        return;
    }
}

// Closes without removing any file, so the journals are offered again by a later Find.
void TLeftJournals::Release() {
    for (const auto& [id, lock] : locks_) ::close(lock);
    locks_.clear();
}

// The state is built apart from into and handed over only when every file applied, so a failure
// leaves into as it was. Each file must carry the base's generation and its own place as its
// sequence.
bool TLeftJournals::Read(const TLeftJournal& journal, TSpectrumFile& into, std::string& error) const {
    if (!journal.problem.empty() || journal.chain.empty()) {
        error = journal.problem.empty() ? "its base file is missing" : journal.problem;
        return false;
    }
    TBlockListImage state;
    std::uint32_t generation = 0;
    for (std::size_t i = 0; i < journal.chain.size(); ++i) {
        std::string path = folder_ + "/" + journal.chain[i];
        TFileReadResult bytes = ReadWholeFile(path, false);
        if (!bytes.ok) {
            error = bytes.error;
            return false;
        }
        TJournalFileRead read = ReadJournalFile(bytes.bytes.Span());
        std::string why = read.error;
        if (read.ok && i == 0) generation = read.header.generation;
        if (read.ok && (read.header.generation != generation || read.header.sequence != i))
            why = "its files do not belong together";
        bool applied = why.empty() && (i == 0 ? ApplyJournalBase(bytes.bytes, read, state, why)
                                              : ApplyJournalStep(bytes.bytes, read, state, why));
        if (!applied) {
            error = why + " (" + journal.chain[i] + ")";
            return false;
        }
    }
    into.RestoreImage(state);
    return true;
}

// Goes through files backwards, so steps go before their base, as in Remove.
void TLeftJournals::Discard(const TLeftJournal& journal) {
    for (auto name = journal.files.rbegin(); name != journal.files.rend(); ++name)
        ::unlink((folder_ + "/" + *name).c_str());
    ReleaseLock(journal.id, true);
}

// Renamed files end in ".damaged" and are no longer gathered by InstancesIn. Returns the first
// file renamed, or the folder when none could be.
std::string TLeftJournals::SetAside(const TLeftJournal& journal) {
    std::string kept;
    for (const std::string& name : journal.files) {
        std::string from = folder_ + "/" + name;
        std::string to = from + std::string(kSetAsideSuffix);
        if (std::rename(from.c_str(), to.c_str()) == 0 && kept.empty()) kept = to;
    }
    ReleaseLock(journal.id, true);
    return kept.empty() ? folder_ : kept;
}
