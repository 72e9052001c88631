// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of a +D/DISCiPLE (MGT) disk: the 59-byte record that is also the
// data of its header block (name, file type, the two attribute bits and
// directory bytes 210-253), its content and its sectors, and the files of a
// UNIDOS sub-directory.

#include "commondiskdirectory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

inline constexpr std::size_t kMgtRecordSize = 59;
inline constexpr std::size_t kMgtEntrySize = 256;
inline constexpr std::size_t kMgtNameSize = 10;
inline constexpr std::size_t kMgtInfoOffset = 210; // directory bytes 210-253 ...
inline constexpr std::size_t kMgtRecordInfo = 13;  // ... are record bytes 13-56
inline constexpr std::size_t kMgtInfoSize = 44;
inline constexpr int kMgtSectorData = 510; // a file sector's data; 2 bytes link on

enum TMgtFileType : int {
    mftErased = 0,
    mftBasic = 1,
    mftNumberArray = 2,
    mftCharArray = 3,
    mftCode = 4,
    mftSnapshot48k = 5,
    mftMicrodrive = 6,
    mftScreen = 7,
    mftSpecial = 8,
    mftSnapshot128k = 9,
    mftOpentype = 10,
    mftExecute = 11,
    mftSubdirectory = 12,
    mftCreate = 13,
    mftFirstSam = 16,
    mftLastSam = 20,
};

enum TMgtFileState : std::uint8_t {
    mfsBadTapeHeader = 5, // the first nine bytes are not the directory's tape header
};

using TMgtRecord = std::array<std::uint8_t, kMgtRecordSize>;

// "Erased", "Basic", ... by the type number 0-31.
std::string MgtFileTypeName(int type);

class TMGTdirectory;

class TMGTFile : public Tcommondiskfile {
  public:
    TMGTFile() = default;
    TMGTFile(const TMGTFile& other);
    TMGTFile& operator=(const TMGTFile& other);
    ~TMGTFile() override;
    std::unique_ptr<Tcommondiskfile> Clone() const override {
        return std::make_unique<TMGTFile>(*this);
    }

    TMgtRecord record{};
    std::string pathPrefix; // enclosing sub-directories joined with "/"
    int sectorCount = 0;    // as the directory gives it
    // The files of a sub-directory (type 12); none for other types.
    std::unique_ptr<TMGTdirectory> subdirectory;

    int FileType() const { return record[10]; }
    // The byte at a directory offset 210-253.
    std::uint8_t Info(std::size_t directoryOffset) const {
        return record[kMgtRecordInfo + directoryOffset - kMgtInfoOffset];
    }
    int InfoWord(std::size_t directoryOffset) const {
        return Info(directoryOffset) | (Info(directoryOffset + 1) << 8);
    }
    void SetInfo(std::size_t directoryOffset, std::uint8_t value) {
        record[kMgtRecordInfo + directoryOffset - kMgtInfoOffset] = value;
    }
    void SetInfoWord(std::size_t directoryOffset, int value);
    std::string DisplayName() const; // trimmed name
    std::string AttributeText() const;
    void SetAttributes(std::string_view text);
    // Fills the record from a 256-byte directory entry.
    void SetFromEntry(std::span<const std::uint8_t> entry);
};

class TMGTdirectory : public Tcommondiskdirectory {};
