#include "openfile.h"

#include "fileio.h"
#include "model/crc32.h"
#include "model/explode.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "model/textnumbers.h"

TLoadOptions LoadOptionsOf(const TOptions& options) {
    TLoadOptions load;
    load.implodeTzxGroups = options.ImplodeTZXGroups;
    load.pzxCompatibility = options.PZXCompatibilityMode;
    return load;
}

void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options) {
    if (options.AutoExplodeFiles) ExplodeAll(file, !options.ImplodeTZXGroups);
    if (options.AutoExpand) ApplyAutoExpand(file, options.AutoExpandValues);
}

namespace {

// Loads one archive entry; false with the archive's message when it cannot be extracted.
bool LoadEntry(TSpectrumFile& file, const std::vector<std::uint8_t>& archive, const std::string& entry,
               const TOptions& options, TPrompt* prompt, TOpenResult& result) {
    TExtractedEntry extracted = ExtractArchiveEntry(archive, entry, true, kMaxReadableFileSize);
    if (extracted.code != aeOk) {
        result.message = extracted.code == aePassword ? kArchivePasswordMessage : kArchiveUnreadableMessage;
        return false;
    }
    file.Clear();
    result.loadedName = EntryBaseName(entry);
    TLoadOutcome loaded =
        LoadFile(file, extracted.data, result.loadedName, LoadOptionsOf(options), nullptr, true, prompt);
    result.type = loaded.type;
    result.message = loaded.message;
    return loaded.type != 0;
}

} // namespace

TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps, const TArchiveEntryChooser& chooser, TPrompt* prompt) {
    TOpenResult result;
    TFileReadResult read = ReadWholeFile(path);
    if (!read.ok) {
        result.message = read.error;
        return result;
    }
    if (IsArchiveName(path)) {
        result.fromArchive = true;
        std::vector<TArchiveEntry> entries;
        int listed = ListArchive(read.bytes, BuildPatterns({}, kArchiveMemberFlags), false, entries);
        if (listed != alOk) {
            result.message = listed == alNoMatch ? kNoArchiveEntryMessage : kArchiveUnreadableMessage;
            return result;
        }
        if (chooser) {
            std::optional<std::string> entry = chooser(entries);
            if (!entry) {
                result.cancelled = true;
                return result;
            }
            if (!LoadEntry(file, read.bytes, *entry, options, prompt, result)) {
                file.Clear();
                return result;
            }
        } else {
            bool loaded = false;
            for (const TArchiveEntry& entry : entries)
                if ((loaded = LoadEntry(file, read.bytes, entry.name, options, prompt, result))) break;
            if (!loaded) {
                file.Clear();
                return result;
            }
        }
    } else {
        file.Clear();
        result.loadedName = path;
        // The blocks refer to the file's bytes where they hold them as they are.
        std::span<const std::uint8_t> bytes = file.AdoptSource(std::move(read.bytes), read.crc);
        TLoadOutcome loaded = LoadFile(file, bytes, path, LoadOptionsOf(options), nullptr, true, prompt);
        result.type = loaded.type;
        result.message = loaded.message;
    }
    if (result.type == 0) {
        if (result.message.empty()) result.message = "\"" + path + "\" could not be loaded.";
        return result;
    }
    if (postLoadSteps) ApplyPostLoadSteps(file, options);
    file.SetModified(false);
    return result;
}
