// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchinputs.h"

#include "formats/archive/archivekinds.h"
#include "formats/archive/compressedfile.h"
#include "model/filetypes.h"
#include "shell/fileio.h"
#include "shell/openfile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only a name that says archive, or one of no Spectrum type, is read to look inside.
bool MayBeArchive(const std::string& path) {
    // A name with a known Spectrum type that is not an archive name is never read here, so plain
    // tape files cost no extra read while inputs are collected.
    return IsArchiveName(path) || FileTypeOfName(path) == ftNone;
}

// Appends one input with an empty member and index -1 (which OpenBatchInput opens by path) or, for
// an archive that lists, one input per member; relative is kept unchanged on each.
void AddFile(const fs::path& file, const std::string& relative, std::vector<TBatchInput>& inputs) {
    TBatchInput plain{file.string(), relative, "", -1, ""};
    if (!MayBeArchive(plain.path)) {
        inputs.push_back(plain);
        return;
    }
    // This read only tests and lists the file; the member bytes are read again later through
    // ArchiveBytes when the jobs run.
    TFileReadResult read = ReadWholeFile(plain.path);
    if (!read.ok || !OpensAsArchive(plain.path, read.bytes.Span())) {
        // The load reports what is wrong with it.
        inputs.push_back(plain);
        return;
    }
    // Every member, as every file of a folder: one that Open would not offer is
    // reported as such rather than passed over.
    TArchiveListing listing = ListArchive(read.bytes.Span(), plain.path, "*", false);
    // A listing failure becomes one input carrying its message, so PlanBatchOutputs plans no
    // output for it and it is reported like any failed load.
    if (listing.code != TArchiveListResult::Ok) {
        plain.error = ArchiveListMessage(listing);
        inputs.push_back(plain);
        return;
    }
    // Every member shares the archive's path and relative path and is told apart by its name and
    // index, e.g. two members of "a.zip" both have relativePath "a.zip".
    for (const TArchiveEntry& entry : listing.entries)
        inputs.push_back(TBatchInput{plain.path, relative, entry.name, entry.index, ""});
}

// Only regular files are taken, and unreadable subfolders are skipped rather than failing the
// walk.
void AddFolder(const fs::path& folder, std::vector<TBatchInput>& inputs) {
    std::vector<fs::path> files;
    std::error_code failure;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          failure);
    // The walk stops at its first error: the files found so far are still added, and one extra
    // input naming the folder carries the error.
    for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure))
        if (walk->is_regular_file(failure)) files.push_back(walk->path());
    if (failure)
        inputs.push_back(
            TBatchInput{folder.string(), folder.filename().string(), "", -1, failure.message()});
    // Sorting makes the input order, and so the numbering of clashing outputs, independent of the
    // order the directory is iterated in.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        AddFile(file, fs::relative(file, folder).string(), inputs);
}

} // namespace

std::string TBatchInput::DisplayName() const {
    return member.empty() ? path : path + "|" + member;
}

// Arguments are taken in order, so inputs from the first argument come first; a path that does not
// exist still becomes an input and fails when it is loaded.
std::vector<TBatchInput> CollectBatchInputs(const std::vector<std::string>& arguments) {
    std::vector<TBatchInput> inputs;
    for (const std::string& argument : arguments) {
        std::error_code failure;
        fs::path path(argument);
        // An error from is_directory leaves it false, so a missing or unreadable argument is
        // handled as a file.
        if (fs::is_directory(path, failure))
            AddFolder(path, inputs);
        else
            AddFile(path, path.filename().string(), inputs);
    }
    return inputs;
}

namespace {

// Guards archivesInUse and lastArchive, which jobs on any thread reach through ArchiveBytes.
std::mutex archivesMutex;
// An entry stays after its bytes are freed; lock() then gives nothing and the archive is read
// again.
std::map<std::string, std::weak_ptr<const TFileReadResult>> archivesInUse;
// The last archive read stays for its next member, also when jobs run one by one.
std::shared_ptr<const TFileReadResult> lastArchive;

// The read happens while the lock is held, so a second member of the same archive waits and then
// gets the same bytes instead of reading them twice.
std::shared_ptr<const TFileReadResult> ArchiveBytes(const std::string& path) {
    std::lock_guard lock(archivesMutex);
    std::weak_ptr<const TFileReadResult>& cached = archivesInUse[path];
    if (std::shared_ptr<const TFileReadResult> bytes = cached.lock()) return bytes;
    // Only the members' own CRCs are shown, never the archive's.
    auto bytes = std::make_shared<const TFileReadResult>(ReadWholeFile(path, false));
    cached = bytes;
    // Replacing lastArchive frees the previous archive's bytes unless a running job still holds
    // them.
    lastArchive = bytes;
    return bytes;
}

} // namespace

// A negative memberIndex means a plain file opened by path; otherwise the member is opened from
// the archive's shared bytes.
TOpenResult OpenBatchInput(TSpectrumFile& file, const TBatchInput& input, bool postLoadSteps,
                           TFileCrc fileCrc) {
    if (input.memberIndex < 0)
        return OpenFileIntoList(file, input.path, TOptions{}, postLoadSteps, {}, nullptr, false,
                                nullptr, fileCrc);
    std::shared_ptr<const TFileReadResult> archive = ArchiveBytes(input.path);
    // A failed read is shared like any other, so every member opened while it is held gets the
    // same read error.
    if (!archive->ok) {
        TOpenResult failed;
        failed.message = archive->error;
        failed.failure = TOpenFailure::Read;
        return failed;
    }
    // The member is located by the index taken from the listing, not by its name alone.
    TArchiveEntry entry(input.member, -1, 0, false);
    entry.index = input.memberIndex;
    return OpenArchiveEntryIntoList(file, archive->bytes.Span(), input.path, entry, TOptions{},
                                    postLoadSteps, nullptr, false, fileCrc);
}
