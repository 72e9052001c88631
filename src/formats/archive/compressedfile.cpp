// SPDX-License-Identifier: GPL-3.0-or-later
#include "compressedfile.h"

#include "archivekinds.h"
#include "model/crc32.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "zipdirectory.h"

#include "archivelibrary.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fnmatch.h>
#include <memory>
#include <unordered_map>

namespace {

// Only called once ListArchive or ExtractArchiveEntry found the library loaded.
const TArchiveFunctions& Lib() {
    return *ArchiveLibrary();
}

using TArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr unsigned kOwnerWrite = 0200;

// Asked for a password, the archive gets none; the request is only noted.
struct TPasswordRequest {
    bool asked = false;
};

const char* RefusePassword(archive*, void* data) {
    static_cast<TPasswordRequest*>(data)->asked = true;
    return nullptr;
}

// How the bytes were found readable: as an archive of entries, or as one
// compressed file (the raw format behind a real compression filter).
enum class TReaderKind { Archive, SingleFile };

struct TReader {
    TArchivePtr handle{nullptr, Lib().archive_read_free};
    TReaderKind kind = TReaderKind::Archive;
    archive_entry* firstHeader = nullptr;
    int firstResult = ARCHIVE_FATAL;
};

// Only kinds that unpack from memory alone: libarchive's "all" would also
// take mtree, whose entries name files on this machine to read.
TArchivePtr NewReader(TReaderKind kind, TPasswordRequest& password) {
    TArchivePtr reader(Lib().archive_read_new(), Lib().archive_read_free);
    archive* handle = reader.get();
    Lib().archive_read_support_filter_gzip(handle);
    Lib().archive_read_support_filter_bzip2(handle);
    Lib().archive_read_support_filter_xz(handle);
    Lib().archive_read_support_filter_lzma(handle);
    Lib().archive_read_support_filter_compress(handle);
    Lib().archive_read_support_filter_uu(handle);
    Lib().archive_read_support_filter_zstd(handle);
    if (kind == TReaderKind::SingleFile) {
        Lib().archive_read_support_format_raw(handle);
    } else {
        Lib().archive_read_support_format_zip(handle);
        Lib().archive_read_support_format_rar(handle);
        Lib().archive_read_support_format_rar5(handle);
        Lib().archive_read_support_format_7zip(handle);
        Lib().archive_read_support_format_lha(handle);
        Lib().archive_read_support_format_cab(handle);
        Lib().archive_read_support_format_tar(handle);
        Lib().archive_read_support_format_cpio(handle);
    }
    Lib().archive_read_set_passphrase_callback(handle, &password, &RefusePassword);
    return reader;
}

// Opens the bytes as an archive, or failing that as one compressed file; the
// first header is read already.
TReader OpenReader(std::span<const std::uint8_t> bytes, TPasswordRequest& password) {
    TReader reader;
    for (TReaderKind kind : {TReaderKind::Archive, TReaderKind::SingleFile}) {
        reader.handle = NewReader(kind, password);
        reader.kind = kind;
        if (Lib().archive_read_open_memory(reader.handle.get(), bytes.data(), bytes.size()) !=
            ARCHIVE_OK)
            continue;
        reader.firstResult =
            Lib().archive_read_next_header(reader.handle.get(), &reader.firstHeader);
        if (kind == TReaderKind::Archive) {
            // No kind bid for the bytes: no format was chosen.
            bool unknownFormat = reader.firstResult == ARCHIVE_FATAL &&
                                 Lib().archive_format(reader.handle.get()) == 0;
            if (!unknownFormat) return reader;
            continue;
        }
        // Raw reads anything; without a compression filter it is no archive.
        bool compressed = Lib().archive_filter_count(reader.handle.get()) > 1;
        if (reader.firstResult == ARCHIVE_OK && compressed) return reader;
    }
    reader.handle.reset();
    return reader;
}

bool MatchesMasks(const std::string& name, std::string_view masks) {
    std::string base = EntryBaseName(name);
    if (base.empty()) return false;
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

std::string AttributesOf(archive_entry* header, const std::string& name) {
    std::string attributes = "....";
    if ((Lib().archive_entry_perm(header) & kOwnerWrite) == 0) attributes[0] = 'R';
    std::string base = EntryBaseName(name);
    if (!base.empty() && base[0] == '.') attributes[1] = 'H';
    return attributes;
}

// Reads the current entry's data, at most limit bytes; not ok when it cannot
// be read (or is larger).
struct TDataRead {
    bool ok = false;
    bool tooLarge = false;
    std::vector<std::uint8_t> data;
};

TDataRead ReadEntryData(archive* handle, std::uint64_t limit) {
    TDataRead read;
    std::vector<std::uint8_t> chunk(kChunkSize);
    while (true) {
        la_ssize_t got = Lib().archive_read_data(handle, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
            read.data.clear();
            return read;
        }
        auto count = static_cast<std::size_t>(got);
        if (read.data.size() + count > limit) {
            read.data.clear();
            read.tooLarge = true;
            return read;
        }
        read.data.insert(read.data.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(count));
    }
    read.ok = true;
    return read;
}

// Whether the stream has gone past what may be unpacked for one archive.
bool PastStreamLimit(archive* handle, const TArchiveLimits& limits) {
    la_int64_t position = Lib().archive_filter_bytes(handle, 0);
    return position > 0 && static_cast<std::uint64_t>(position) > limits.streamSize;
}

// Whether the library met encryption it was given no password for (some
// kinds report it as an error instead of asking).
bool MetEncryption(archive* handle, const TPasswordRequest& password) {
    if (password.asked || Lib().archive_read_has_encrypted_entries(handle) > 0) return true;
    const char* error = Lib().archive_error_string(handle);
    std::string_view text = error ? error : "";
    return text.find("ncrypt") != std::string_view::npos ||
           text.find("assphrase") != std::string_view::npos;
}

bool IsListable(const TReader& reader, archive_entry* header) {
    return reader.kind == TReaderKind::SingleFile ||
           Lib().archive_entry_filetype(header) == AE_IFREG;
}

bool EntryTextLess(const TArchiveEntry& a, const TArchiveEntry& b) {
    std::string left = ArchiveEntryText(a), right = ArchiveEntryText(b);
    return left != right ? left < right : a.index < b.index;
}

} // namespace

std::string EntryBaseName(std::string_view entryName) {
    std::size_t slash = entryName.find_last_of("/\\");
    std::string base(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
    if (base == "." || base == "..") base.clear();
    return base;
}

namespace {
// A ZIP stores each member's CRC-32 in its central directory: the column
// shows it from there. Other kinds' members show theirs once opened.
void FillStoredCrcs(std::span<const std::uint8_t> bytes, std::vector<TArchiveEntry>& entries) {
    std::unordered_map<std::string, std::uint32_t> crcs;
    for (TZipDirectoryEntry& stored : ReadZipDirectory(bytes))
        crcs.emplace(std::move(stored.name), stored.crc);
    for (TArchiveEntry& entry : entries) {
        auto found = crcs.find(entry.name);
        // An empty member has no CRC in the column, as when it is opened.
        if (found != crcs.end() && entry.size != 0) entry.crcText = HexText(found->second, 8);
    }
}
} // namespace

TArchiveListing ListArchive(std::span<const std::uint8_t> bytes, std::string_view archiveName,
                            std::string_view masks, bool sorted, const TArchiveLimits& limits) {
    TArchiveListing listing;
    if (!ArchiveLibrary()) {
        listing.code = TArchiveListResult::NoLibrary;
        return listing;
    }
    TPasswordRequest password;
    TReader reader = OpenReader(bytes, password);
    if (!reader.handle) {
        listing.kindName = UnsupportedArchiveKind(bytes, archiveName);
        // Bytes that start as a kind the library reads but do not open are a
        // damaged (most often truncated) archive, not something else.
        listing.code = password.asked                    ? TArchiveListResult::Password
                       : !listing.kindName.empty()       ? TArchiveListResult::Unsupported
                       : LooksLikeReadableArchive(bytes) ? TArchiveListResult::Unreadable
                                                         : TArchiveListResult::NoMatch;
        return listing;
    }
    archive* handle = reader.handle.get();
    archive_entry* header = reader.firstHeader;
    int result = reader.firstResult;
    bool failed = false;
    for (int index = 0;; ++index) {
        if (result == ARCHIVE_EOF) break;
        if ((result != ARCHIVE_OK && result != ARCHIVE_WARN) || index >= limits.entryCount) {
            failed = true;
            break;
        }
        if (IsListable(reader, header)) {
            TArchiveEntry entry;
            entry.index = index;
            const char* name = Lib().archive_entry_pathname(header);
            entry.name = reader.kind == TReaderKind::SingleFile ? SingleEntryName(archiveName)
                                                                : std::string(name ? name : "");
            entry.size =
                Lib().archive_entry_size_is_set(header) ? Lib().archive_entry_size(header) : -1;
            entry.modified =
                Lib().archive_entry_mtime_is_set(header) ? Lib().archive_entry_mtime(header) : 0;
            entry.attributes = AttributesOf(header, entry.name);
            entry.encrypted = Lib().archive_entry_is_encrypted(header) != 0;
            if (MatchesMasks(entry.name, masks)) listing.entries.push_back(std::move(entry));
        }
        // A compressed single file holds nothing more.
        if (reader.kind == TReaderKind::SingleFile) break;
        // Names and sizes come from the headers alone: a member's data is
        // passed over (by seeking where the kind allows it), never kept.
        if (Lib().archive_read_data_skip(handle) < ARCHIVE_WARN ||
            PastStreamLimit(handle, limits)) {
            failed = true;
            break;
        }
        result = Lib().archive_read_next_header(handle, &header);
    }
    if (failed && listing.entries.empty()) {
        listing.code = MetEncryption(handle, password) ? TArchiveListResult::Password
                                                       : TArchiveListResult::Unreadable;
        return listing;
    }
    // Read as one compressed file, what should have been a TAR (whose
    // headers did not arrive) is one packed archive: a damaged one.
    if (listing.entries.empty() && reader.kind == TReaderKind::SingleFile &&
        IsArchiveName(SingleEntryName(archiveName))) {
        listing.code = TArchiveListResult::Unreadable;
        return listing;
    }
    if (listing.entries.empty()) {
        listing.code = TArchiveListResult::NoMatch;
        return listing;
    }
    if ((Lib().archive_format(handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP)
        FillStoredCrcs(bytes, listing.entries);
    if (sorted) std::sort(listing.entries.begin(), listing.entries.end(), EntryTextLess);
    listing.code = TArchiveListResult::Ok;
    return listing;
}

TExtractedEntry ExtractArchiveEntry(std::span<const std::uint8_t> bytes, int index, bool computeCrc,
                                    const TArchiveLimits& limits) {
    TExtractedEntry extracted;
    if (!ArchiveLibrary()) return extracted;
    TPasswordRequest password;
    TReader reader = OpenReader(bytes, password);
    if (!reader.handle || index < 0 || index >= limits.entryCount) {
        if (password.asked) extracted.code = TArchiveExtractResult::Password;
        return extracted;
    }
    archive* handle = reader.handle.get();
    archive_entry* header = reader.firstHeader;
    int result = reader.firstResult;
    for (int position = 0; position < index; ++position) {
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) break;
        if (Lib().archive_read_data_skip(handle) < ARCHIVE_WARN || PastStreamLimit(handle, limits))
            return extracted;
        result = Lib().archive_read_next_header(handle, &header);
    }
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
        if (MetEncryption(handle, password)) extracted.code = TArchiveExtractResult::Password;
        return extracted;
    }
    if (!IsListable(reader, header)) return extracted;
    if (Lib().archive_entry_is_encrypted(header)) {
        extracted.code = TArchiveExtractResult::Password;
        return extracted;
    }
    TDataRead read = ReadEntryData(handle, limits.entrySize);
    if (!read.ok) {
        if (!read.tooLarge && MetEncryption(handle, password))
            extracted.code = TArchiveExtractResult::Password;
        return extracted;
    }
    // An empty entry has nothing to open.
    if (read.data.empty()) return extracted;
    extracted.code = TArchiveExtractResult::Ok;
    extracted.data = std::move(read.data);
    if (computeCrc) extracted.crcText = Crc32Text(extracted.data);
    return extracted;
}

std::string ArchiveEntryText(const TArchiveEntry& entry) {
    char time[32] = "";
    if (entry.modified > 0) {
        std::time_t stamp = static_cast<std::time_t>(entry.modified);
        std::tm parts{};
        if (localtime_r(&stamp, &parts)) std::strftime(time, sizeof time, "%Y-%m-%d %H:%M", &parts);
    }
    return entry.name + "\t" + (entry.size >= 0 ? std::to_string(entry.size) : std::string()) +
           "\t\t" + time + "\t" + entry.attributes + "\t" + entry.crcText;
}

std::string ArchiveListMessage(const TArchiveListing& listing) {
    switch (listing.code) {
    case TArchiveListResult::Ok:
        return {};
    case TArchiveListResult::Password:
        return kArchivePasswordMessage;
    case TArchiveListResult::NoMatch:
        return kNoArchiveEntryMessage;
    case TArchiveListResult::Unsupported:
        return "Compressed files of this kind (" + listing.kindName + ") are not supported!";
    case TArchiveListResult::NoLibrary:
        return "Compressed files cannot be opened: " + ArchiveLibraryError();
    default:
        return kArchiveUnreadableMessage;
    }
}
