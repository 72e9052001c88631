// SPDX-License-Identifier: GPL-3.0-or-later
// SLT files (.slt): a Z80 snapshot with level data and screens behind it.

#include "sltformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"
#include "z80format.h"
#include "z80pages.h"

#include <vector>

namespace {

// Only level entries (1) and screen entries (3) are unpacked. Every other type is skipped, but its
// length still counts towards the offsets of the data after it.
constexpr int kLevelEntry = 1;
constexpr int kScreenEntry = 3;
constexpr std::size_t kSignatureSize = 6;
constexpr std::size_t kEntrySize = 8;

// One 8-byte table entry: a 16-bit type, a 16-bit level and a 32-bit length of packed data.
struct TSltEntry {
    unsigned type;
    unsigned level;
    std::uint32_t length;
};

// The caller checks that at least kSignatureSize bytes are present. The signature is three zero
// bytes followed by "SLT".
bool HasSignature(std::span<const std::uint8_t> bytes) {
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 'S' && bytes[4] == 'L' &&
           bytes[5] == 'T';
}

// Entries are read until an all-zero entry, which is not stored. A table that runs out before that
// entry is an unexpected end. An entry with only some fields zero is kept.
TSltResult ReadEntries(TByteReader& reader, std::vector<TSltEntry>& entries) {
    for (;;) {
        if (!reader.Has(kEntrySize)) return TSltResult::UnexpectedEnd;
        // Has(kEntrySize) has just passed, so the three reads cannot fail. The fields of a braced
        // initialiser are evaluated left to right, which keeps the file order: type, level,
        // length.
        TSltEntry entry{*reader.U16(), *reader.U16(), *reader.U32()};
        if (entry.type == 0 && entry.level == 0 && entry.length == 0) return TSltResult::Ok;
        entries.push_back(entry);
    }
}

// Reads and unpacks the data at the reader's current position. Any type other than a level is
// handled as a screen; the caller only passes types 1 and 3.
TSltResult ReadEntryData(TSpectrumFile& file, TByteReader& reader, const TSltEntry& entry) {
    if (!reader.Has(entry.length)) return TSltResult::UnexpectedEnd;
    auto packed = reader.Bytes(entry.length);
    if (!packed) return TSltResult::ReadError;
    // Level data have no end marker; only the limit bounds what they unpack to.
    auto data = DecodeZ80Block(*packed, false, kMaxSltLevelSize);
    if (!data) return TSltResult::UncompressError;
    if (entry.type == kLevelEntry) {
        file.AddDataBlock(btLevelData, false, std::move(*data), -1, {entry.level});
    } else {
        file.AddDataBlock(btScreenSection, false, std::move(*data), -1);
        // For screens the level field holds the border colour.
        file.AddItem(btScreenBorder, true, {entry.level});
    }
    return TSltResult::Ok;
}

} // namespace

// The table ends at some position P. The packed data of the entries then follow one another from
// P, in table order. The snapshot is tried as version 3 first; on failure the reader goes back to
// 0 for version 2.
TSltResult LoadSLT(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSlt, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (ReadZ80Version3(file, reader, true) != TZ80Result::Ok) {
        reader.Seek(0);
        if (ReadZ80Version2(file, reader, true) != TZ80Result::Ok) return TSltResult::NoSnapshot;
    }
    if (!reader.Has(kSignatureSize)) return TSltResult::UnexpectedEnd;
    if (!HasSignature(*reader.Bytes(kSignatureSize))) return TSltResult::InvalidSignature;
    std::vector<TSltEntry> entries;
    if (TSltResult code = ReadEntries(reader, entries); code != TSltResult::Ok) return code;

    // Offsets are sums of 32-bit lengths: kept in 64 bits and checked
    // against the file before every seek.
    std::uint64_t dataPosition = reader.Position();
    for (const TSltEntry& entry : entries) {
        bool wanted = entry.type == kLevelEntry || entry.type == kScreenEntry;
        if (wanted && entry.length > 0) {
            // A position equal to the size passes this test. ReadEntryData then reports the
            // unexpected end, because the length is positive. Example: the table ends at 1000 and
            // the entries are type 2 with length 500, then type 1 with length 300. The level data
            // are read from 1500.
            if (dataPosition > reader.Size()) return TSltResult::UnexpectedEnd;
            reader.Seek(static_cast<std::size_t>(dataPosition));
            if (TSltResult code = ReadEntryData(file, reader, entry); code != TSltResult::Ok)
                return code;
        }
        // The length is added for every entry, wanted or not, and even when empty.
        dataPosition += entry.length;
    }
    return TSltResult::Ok;
}

namespace {

constexpr TCodeMessages<TSltResult> kSltMessages({
    {TSltResult::Ok, ""},
    {TSltResult::ReadError, "File read error!"},
    {TSltResult::UnexpectedEnd, "Unexpected end of file!"},
    {TSltResult::NoSnapshot, "Cannot read included Z80 snapshot!"},
    {TSltResult::UncompressError, "Uncompressing error!"},
    {TSltResult::InvalidSignature, "Invalid signature!"},
});

} // namespace

std::string SltMessage(TSltResult code) {
    return std::string(kSltMessages[code]);
}

TFormatResult ReadSltFile(TSpectrumFile& file, const TReadRequest& request) {
    TSltResult code = LoadSLT(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SltMessage(code));
}
