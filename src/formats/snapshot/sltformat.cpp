// SLT files (.slt): a Z80 snapshot with level data and screens behind it.

#include "sltformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "simplesnapshot.h"
#include "snapshotops.h"
#include "z80format.h"
#include "z80pages.h"

#include <vector>

namespace {

constexpr int kLevelEntry = 1;
constexpr int kScreenEntry = 3;
constexpr std::size_t kSignatureSize = 6;
constexpr std::size_t kEntrySize = 8;

struct TSltEntry {
    unsigned type;
    unsigned level;
    std::uint32_t length;
};

bool HasSignature(std::span<const std::uint8_t> bytes) {
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 'S' && bytes[4] == 'L' &&
           bytes[5] == 'T';
}

int ReadEntries(TByteReader& reader, std::vector<TSltEntry>& entries) {
    for (;;) {
        if (!reader.Has(kEntrySize)) return sltUnexpectedEnd;
        TSltEntry entry{*reader.U16(), *reader.U16(), *reader.U32()};
        if (entry.type == 0 && entry.level == 0 && entry.length == 0) return sltOk;
        entries.push_back(entry);
    }
}

int ReadEntryData(TSpectrumFile& file, TByteReader& reader, const TSltEntry& entry) {
    if (!reader.Has(entry.length)) return sltUnexpectedEnd;
    auto packed = reader.Bytes(entry.length);
    if (!packed) return sltReadError;
    // Level data have no end marker; only the limit bounds what they unpack to.
    auto data = DecodeZ80Block(*packed, false, kMaxSltLevelSize);
    if (!data) return sltUncompressError;
    if (entry.type == kLevelEntry) {
        file.AddDataBlock(btLevelData, false, std::move(*data), -1, {entry.level});
    } else {
        file.AddDataBlock(btScreenSection, false, std::move(*data), -1);
        // For screens the level field holds the border colour.
        file.AddItem(btScreenBorder, true, {entry.level});
    }
    return sltOk;
}

} // namespace

int LoadSLT(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSlt, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (ReadZ80Version3(file, reader, true) != z80Ok) {
        reader.Seek(0);
        if (ReadZ80Version2(file, reader, true) != z80Ok) return sltNoSnapshot;
    }
    if (!reader.Has(kSignatureSize)) return sltUnexpectedEnd;
    if (!HasSignature(*reader.Bytes(kSignatureSize))) return sltInvalidSignature;
    std::vector<TSltEntry> entries;
    if (int code = ReadEntries(reader, entries); code != sltOk) return code;

    // Offsets are sums of 32-bit lengths: kept in 64 bits and checked
    // against the file before every seek.
    std::uint64_t dataPosition = reader.Position();
    for (const TSltEntry& entry : entries) {
        bool wanted = entry.type == kLevelEntry || entry.type == kScreenEntry;
        if (wanted && entry.length > 0) {
            if (dataPosition > reader.Size()) return sltUnexpectedEnd;
            reader.Seek(static_cast<std::size_t>(dataPosition));
            if (int code = ReadEntryData(file, reader, entry); code != sltOk) return code;
        }
        dataPosition += entry.length;
    }
    return sltOk;
}

std::string SltMessage(int code) {
    switch (code) {
    case sltOk:
        return {};
    case sltReadError:
        return "File read error!";
    case sltUnexpectedEnd:
        return "Unexpected end of file!";
    case sltNoSnapshot:
        return "Cannot read included Z80 snapshot!";
    case sltUncompressError:
        return "Uncompressing error!";
    case sltInvalidSignature:
        return "Invalid signature!";
    default:
        return "Internal error!";
    }
}

TFormatResult ReadSltFile(TSpectrumFile& file, const TReadRequest& request) {
    int code = LoadSLT(file, request.bytes, request.crcText, request.fileSize);
    return SnapshotReadResult(code, SltMessage(code));
}
