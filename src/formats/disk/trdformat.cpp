// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdformat.h"

#include "damagedimage.h"
#include "diskgeometry.h"
#include "diskmessages.h"
#include "model/filetypes.h"
#include "trdimage.h"
#include "trdosheader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

namespace {

// An SCL archive consists of this signature, a count byte, that many 14-byte entries, and then
// each file's sectors in entry order.
constexpr std::string_view kSclSignature = "SINCLAIR";
constexpr std::size_t kSclEntrySize = 14;
// A hobeta header holds record bytes 0-12, a zero at byte 13, the sector count at byte 14 and the
// checksum word at bytes 15-16.
constexpr std::size_t kHobetaHeaderSize = 17;
constexpr std::size_t kHobetaZeroOffset = 13;
constexpr std::size_t kHobetaSectorsOffset = 14;
constexpr std::size_t kHobetaChecksumOffset = 15;
constexpr const char* kHobetaCaption = "Hobeta TR-DOS file";

TFormatResult Outcome(TDiskCode code) {
    TFormatResult result;
    result.code = code;
    result.message = DiskMessage(code);
    result.ok = code == TDiskCode::Ok;
    return result;
}

// A file from a 14-byte catalogue header and the bytes of its sectors.
std::unique_ptr<TTRDFile> FileOf(std::span<const std::uint8_t> entry,
                                 std::span<const std::uint8_t> body) {
    auto file = std::make_unique<TTRDFile>();
    // Record bytes 13-14 stay zero here; TrimContent fills them only from a marker it finds in the
    // body.
    std::copy_n(entry.begin(), 13, file->record.begin());
    file->sectorCount = entry[13];
    file->TrimContent(body);
    return file;
}

// The format a hobeta file's information shows: its "$" extension, or for a
// file found by its content under another name, "$" and its type letter.
std::string HobetaFormatText(const TReadRequest& request, std::span<const std::uint8_t> bytes) {
    auto dot = request.fileName.find_last_of('.');
    std::string extension;
    // The extension counts only if the last dot follows every '/', so a dot in a directory name
    // gives no extension.
    if (dot != std::string::npos && request.fileName.find('/', dot) == std::string::npos)
        extension = request.fileName.substr(dot + 1);
    // Without a "$" extension, a printable type letter at byte 8 supplies one, so "game.bin" whose
    // byte 8 is C shows "$C". With neither a letter nor an extension, the file type's first
    // extension is used.
    if (extension.empty() || extension.front() != '$') {
        char letter = bytes.size() > troType ? static_cast<char>(bytes[troType]) : '\0';
        if (letter > ' ' && letter <= '~')
            extension = std::string("$") + letter;
        else if (extension.empty() && !FileTypeEntry(request.fileType).extensions.empty())
            extension = FileTypeEntry(request.fileType).extensions.front();
    }
    // Upper-cases the result, so "$b" shows as "$B".
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

TFormatResult ReadTrdFile(TSpectrumFile& file, const TReadRequest& request) {
    auto image = std::make_unique<TTRDimage>();
    TDiskCode code;
    // An exception while loading is reported as a read error. A failed load clears the disk image
    // and returns before any info items or blocks are added.
    try {
        code = image->LoadImage(request.bytes);
    } catch (const std::exception&) {
        code = TDiskCode::ReadError;
    }
    if (code != TDiskCode::Ok) {
        file.SetDiskImage(nullptr);
        return Outcome(code);
    }
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftTrd, request.crcText, true, request.fileSize);
    AddGeometryBlocks(file, *image);
    if (request.progress) request.progress->SetMaximum(image->Count());
    for (int i = 0; i < image->Count(); ++i) {
        ReportProgress(request.progress, i);
        AddTrDosFileBlocks(file, static_cast<const TTRDFile&>(*image->Item(i)));
    }
    TFormatResult result = Outcome(TDiskCode::Ok);
    // Missing sectors only add a warning: the result stays ok and each file is still listed.
    if (image->Damaged()) ReportDamagedImage(result, request, image->filesWithMissingSectors);
    // The image moves into the file only after its items have been used to add the blocks.
    file.SetDiskImage(std::move(image));
    return result;
}

TFormatResult ReadSclFile(TSpectrumFile& file, const TReadRequest& request) {
    std::span<const std::uint8_t> bytes = request.bytes;
    TUpdateGuard guard(file);
    // The info items are added before the checks, so a failing archive still shows them.
    AddFileInfoItems(file, ftScl, request.crcText, true, request.fileSize);
    // Requires at least the signature and the count byte, which is 9 bytes.
    if (bytes.size() < kSclSignature.size() + 1) return Outcome(TDiskCode::UnexpectedEnd);
    if (!std::equal(kSclSignature.begin(), kSclSignature.end(), bytes.begin()))
        return Outcome(TDiskCode::IllegalSignature);
    std::size_t count = bytes[kSclSignature.size()];
    std::span<const std::uint8_t> rest = bytes.subspan(kSclSignature.size() + 1);
    // For example, three entries need 42 bytes after the count byte.
    if (rest.size() < count * kSclEntrySize) return Outcome(TDiskCode::UnexpectedEnd);
    std::span<const std::uint8_t> headers = rest.first(count * kSclEntrySize);
    rest = rest.subspan(count * kSclEntrySize);
    std::vector<std::unique_ptr<TTRDFile>> files;
    TDiskCode code = TDiskCode::Ok;
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = headers.subspan(i * kSclEntrySize, kSclEntrySize);
        std::size_t size = static_cast<std::size_t>(entry[13]) * kTrDosSectorSize;
        // A body cut short stops reading with BadFileBody; the files read before it are still
        // joined and listed.
        if (rest.size() < size) {
            code = TDiskCode::BadFileBody;
            break;
        }
        files.push_back(FileOf(entry, rest.first(size)));
        rest = rest.subspan(size);
    }
    // Split "#" files are joined the same way as in a TRD catalogue.
    JoinTrDosParts(files);
    for (const auto& trdFile : files)
        AddTrDosFileBlocks(file, *trdFile);
    return Outcome(code);
}

TFormatResult ReadHobetaFile(TSpectrumFile& file, const TReadRequest& request) {
    std::span<const std::uint8_t> bytes = request.bytes;
    TUpdateGuard guard(file);
    file.AddFileInfoItems(kHobetaCaption, {HobetaFormatText(request, bytes)}, request.crcText, true,
                          request.fileSize);
    if (bytes.size() < kHobetaHeaderSize) return Outcome(TDiskCode::UnexpectedEnd);
    auto header = bytes.first(kHobetaHeaderSize);
    std::uint16_t stored = static_cast<std::uint16_t>(header[kHobetaChecksumOffset] |
                                                      (header[kHobetaChecksumOffset + 1] << 8));
    // Byte 13 must be zero and the checksum of bytes 0-14 must match the stored word; otherwise
    // the result is BadFileInfo.
    if (header[kHobetaZeroOffset] != 0 || HobetaChecksum(header) != stored)
        return Outcome(TDiskCode::BadFileInfo);
    std::size_t size = static_cast<std::size_t>(header[kHobetaSectorsOffset]) * kTrDosSectorSize;
    std::span<const std::uint8_t> rest = bytes.subspan(kHobetaHeaderSize);
    // Bytes beyond the length the sector count gives are ignored; fewer bytes than that give
    // BadFileBody.
    if (rest.size() < size) return Outcome(TDiskCode::BadFileBody);
    // The 14-byte entry is built like an SCL entry, so FileOf reads both the same way.
    std::array<std::uint8_t, 14> entry{};
    std::copy_n(header.begin(), 13, entry.begin());
    entry[13] = header[kHobetaSectorsOffset];
    AddTrDosFileBlocks(file, *FileOf(entry, rest.first(size)));
    return Outcome(TDiskCode::Ok);
}
