// SPDX-License-Identifier: GPL-3.0-or-later
#include "openfile.h"

#include "mappedfile.h"
#include "recordingattach.h"

#include <algorithm>
#include <filesystem>

#include "fileio.h"
#include "formats/archive/archivekinds.h"
#include "formats/loadsave.h"
#include "model/crc32.h"
#include "model/explode.h"
#include "model/filetypes.h"
#include "model/loadbudget.h"
#include "model/textnumbers.h"

// Only these two settings come from the options. showMessages and the rest are set by each caller.
TLoadOptions LoadOptionsOf(const TOptions& options) {
    TLoadOptions load;
    load.implodeTzxGroups = options.ImplodeTZXGroups;
    load.pzxCompatibility = options.PZXCompatibilityMode;
    return load;
}

void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options) {
    // Exploding runs first, so automatic expansion works on the blocks it leaves.
    if (options.AutoExplodeFiles) ExplodeAll(file, !options.ImplodeTZXGroups);
    if (options.AutoExpand) ApplyAutoExpand(file, options.AutoExpandValues);
}

bool OpensAsArchive(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (IsArchiveName(path)) return true;
    // A known archive name always opens as an archive. The contents are examined only when the
    // name has no known file type, so a tape file whose bytes happen to look like an archive still
    // loads as a tape.
    return FileTypeOfName(path) == 0 && LooksLikeReadableArchive(bytes);
}

namespace {

// Loads one archive entry; false with the archive's message when it cannot be extracted.
bool LoadEntry(TSpectrumFile& file, std::span<const std::uint8_t> archive,
               const TArchiveEntry& entry, const TLoadOptions& load, TPrompt* prompt,
               TOpenResult& result, TFileCrc fileCrc, TProgress* progress = nullptr) {
    // The member's unpacked bytes count against the load's budget with its blocks.
    TLoadScope budget;
    // These are filled in before anything can fail, so every failure still names the member it
    // concerns.
    result.memberIndex = entry.index;
    result.loadedName = EntryBaseName(entry.name);
    result.memberSize = entry.size;
    result.memberCrcText.clear();
    // Nor is more unpacked than the budget could hold.
    TArchiveLimits limits;
    limits.entrySize = std::min(limits.entrySize, LoadBudgetBytes());
    // A declared size larger than the whole budget is refused without unpacking anything. A size
    // of 0 is not refused here, and the real size is charged after extraction instead.
    if (entry.size > 0 && static_cast<std::uint64_t>(entry.size) > LoadBudgetBytes()) {
        result.message = LoadBudgetMessage(LoadBudgetBytes(), 0);
        result.failure = TOpenFailure::Load;
        result.overBudget = true;
        return false;
    }
    TExtractedEntry extracted =
        ExtractArchiveEntry(archive, entry.index, fileCrc == TFileCrc::Shown, limits);
    if (extracted.code != TArchiveExtractResult::Ok) {
        result.message = extracted.code == TArchiveExtractResult::Password
                             ? kArchivePasswordMessage
                             : kArchiveUnreadableMessage;
        result.failure = TOpenFailure::Archive;
        return false;
    }
    // The unpacked size replaces the size the archive declared.
    result.memberSize = static_cast<std::int64_t>(extracted.data.size());
    result.memberCrcText = extracted.crcText;
    try {
        // This charge falls within the TLoadScope opened above, which lasts until the blocks are
        // loaded, so the member and its blocks count together.
        ChargeLoad(extracted.data.size(), false);
    } catch (const TLoadBudgetExceeded& exceeded) {
        result.message = LoadBudgetMessage(exceeded.capacity, exceeded.blocks);
        result.failure = TOpenFailure::Load;
        result.overBudget = true;
        return false;
    }
    file.Clear();
    TLoadOutcome loaded = LoadFile(file, extracted.data, result.loadedName, load, progress,
                                   fileCrc == TFileCrc::Shown, prompt);
    result.type = loaded.type;
    result.message = loaded.message;
    // Type 0 means the loader recognised nothing, whatever message it gave.
    result.failure = loaded.type != 0 ? TOpenFailure::None : TOpenFailure::Load;
    result.overBudget = loaded.overBudget;
    return loaded.type != 0;
}

// Entries are matched by their index field, not by their position, because the listing may be
// sorted.
const TArchiveEntry* EntryAt(const std::vector<TArchiveEntry>& entries, int index) {
    for (const TArchiveEntry& entry : entries)
        if (entry.index == index) return &entry;
    return nullptr;
}

// The steps after a load: a message for a failure, the post-load steps.
// A load the user stopped failed for no reason worth a message.
TOpenResult& MarkIfStopped(TOpenResult& result, TProgress* progress) {
    if (progress && progress->Stopped()) {
        result.message.clear();
        result.failure = TOpenFailure::Stopped;
    }
    return result;
}

TOpenResult& FinishOpen(TSpectrumFile& file, const std::string& path, const TOptions& options,
                        bool postLoadSteps, TOpenResult& result, TProgress* progress = nullptr) {
    // A load the user stopped is not reported as a failure, even when it produced no type.
    if (result.type == 0 && progress && progress->Stopped()) return MarkIfStopped(result, progress);
    if (result.type == 0) {
        // When the loader gave no reason, a plain message naming the path is used.
        if (result.message.empty()) result.message = "\"" + path + "\" could not be loaded.";
        result.failure = TOpenFailure::Load;
        return result;
    }
    if (postLoadSteps) ApplyPostLoadSteps(file, options);
    // This comes after the post-load steps, so automatic exploding or expanding does not leave the
    // list marked as changed.
    file.SetModified(false);
    return result;
}

} // namespace

std::optional<int> FindArchiveMember(const std::vector<TArchiveEntry>& entries,
                                     const std::string& wanted) {
    auto firstWhere = [&entries](auto matches) {
        const TArchiveEntry* found = nullptr;
        for (const TArchiveEntry& entry : entries)
            if (matches(entry) && (!found || entry.index < found->index)) found = &entry;
        return found;
    };
    const TArchiveEntry* found =
        firstWhere([&](const TArchiveEntry& entry) { return entry.name == wanted; });
    // Only when no full path matches is the bare name tried. For example, wanted "x.tap" with
    // entries "x.tap" at index 5 and "d/x.tap" at index 2 gives 5, while "d/x.tap" alone would
    // give 2.
    if (!found)
        found = firstWhere(
            [&](const TArchiveEntry& entry) { return EntryBaseName(entry.name) == wanted; });
    if (!found) return std::nullopt;
    return found->index;
}

TOpenRequest SplitOpenRequest(const std::string& text) {
    std::error_code code;
    // The whole text is tried first, so a file whose own name contains '|' still opens as itself.
    if (std::filesystem::is_regular_file(text, code)) return {text, ""};
    for (std::size_t bar = text.find('|'); bar != std::string::npos;
         bar = text.find('|', bar + 1)) {
        std::string path = text.substr(0, bar);
        // The leftmost bar that leaves an existing file wins. For example, "games.zip|d/x.tap"
        // with games.zip present gives {"games.zip", "d/x.tap"}.
        if (std::filesystem::is_regular_file(path, code)) return {path, text.substr(bar + 1)};
    }
    return {text, ""};
}

std::string ArchiveMemberPatterns() {
    return BuildPatterns({}, kArchiveMemberFlags);
}

std::string OpenDialogFilter() {
    constexpr std::string_view kArchiveGroup = "All compressed archives";
    constexpr std::size_t kPatternLimit = 250;
    std::string patterns;
    for (const TFormatDescriptor* kind : ArchiveKinds()) {
        if (!kind->archive.read) continue;
        for (const std::string& extension : ArchiveKindExtensions(*kind)) {
            std::string pattern = "*." + extension;
            // The break ends only this kind's extensions. A later kind may still add shorter
            // patterns that fit under the limit.
            if (patterns.size() + 1 + pattern.size() >= kPatternLimit) break;
            patterns += (patterns.empty() ? "" : ";") + pattern;
        }
    }
    std::string filter = BuildFilter({}, kOpenDialogFlags, true);
    // "description|patterns|description|patterns...": the group's two items are replaced.
    std::string head = std::string(kArchiveGroup) + " (";
    // The group's description is searched either at the very start of the filter or just after a
    // '|', so a match inside another description's text is not taken.
    std::size_t start = filter.rfind(head, 0) == 0 ? 0 : filter.find("|" + head);
    if (start == std::string::npos) return filter;
    if (start != 0) ++start;
    std::size_t bar = filter.find('|', start);
    std::size_t end = bar == std::string::npos ? std::string::npos : filter.find('|', bar + 1);
    std::string group = head + patterns + ")|" + patterns;
    // The replacement runs from the description to the bar after its patterns. If no such bar
    // exists, the group is the last one and everything after its start is replaced.
    filter.replace(start, end == std::string::npos ? std::string::npos : end - start, group);
    return filter;
}

TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps, const TArchiveEntryChooser& chooser,
                             TPrompt* prompt, bool showMessages, TProgress* progress,
                             TFileCrc fileCrc) {
    TOpenResult result;
    // This count is taken before reading and compared once the blocks are loaded, to catch a
    // mapped file that was cut short.
    std::uint64_t changes = MappedFileChangeCount();
    bool withCrc = fileCrc == TFileCrc::Shown;
    TFileReadResult read = ReadWholeFile(path, withCrc);
    if (!read.ok) {
        result.message = read.error;
        result.failure = TOpenFailure::Read;
        return result;
    }
    TLoadOptions load = LoadOptionsOf(options);
    load.showMessages = showMessages;
    if (OpensAsArchive(path, read.bytes.Span())) {
        result.fromArchive = true;
        // The dialog shows the entries sorted; without one they are tried in archive order.
        TArchiveListing listing = ListArchive(read.bytes.Span(), path, ArchiveMemberPatterns(),
                                              static_cast<bool>(chooser));
        if (listing.code != TArchiveListResult::Ok) {
            result.message = ArchiveListMessage(listing);
            result.failure = TOpenFailure::Archive;
            return result;
        }
        if (chooser) {
            // A chooser that returns nothing, or an index the listing does not hold, counts as the
            // user cancelling.
            std::optional<int> chosen = chooser(listing.entries);
            const TArchiveEntry* entry = chosen ? EntryAt(listing.entries, *chosen) : nullptr;
            if (!entry) {
                result.cancelled = true;
                result.failure = TOpenFailure::Cancelled;
                return result;
            }
            if (!LoadEntry(file, read.bytes.Span(), *entry, load, prompt, result, fileCrc,
                           progress)) {
                file.Clear();
                return MarkIfStopped(result, progress);
            }
        } else {
            bool loaded = false;
            // Without a chooser, each member is tried in turn until one loads. The result then
            // holds the last failed member's message.
            for (const TArchiveEntry& entry : listing.entries) {
                if ((loaded = LoadEntry(file, read.bytes.Span(), entry, load, prompt, result,
                                        fileCrc, progress)))
                    break;
                // The loop stops early when the user stops it, or when a member is over budget,
                // rather than unpacking further members.
                if ((progress && progress->Stopped()) || result.overBudget) break;
            }
            if (!loaded) {
                file.Clear();
                return MarkIfStopped(result, progress);
            }
        }
    } else {
        file.Clear();
        result.loadedName = path;
        // The blocks refer to the file's bytes where they hold them as they are.
        std::span<const std::uint8_t> bytes = file.AdoptSource(
            std::move(read.bytes), withCrc ? std::optional<std::uint32_t>(read.crc) : std::nullopt);
        TLoadOutcome loaded = LoadFile(file, bytes, path, load, progress, withCrc, prompt);
        result.type = loaded.type;
        result.message = loaded.message;
        result.overBudget = loaded.overBudget;
        // Blocks read from a recording keep a handle to it, for showing the signal under them.
        if (loaded.type == ftWav) AttachRecordingSource(file, path);
        if (MappedFileChangedSince(changes)) {
            // What was read is partly zeros: nothing of it is to be trusted.
            file.Clear();
            result.type = ftNone;
            result.message = std::string(kFileChangedWhileReadMessage);
            result.failure = TOpenFailure::Read;
            return result;
        }
    }
    return FinishOpen(file, path, options, postLoadSteps, result, progress);
}

// Raw bytes are never treated as an archive, and post-load steps always run on them.
TOpenResult OpenBytesIntoList(TSpectrumFile& file, TBlockBytes bytes, const std::string& path,
                              const TOptions& options, TPrompt* prompt, TProgress* progress) {
    TOpenResult result;
    file.Clear();
    result.loadedName = path;
    std::span<const std::uint8_t> adopted = file.AdoptSource(std::move(bytes));
    TLoadOutcome loaded =
        LoadFile(file, adopted, path, LoadOptionsOf(options), progress, true, prompt);
    result.type = loaded.type;
    result.message = loaded.message;
    // A failed load leaves no partial blocks, and FinishOpen then supplies the message.
    if (loaded.type == ftNone) file.Clear();
    return FinishOpen(file, path, options, true, result, progress);
}

TOpenResult OpenArchiveEntryIntoList(TSpectrumFile& file, std::span<const std::uint8_t> archive,
                                     const std::string& archivePath, const TArchiveEntry& entry,
                                     const TOptions& options, bool postLoadSteps, TPrompt* prompt,
                                     bool showMessages, TFileCrc fileCrc) {
    TOpenResult result;
    result.fromArchive = true;
    TLoadOptions load = LoadOptionsOf(options);
    load.showMessages = showMessages;
    // No progress is passed to this load, so it cannot be stopped part way.
    if (!LoadEntry(file, archive, entry, load, prompt, result, fileCrc)) {
        file.Clear();
        return result;
    }
    return FinishOpen(file, archivePath, options, postLoadSteps, result);
}
