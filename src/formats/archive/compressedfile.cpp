#include "compressedfile.h"

#include "model/crc32.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <ctime>
#include <fnmatch.h>
#include <memory>

namespace {

using TArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A reader over the archive bytes. The raw format comes last in the
// library's bidding, so a single compressed file (.gz, .bz2) reads as one entry.
TArchivePtr OpenReader(const std::vector<std::uint8_t>& bytes) {
    TArchivePtr reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    archive_read_support_format_raw(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) reader.reset();
    return reader;
}

bool MatchesMasks(const std::string& name, std::string_view masks) {
    std::string base = EntryBaseName(name);
    std::size_t start = 0;
    while (start <= masks.size()) {
        std::size_t end = masks.find(';', start);
        if (end == std::string_view::npos) end = masks.size();
        std::string mask(masks.substr(start, end - start));
        if (!mask.empty() && fnmatch(mask.c_str(), base.c_str(), FNM_CASEFOLD) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string EntryBaseName(std::string_view entryName) {
    std::size_t slash = entryName.find_last_of("/\\");
    std::string base(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
    if (base == "." || base == "..") base.clear();
    return base;
}

int ListArchive(const std::vector<std::uint8_t>& bytes, std::string_view masks, bool sorted,
                std::vector<TArchiveEntry>& entries) {
    entries.clear();
    TArchivePtr reader = OpenReader(bytes);
    if (!reader) return alNoMatch;
    archive_entry* header = nullptr;
    bool unreadable = false;
    while (true) {
        int result = archive_read_next_header(reader.get(), &header);
        if (result == ARCHIVE_EOF) break;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            unreadable = entries.empty();
            break;
        }
        if (archive_entry_filetype(header) != AE_IFREG && archive_format(reader.get()) != ARCHIVE_FORMAT_RAW) {
            archive_read_data_skip(reader.get());
            continue;
        }
        TArchiveEntry entry;
        const char* name = archive_entry_pathname(header);
        entry.name = name ? name : "";
        entry.size = archive_entry_size_is_set(header) ? archive_entry_size(header) : -1;
        entry.modified = archive_entry_mtime_is_set(header) ? archive_entry_mtime(header) : 0;
        entry.encrypted = archive_entry_is_encrypted(header) != 0;
        if (MatchesMasks(entry.name, masks)) entries.push_back(entry);
        archive_read_data_skip(reader.get());
    }
    if (unreadable) return alUnreadable;
    if (entries.empty()) return alNoMatch;
    if (sorted)
        std::sort(entries.begin(), entries.end(),
                  [](const TArchiveEntry& a, const TArchiveEntry& b) { return a.name < b.name; });
    return alOk;
}

TExtractedEntry ExtractArchiveEntry(const std::vector<std::uint8_t>& bytes, std::string_view entryName,
                                    bool computeCrc, std::uintmax_t sizeLimit) {
    TExtractedEntry extracted;
    TArchivePtr reader = OpenReader(bytes);
    if (!reader) return extracted;
    archive_entry* header = nullptr;
    while (archive_read_next_header(reader.get(), &header) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(header);
        if (!name || entryName != name) {
            archive_read_data_skip(reader.get());
            continue;
        }
        if (archive_entry_is_encrypted(header)) {
            extracted.code = aePassword;
            return extracted;
        }
        std::uint8_t chunk[65536];
        while (true) {
            la_ssize_t got = archive_read_data(reader.get(), chunk, sizeof chunk);
            if (got == 0) break;
            if (got < 0) {
                const char* error = archive_error_string(reader.get());
                bool password = error && std::string_view(error).find("assphrase") != std::string_view::npos;
                extracted.code = password ? aePassword : aeFailed;
                extracted.data.clear();
                return extracted;
            }
            extracted.data.insert(extracted.data.end(), chunk, chunk + got);
            if (extracted.data.size() > sizeLimit) {
                extracted.data.clear();
                return extracted;
            }
        }
        if (extracted.data.empty()) return extracted;
        extracted.code = aeOk;
        if (computeCrc) extracted.crcText = Crc32Text(extracted.data);
        return extracted;
    }
    return extracted;
}

std::string ArchiveEntryText(const TArchiveEntry& entry) {
    char time[32] = "";
    if (entry.modified > 0) {
        std::time_t stamp = static_cast<std::time_t>(entry.modified);
        std::tm parts{};
        if (gmtime_r(&stamp, &parts)) std::strftime(time, sizeof time, "%Y-%m-%d %H:%M", &parts);
    }
    return entry.name + "\t" + (entry.size >= 0 ? std::to_string(entry.size) : std::string()) + "\t\t" +
           time + "\t" + "...." + "\t";
}
