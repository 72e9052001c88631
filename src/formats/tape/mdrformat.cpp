// SPDX-License-Identifier: GPL-3.0-or-later
// Microdrive cartridges: sectors whose three checksums are right are sorted
// into files by name and record number; a file with a missing record, or
// whose last record is not its highest, is left out.

#include "mdrformat.h"

#include "model/bytereader.h"
#include "model/blockvalues.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "model/spectrummemory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The header at the start of a file's first record: a type byte, then four words read as length,
// start, program and line.
constexpr std::size_t kFileHeaderSize = 9;

// One sector after ReadSector. The text fields are copied, but data points into the loaded bytes,
// which must outlive the sectors.
struct TSector {
    std::uint8_t headerFlag = 0;
    std::string cartridge;
    std::uint8_t recordFlags = 0;
    int record = 0;
    int length = 0;
    std::string name;
    std::span<const std::uint8_t> data; // the record's bytes (length of them)
};

// highest is the largest record number seen under the name, and lastRecord is the record flagged
// as last (-1 if none). records is filled in record order only while the file is checked.
struct TMdrFile {
    std::string name;
    int highest = -1;
    int lastRecord = -1;
    bool withHeader = false;
    std::vector<const TSector*> records;
};

// Three checksums must match: header bytes 0-13 against byte 14, record header bytes 15-28 against
// byte 29, and the record data from byte 30 against byte 542. Then the length at bytes 17-18 (low
// byte first) must be 1 to kMdrRecordSize.
bool ReadSector(std::span<const std::uint8_t> bytes, TSector& sector) {
    if (MdrChecksum(bytes.subspan(0, 14)) != bytes[14]) return false;
    if (MdrChecksum(bytes.subspan(15, 14)) != bytes[29]) return false;
    if (MdrChecksum(bytes.subspan(30, kMdrRecordSize)) != bytes[542]) return false;
    sector.length = bytes[17] | (bytes[18] << 8);
    if (sector.length < 1 || sector.length > kMdrRecordSize) return false;
    sector.headerFlag = bytes[0];
    sector.cartridge.assign(bytes.begin() + 4, bytes.begin() + 14);
    sector.recordFlags = bytes[15];
    sector.record = bytes[16];
    sector.name.assign(bytes.begin() + 19, bytes.begin() + 29);
    sector.data = bytes.subspan(30, static_cast<std::size_t>(sector.length));
    return true;
}

std::string RightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Returns false for a type above 3, which leaves the following data ungrouped; the caller still
// drops the header bytes from the data.
bool AddHeader(TSpectrumFile& file, const std::string& name, std::span<const std::uint8_t> header) {
    TByteReader reader(header);
    int type = *reader.U8();
    int length = *reader.U16(), start = *reader.U16(), program = *reader.U16(),
        line = *reader.U16();
    TByteBuffer data(header.begin(), header.end());
    // The low five bits of byte 5 become a lower-case letter: 0xC1 gives 0x01 | 0x60, which is
    // 'a'.
    std::string letter(1, static_cast<char>((header[5] & 0x1F) | 0x60));
    switch (type) {
    case 0:
        // A line of 32768 or more takes the form without a line. The variables length is length
        // minus program, clamped at 0: 300 - 250 gives 50.
        if (line >= 32768)
            file.AddDataBlock(btMicrodriveProgramHeader, false, data, -1,
                              {name, program, std::max(0, length - program)});
        else
            file.AddDataBlock(btMicrodriveProgramLineHeader, false, data, -1,
                              {name, line, program, std::max(0, length - program)});
        return true;
    case 1:
        file.AddDataBlock(btMicrodriveNumberArrayHeader, false, data, -1,
                          {name, letter + "()", length});
        return true;
    case 2:
        file.AddDataBlock(btMicrodriveCharArrayHeader, false, data, -1,
                          {name, letter + "$()", length});
        return true;
    case 3:
        // CODE at the screen address with the screen's size becomes a screen header; any other
        // CODE keeps its start and length.
        if (start == kScreenAddress && length == kScreenSize)
            file.AddDataBlock(btMicrodriveScreenHeader, false, data, -1, {name});
        else
            file.AddDataBlock(btMicrodriveCodeHeader, false, data, -1, {name, start, length});
        return true;
    default:
        return false;
    }
}

} // namespace

// Each step reduces the sum mod 255, so the result is 0 to 254. For example, 200 then 100 gives
// 300 % 255 = 45.
std::uint8_t MdrChecksum(std::span<const std::uint8_t> bytes) {
    int sum = 0;
    for (std::uint8_t byte : bytes)
        sum = (sum + byte) % 255;
    return static_cast<std::uint8_t>(sum);
}

int MdrSectorCount(std::size_t size) {
    // Emulators save cartridges of fewer sectors than a full one; the flag
    // byte always follows the last sector.
    constexpr std::size_t kMostTrailingBytes = 2;
    // For example, 10 sectors plus 1 byte gives 10. An exact multiple, 3 or more trailing bytes,
    // no sector, or more than kMdrSectors sectors gives 0.
    std::size_t sectors = size / kMdrSectorSize;
    std::size_t trailing = size % kMdrSectorSize;
    if (sectors < 1 || sectors > static_cast<std::size_t>(kMdrSectors) || trailing < 1 ||
        trailing > kMostTrailingBytes)
        return 0;
    return static_cast<int>(sectors);
}

bool LoadMDR(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             TProgress* progress, std::int64_t fileSize) {
    const int sectorCount = MdrSectorCount(bytes.size());
    if (sectorCount == 0) return false;
    // The first trailing byte, right after the last sector; any nonzero value reads as write
    // protected.
    const std::uint8_t writeProtection =
        bytes[static_cast<std::size_t>(sectorCount) * kMdrSectorSize];
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftMdr, crcText, true, fileSize);
    std::vector<TSector> sectors;
    sectors.reserve(static_cast<std::size_t>(sectorCount));
    std::string cartridge;
    bool haveCartridge = false;
    // Sectors that fail ReadSector are dropped without notice.
    for (int i = 0; i < sectorCount; ++i) {
        TSector sector;
        if (!ReadSector(bytes.subspan(static_cast<std::size_t>(i) * kMdrSectorSize, kMdrSectorSize),
                        sector))
            continue;
        // The volume label comes from the first good sector with header flag 1; with none, the
        // label is empty.
        if (!haveCartridge && sector.headerFlag == 1) {
            cartridge = RightTrimmed(sector.cartridge);
            haveCartridge = true;
        }
        sectors.push_back(std::move(sector));
    }
    std::vector<TMdrFile> files;
    // Files are keyed by the raw 10-byte name, trailing spaces included, in the order their first
    // sectors appear.
    for (const TSector& sector : sectors) {
        auto found = std::find_if(files.begin(), files.end(),
                                  [&](const TMdrFile& f) { return f.name == sector.name; });
        if (found == files.end()) {
            files.push_back({sector.name, -1, -1, false, {}});
            found = files.end() - 1;
        }
        found->highest = std::max(found->highest, sector.record);
        // Bit 1 of the record flags marks the last record; if several sectors carry it, the last
        // one seen wins.
        if (sector.recordFlags & 2) found->lastRecord = sector.record;
        // Assigned on every sector, so the last sector seen under the name decides whether bit 2
        // (header present) holds.
        found->withHeader = (sector.recordFlags & 4) != 0;
    }
    file.AddItem(btVolumeLabel, false, {cartridge});
    file.AddItem(btWriteProtection, false, {writeProtection != 0 ? "Yes" : "No"});
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(files.size()));
    std::int64_t index = 0;
    for (TMdrFile& f : files) {
        ReportProgress(progress, index++);
        // A file with no last-record flag has lastRecord -1 and is skipped, as is one whose
        // flagged record is below another record number.
        bool valid = f.lastRecord == f.highest;
        std::int64_t length = 0;
        for (int record = 0; valid && record <= f.highest; ++record) {
            // Each number from 0 to highest needs a sector; with duplicates, the first in
            // cartridge order is used.
            auto sector = std::find_if(sectors.begin(), sectors.end(), [&](const TSector& s) {
                return s.name == f.name && s.record == record;
            });
            if (sector == sectors.end()) {
                valid = false;
                break;
            }
            f.records.push_back(&*sector);
            length += sector->length;
        }
        if (!valid) continue;
        // A first record shorter than the header is read as plain data even when flagged, and gets
        // neither a header nor a PRINT item.
        bool header = f.withHeader && f.records[0]->length >= static_cast<int>(kFileHeaderSize);
        if (header) length -= kFileHeaderSize;
        // Files over 65535 data bytes are left out.
        if (length > 65535) continue;
        std::string name = SanitizeText(RightTrimmed(f.name));
        TByteBuffer data;
        data.reserve(static_cast<std::size_t>(length));
        bool grouped = false; // the data joins a header or PRINT item before it
        for (std::size_t r = 0; r < f.records.size(); ++r) {
            std::span<const std::uint8_t> part = f.records[r]->data;
            if (r == 0 && header) {
                grouped = AddHeader(file, name, part.subspan(0, kFileHeaderSize));
                part = part.subspan(kFileHeaderSize);
            }
            data.insert(data.end(), part.begin(), part.end());
        }
        // Files without the header flag get a PRINT header item for the data to group with.
        if (!f.withHeader) {
            file.AddItem(btPrintHeader, false, {name});
            grouped = true;
        }
        file.AddDataBlock(btStandardData, grouped, std::move(data), -1);
    }
    return true;
}

TFormatResult ReadMdrFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    result.ok = LoadMDR(file, request.bytes, request.crcText, request.progress, request.fileSize);
    result.code = result.ok ? TPlainResult::Ok : TPlainResult::Failed;
    // LoadMDR fails only when MdrSectorCount rejects the size, so this is the only message.
    if (!result.ok) result.message = "Invalid microdrive image size!";
    return result;
}
