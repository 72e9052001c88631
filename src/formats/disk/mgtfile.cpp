// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtfile.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the type number kept in record byte 10. The 32 names cover every value the five-bit
// type field can hold, so the lookups over 0-31 in MgtFileTypeName and in the custom-header parser
// meet no gap.
constexpr std::array<const char*, 32> kTypeNames = {"Erased",
                                                    "Basic",
                                                    "Numeric array",
                                                    "String array",
                                                    "Code",
                                                    "Snapshot 48k",
                                                    "Microdrive file",
                                                    "SCREEN$",
                                                    "Special file",
                                                    "Snapshot 128k",
                                                    "Opentype file",
                                                    "Execute file",
                                                    "Subdirectory (UNIDOS)",
                                                    "Create (UNIDOS)",
                                                    "Reserved [14]",
                                                    "Reserved [15]",
                                                    "SAM Basic",
                                                    "SAM Numeric array",
                                                    "SAM String array",
                                                    "SAM Code",
                                                    "SAM SCREEN$",
                                                    "Subdirectory (MASTERDOS)",
                                                    "SAM Driver app",
                                                    "SAM Driver boot",
                                                    "EDOS Nomen",
                                                    "EDOS System",
                                                    "EDOS Overlay",
                                                    "Reserved [27]",
                                                    "EDOS HDos",
                                                    "EDOS HDir",
                                                    "EDOS HDisk",
                                                    "EDOS HFree"};
// In directory byte 0 the low five bits are the file type and bits 6 and 7 are the two attribute
// flags. SetFromEntry spreads them into record bytes 10, 11 and 12.
constexpr std::uint8_t kTypeMask = 0x1F;
constexpr std::uint8_t kAttribute6 = 0x40;
constexpr std::uint8_t kAttribute7 = 0x80;

} // namespace

std::string MgtFileTypeName(int type) {
    // A number outside the table gives an empty name, so a name comparison can never match it.
    if (type < 0 || type >= static_cast<int>(kTypeNames.size())) return "";
    return kTypeNames[static_cast<std::size_t>(type)];
}

// The sub-directory is copied, not shared, so each copy owns its own tree of nested files and can
// be changed or dropped without touching the other.
TMGTFile::TMGTFile(const TMGTFile& other)
    : Tcommondiskfile(other), record(other.record), pathPrefix(other.pathPrefix),
      sectorCount(other.sectorCount),
      subdirectory(other.subdirectory ? std::make_unique<TMGTdirectory>(*other.subdirectory)
                                      : nullptr) {}

TMGTFile& TMGTFile::operator=(const TMGTFile& other) {
    // Assigning an object to itself returns at once and leaves it unchanged.
    if (this == &other) return *this;
    Tcommondiskfile::operator=(other);
    record = other.record;
    pathPrefix = other.pathPrefix;
    sectorCount = other.sectorCount;
    subdirectory =
        other.subdirectory ? std::make_unique<TMGTdirectory>(*other.subdirectory) : nullptr;
    return *this;
}

// Defaulted here, where TMGTdirectory is a complete type, because std::unique_ptr needs the
// complete type to delete the sub-directory.
TMGTFile::~TMGTFile() = default;

// Stores the word low byte first, the order InfoWord reads back: 0x1234 puts 0x34 at the offset
// and 0x12 at the next byte.
void TMGTFile::SetInfoWord(std::size_t directoryOffset, int value) {
    SetInfo(directoryOffset, static_cast<std::uint8_t>(value & 0xFF));
    SetInfo(directoryOffset + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string TMGTFile::DisplayName() const {
    // Zero bytes become spaces before trimming, so a name padded with zeros and one padded with
    // spaces give the same text. For example "RUN" followed by seven zero bytes gives "RUN".
    std::string name(record.begin(), record.begin() + kMgtNameSize);
    std::replace(name.begin(), name.end(), '\0', ' ');
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::string TMGTFile::AttributeText() const {
    // Record bytes 11 and 12 hold the two flags as 0 or 1. "R." means only byte 11 is set.
    return std::string(record[11] ? "R" : ".") + (record[12] ? "H" : ".");
}

void TMGTFile::SetAttributes(std::string_view text) {
    // The letters are case-sensitive and any other letter is ignored. Either 'H' or 'S' sets byte
    // 12.
    record[11] = text.find('R') != std::string_view::npos ? 1 : 0;
    record[12] =
        (text.find('H') != std::string_view::npos || text.find('S') != std::string_view::npos) ? 1
                                                                                               : 0;
}

// The entry must reach byte 253. Entry bytes 1-10 become the name, and entry bytes 210-253 become
// record bytes 13-56. Record bytes 57 and 58 are cleared, so nothing is carried over from a record
// used before.
void TMGTFile::SetFromEntry(std::span<const std::uint8_t> entry) {
    std::copy_n(entry.begin() + 1, kMgtNameSize, record.begin());
    record[10] = entry[0] & kTypeMask;
    record[11] = (entry[0] & kAttribute6) ? 1 : 0;
    record[12] = (entry[0] & kAttribute7) ? 1 : 0;
    std::copy_n(entry.begin() + kMgtInfoOffset, kMgtInfoSize, record.begin() + kMgtRecordInfo);
    record[57] = 0;
    record[58] = 0;
    // Unlike the info words, the sector count is stored high byte first: entry bytes 0x01 and 0x2C
    // give 300.
    sectorCount = (entry[11] << 8) | entry[12];
}
