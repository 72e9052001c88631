#include "diskmessages.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, kLastDiskCode + 1> kDiskMessages = {
    "",
    "",
    "Internal error!",
    "No specification found!",
    "Bad image size!",
    "Bad directory size!",
    "File read error!",
    "File write error!",
    "Unknown disk format!",
    "Image is corrupt!",
    "Bad Basic program parameters!",
    "Bad numeric array parameters!",
    "Bad alphanumeric array parameters!",
    "Bad byte header parameters!",
    "Bad custom header parameters!",
    "Bad print file parameters!",
    "Bad broken header parameters!",
    "There are headers without bodies. File cannot be saved!",
    "There are bodies without headers. File cannot be saved!",
    "There are data length mismatches. File cannot be saved!",
    "There is at least one duplicate file in the list.\r\nDisk file cannot be saved!",
    "Missing or unmatching disk format block! Use the datablock composer\r\nfor creating a new "
    "one.",
    "Not enough free space on the disk image!\r\n%d bytes free, but %d bytes needed. Saving "
    "aborted.",
    "Not enough directory entries on the disk image!\r\n%d entries free, but %d needed. Saving "
    "aborted.",
    "Bad file body found!",
    "Bad file info found!",
    "Unexpected end of file!",
    "Illegal signature!",
    "Too many files! Only one file allowed!",
    "Bad or missing register information!",
    "Missing 48k RAM block!",
    "Cannot push snapshot registers!",
    "Missing additional 128k ram pages!",
    "Bad open type header parameters!",
    "Bad file length!",
    "Bad create header parameters!",
    "Bad directory capacity!",
    "Missing sub-directory entry!",
    "Bad directory size!",
    "Cannot write SAM-files!",
};

} // namespace

std::string DiskMessage(int code, long long first, long long second) {
    if (code < 0 || code > kLastDiskCode) return {};
    std::string text(kDiskMessages[static_cast<std::size_t>(code)]);
    for (long long number : {first, second}) {
        auto at = text.find("%d");
        if (at == std::string::npos) break;
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

std::string DoesNotFitMessage(const std::string& largestDisk, int code, long long free,
                              long long needed) {
    const bool entries = code == dcNoFreeSlots;
    return "The files do not fit on a standard disk of this type: the largest, a " + largestDisk +
           ", lacks " + std::to_string(needed > free ? needed - free : 0) +
           (entries ? " directory entries" : " bytes") + " (" + std::to_string(free) +
           (entries ? " free, " : " bytes free, ") + std::to_string(needed) +
           " needed). Nothing was written.";
}
