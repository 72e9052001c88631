// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskmessages.h"

#include "model/codemessages.h"

#include <string_view>

namespace {

// Gives one text per code from Ok to SamFile; Ok and Cancelled have empty text, so they show
// nothing. NoFreeSpace and NoFreeSlots each hold two %d marks that DiskMessage fills with the free
// and needed counts. Line breaks in the texts are CRLF. BadDirectorySize and BadSubdirectorySize
// share one text, so a user cannot tell them apart.
constexpr TCodeMessages<TDiskCode> kDiskMessages({
    {TDiskCode::Ok, ""},
    {TDiskCode::Cancelled, ""},
    {TDiskCode::InternalError, "Internal error!"},
    {TDiskCode::NoSpecification, "No specification found!"},
    {TDiskCode::BadImageSize, "Bad image size!"},
    {TDiskCode::BadDirectorySize, "Bad directory size!"},
    {TDiskCode::ReadError, "File read error!"},
    {TDiskCode::WriteError, "File write error!"},
    {TDiskCode::UnknownFormat, "Unknown disk format!"},
    {TDiskCode::CorruptImage, "Image is corrupt!"},
    {TDiskCode::BadProgramHeader, "Bad Basic program parameters!"},
    {TDiskCode::BadNumberArrayHeader, "Bad numeric array parameters!"},
    {TDiskCode::BadCharArrayHeader, "Bad alphanumeric array parameters!"},
    {TDiskCode::BadBytesHeader, "Bad byte header parameters!"},
    {TDiskCode::BadCustomHeader, "Bad custom header parameters!"},
    {TDiskCode::BadPrintHeader, "Bad print file parameters!"},
    {TDiskCode::BadBrokenHeader, "Bad broken header parameters!"},
    {TDiskCode::HeaderWithoutBody, "There are headers without bodies. File cannot be saved!"},
    {TDiskCode::BodyWithoutHeader, "There are bodies without headers. File cannot be saved!"},
    {TDiskCode::LengthMismatch, "There are data length mismatches. File cannot be saved!"},
    {TDiskCode::DuplicateFile,
     "There is at least one duplicate file in the list.\r\nDisk file cannot be saved!"},
    {TDiskCode::MissingGeometry, "Missing or unmatching disk format block! Use the datablock "
                                 "composer\r\nfor creating a new one."},
    {TDiskCode::NoFreeSpace, "Not enough free space on the disk image!\r\n%d bytes free, but %d "
                             "bytes needed. Saving aborted."},
    {TDiskCode::NoFreeSlots, "Not enough directory entries on the disk image!\r\n%d entries free, "
                             "but %d needed. Saving aborted."},
    {TDiskCode::BadFileBody, "Bad file body found!"},
    {TDiskCode::BadFileInfo, "Bad file info found!"},
    {TDiskCode::UnexpectedEnd, "Unexpected end of file!"},
    {TDiskCode::IllegalSignature, "Illegal signature!"},
    {TDiskCode::TooManyFiles, "Too many files! Only one file allowed!"},
    {TDiskCode::BadRegisters, "Bad or missing register information!"},
    {TDiskCode::Missing48kRam, "Missing 48k RAM block!"},
    {TDiskCode::CannotPushRegisters, "Cannot push snapshot registers!"},
    {TDiskCode::Missing128kPages, "Missing additional 128k ram pages!"},
    {TDiskCode::BadOpentypeHeader, "Bad open type header parameters!"},
    {TDiskCode::BadFileLength, "Bad file length!"},
    {TDiskCode::BadCreateHeader, "Bad create header parameters!"},
    {TDiskCode::BadDirectoryCapacity, "Bad directory capacity!"},
    {TDiskCode::MissingSubdirectory, "Missing sub-directory entry!"},
    {TDiskCode::BadSubdirectorySize, "Bad directory size!"},
    {TDiskCode::SamFile, "Cannot write SAM-files!"},
});

} // namespace

// Fills %d marks left to right, first then second; a text with no marks comes back unchanged, and
// with one mark the second number is unused. Example: NoFreeSpace with 1000 and 5000 reads
// "...1000 bytes free, but 5000 bytes needed...".
std::string DiskMessage(TDiskCode code, long long first, long long second) {
    std::string text(kDiskMessages[code]);
    for (long long number : {first, second}) {
        // Each search starts again at the front, which works because the digits and minus sign
        // just inserted never form "%d".
        auto at = text.find("%d");
        if (at == std::string::npos) break;
        // Replaces exactly the two characters of the mark with the number's decimal text.
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

std::string DoesNotFitMessage(const std::string& largestDisk, TDiskCode code, long long free,
                              long long needed) {
    // Code 23 counts directory entries; any other code, code 22 among them, is worded in bytes.
    const bool entries = code == TDiskCode::NoFreeSlots;
    // The shortfall is needed minus free, clamped to 0; example: a code-22 call with free 1000 and
    // needed 1500 says it lacks 500 bytes (1000 bytes free, 1500 needed), and a code-23 call with
    // 5 and 8 says it lacks 3 directory entries (5 free, 8 needed).
    return "The files do not fit on a standard disk of this type: the largest, a " + largestDisk +
           ", lacks " + std::to_string(needed > free ? needed - free : 0) +
           (entries ? " directory entries" : " bytes") + " (" + std::to_string(free) +
           (entries ? " free, " : " bytes free, ") + std::to_string(needed) +
           " needed). Nothing was written.";
}
