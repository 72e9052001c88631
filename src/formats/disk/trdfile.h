// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of a TR-DOS disk (Beta 128 interface) as the TRD, SCL and hobeta
// formats share it: the 15-byte file record (the catalogue entry's name and
// parameters, then the word after the 80h AAh autostart marker), its content
// and its sectors. Files of type "#" may be split over several catalogue
// entries of at most 4096 bytes, which the readers join and the writers split.

#include "commondiskfile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kTrDosRecordSize = 15;
inline constexpr std::size_t kTrDosNameSize = 8;
inline constexpr int kTrDosSectorSize = 256;
inline constexpr int kTrDosMaxSectorCount = 255; // the catalogue's sector count is one byte
inline constexpr std::size_t kTrDosPartSize = 4096;
inline constexpr std::uint8_t kTrDosDeletedMark = 0x01;
inline constexpr std::uint8_t kTrDosEndMark = 0x00;

enum TTRDFileState : std::uint8_t {
    tfsNoAutostartMarker = 3, // a BASIC or data file without the 80h AAh marker
    tfsSectorMismatch = 4,    // the sector count does not fit the length
};

// Offsets in the record (and in the catalogue entry for bytes 0-12).
enum TTrDosRecordOffset : std::size_t {
    troType = 8,
    troParam1 = 9,
    troParam2 = 11,
    troAutostart = 13, // record only; the catalogue has the sector count here
    troArrayName = 14,
};

using TTrDosRecord = std::array<std::uint8_t, kTrDosRecordSize>;

class TTRDFile : public Tcommondiskfile {
  public:
    std::unique_ptr<Tcommondiskfile> Clone() const override {
        return std::make_unique<TTRDFile>(*this);
    }

    TTrDosRecord record{};
    int sectorCount = 0; // as the catalogue gives it
    // Whether 80h AAh and the record's word follow the content on the disk;
    // kept apart from the word, since a program may start at line 0 and one
    // without the marker must not gain it.
    bool marker = false;

    char TypeLetter() const { return static_cast<char>(record[troType]); }
    int Param1() const;
    int Param2() const;
    int Autostart() const;              // the word after the marker
    std::uint32_t JoinedLength() const; // bytes 11-14
    bool IsDeleted() const { return record[0] == kTrDosDeletedMark; }
    // BASIC and data files: the types whose marker TR-DOS looks for.
    bool TakesMarker() const { return TypeLetter() == 'B' || TypeLetter() == 'D'; }
    // A "#" file whose parts were joined: bytes 9-10 are 0 and the length exceeds one part.
    bool IsJoined() const;
    // The name with trailing spaces removed.
    std::string DisplayName() const;

    // Cuts the sector bytes of the file to its length and takes the autostart
    // word that follows the marker; never reads past data. A fragment (state
    // set before) keeps what data holds of its length.
    void TrimContent(std::span<const std::uint8_t> data);
    // The content as the disk holds it: with the marker and its word when the
    // file has one and is complete; padded to whole sectors when asked.
    std::vector<std::uint8_t> BuildContent(bool padded) const;

    // The catalogue entries (14 bytes: record bytes 0-12 and the sector
    // count) of the file's parts, and the bytes each part holds on the disk.
    struct TPart {
        std::array<std::uint8_t, 14> entry{};
        std::vector<std::uint8_t> bytes; // not padded
    };
    std::vector<TPart> Parts() const;
};

// Joins consecutive "#" parts 0..n of the same name into one file each.
void JoinTrDosParts(std::vector<std::unique_ptr<TTRDFile>>& files);
// The sectors a content of length bytes needs.
int TrDosSectorsFor(std::size_t length);
std::uint16_t HobetaChecksum(std::span<const std::uint8_t> header15);
