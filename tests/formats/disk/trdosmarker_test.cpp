// SPDX-License-Identifier: GPL-3.0-or-later
// The 80h AAh marker after a TR-DOS BASIC program: a program without it
// stays without it, one with it keeps it, and an autostart line of 0 is a
// line like any other. Through TRD, SCL and hobeta, from blocks and from
// disks made byte by byte.

#include "trdostestutil.h"

#include "formats/builders/trdosheaderbuilders.h"
#include "formats/disk/trdimage.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace trdostest;

namespace {

constexpr int kProgram = 300;  // program bytes
constexpr int kVariables = 40; // variables bytes after it
constexpr std::size_t kLength = kProgram + kVariables;

struct TMarkerCase {
    const char* what;
    std::optional<int> line; // none: no marker after the program
    const char* name;        // as the header block shows it
};

const TMarkerCase kMarkerCases[] = {
    {"no marker", std::nullopt, "PROGR \"prog\""},
    {"marker with line 0", 0, "PROGR \"prog\" LINE 0"},
    {"marker with line 10", 10, "PROGR \"prog\" LINE 10"},
};

void AddProgram(TSpectrumFile& list, std::optional<int> line) {
    if (line)
        AddFile(list, btTrDosProgramLineHeader, {"prog", *line, kProgram, kVariables},
                Pattern(kLength, 5));
    else
        AddFile(list, btTrDosProgramHeader, {"prog", kProgram, kVariables}, Pattern(kLength, 5));
}

// The bytes of the program's sectors as a file type holds them.
std::span<const std::uint8_t> Sectors(std::span<const std::uint8_t> bytes, int fileType) {
    switch (fileType) {
    case ftTrd:
        return bytes.subspan(16 * 256); // track 1, the first free one
    case ftScl:
        return bytes.subspan(9 + 14);
    default:
        return bytes.subspan(17);
    }
}

// A single-sided 40-track TRD holding one BASIC file of kLength bytes in
// track 1, with the marker and line after it when asked.
TByteBuffer HandMadeTrd(std::optional<int> line) {
    TByteBuffer trd(40 * 16 * 256, 0);
    const char entry[] = "prog    B";
    std::copy_n(entry, 9, trd.begin());
    trd[9] = kLength & 0xFF;
    trd[10] = kLength >> 8;
    trd[11] = kProgram & 0xFF;
    trd[12] = kProgram >> 8;
    trd[13] = 2; // 340 bytes, or 344 with the marker: two sectors either way
    trd[14] = 0;
    trd[15] = 1;
    trd[0x8E3] = 0x19;
    trd[0x8E7] = 0x10;
    TByteBuffer body = Pattern(kLength, 5);
    std::copy(body.begin(), body.end(), trd.begin() + 16 * 256);
    if (line) {
        std::size_t at = 16 * 256 + kLength;
        trd[at] = 0x80;
        trd[at + 1] = 0xAA;
        trd[at + 2] = static_cast<std::uint8_t>(*line & 0xFF);
        trd[at + 3] = static_cast<std::uint8_t>(*line >> 8);
    }
    return trd;
}

} // namespace

TEST(TrDosMarker, ProgramsKeepTheirMarkerOrItsAbsenceThroughEveryTrDosFormat) {
    for (const TMarkerCase& c : kMarkerCases) {
        for (int fileType :
             {static_cast<int>(ftTrd), static_cast<int>(ftScl), static_cast<int>(ftHobetaBasic)}) {
            SCOPED_TRACE(std::string(c.what) + ", file type " + std::to_string(fileType));
            TSpectrumFile list;
            if (fileType == ftTrd) AddTrdGeometry(list);
            AddProgram(list, c.line);
            TByteBuffer written = Write(list, fileType);
            std::span<const std::uint8_t> sectors = Sectors(written, fileType);
            ASSERT_GE(sectors.size(), kLength + 4);
            EXPECT_EQ(TByteBuffer(sectors.begin(), sectors.begin() + kLength), Pattern(kLength, 5));
            bool marked = sectors[kLength] == 0x80 && sectors[kLength + 1] == 0xAA;
            EXPECT_EQ(marked, c.line.has_value());
            if (c.line) {
                EXPECT_EQ(sectors[kLength + 2] | (sectors[kLength + 3] << 8), *c.line);
            }

            TSpectrumFile read;
            Read(read, fileType, written, "prog.$b");
            int header =
                read.FindBlockOfType(0, c.line ? btTrDosProgramLineHeader : btTrDosProgramHeader);
            ASSERT_GE(header, 0);
            EXPECT_EQ(read.GetBlockName(header), c.name);
            EXPECT_EQ(read.GetBlockType(header + 1), btStandardData);
            EXPECT_EQ(read.GetBlockDataCopy(header + 1), Pattern(kLength, 5));
            if (fileType == ftTrd) AddTrdGeometry(read);
            EXPECT_EQ(Write(read, fileType), written);
        }
    }
}

TEST(TrDosMarker, DisksMadeByHandAreWrittenBackWithTheirMarkerOrWithout) {
    for (const TMarkerCase& c : kMarkerCases) {
        SCOPED_TRACE(c.what);
        TByteBuffer trd = HandMadeTrd(c.line);
        TSpectrumFile read;
        Read(read, ftTrd, trd);
        int header =
            read.FindBlockOfType(0, c.line ? btTrDosProgramLineHeader : btTrDosProgramHeader);
        ASSERT_GE(header, 0);
        EXPECT_EQ(read.GetBlockName(header), c.name);
        // Saved unchanged, the disk is the same byte for byte, but for the
        // free space the writer counts (E1h-E6h of the system sector), which
        // the hand-made one leaves 0.
        TByteBuffer again = Write(read, ftTrd);
        ASSERT_EQ(again.size(), trd.size());
        EXPECT_EQ(again[0x8E4], 1); // one catalogue entry
        std::fill(again.begin() + 0x8E1, again.begin() + 0x8E7, 0);
        std::fill(trd.begin() + 0x8E1, trd.begin() + 0x8E7, 0);
        auto differ = std::mismatch(again.begin(), again.end(), trd.begin());
        EXPECT_EQ(differ.first, again.end())
            << "first difference at " << (differ.first - again.begin());
    }
}

TEST(TrDosMarker, LineZeroIsBuiltAndComposedLikeAnyLine) {
    TSpectrumFile built;
    AddTrdGeometry(built);
    ASSERT_TRUE(AddTrdosProgramLineHeader(built, 10, 0, 0, "zero"));
    built.AddDataBlock(btStandardData, true, Pattern(10, 1), -1);
    ASSERT_TRUE(AddTrdosCustomHeader(built, 'D', 5, 0, 0, "word0"));
    built.AddDataBlock(btStandardData, true, Pattern(5, 2), -1);
    EXPECT_FALSE(AddTrdosProgramLineHeader(built, 10, 0, -1, "neg"));
    EXPECT_FALSE(AddTrdosProgramLineHeader(built, 10, 0, 65536, "big"));
    EXPECT_EQ(built.GetBlockName(built.FindBlockOfType(0, btTrDosProgramLineHeader)),
              "PROGR \"zero\" LINE 0");
    TByteBuffer trd = Write(built, ftTrd);
    // The program's marker, then the data file's marker with its word 0.
    EXPECT_EQ(TByteBuffer(trd.begin() + 16 * 256 + 10, trd.begin() + 16 * 256 + 14),
              (TByteBuffer{0x80, 0xAA, 0, 0}));
    EXPECT_EQ(TByteBuffer(trd.begin() + 17 * 256 + 5, trd.begin() + 17 * 256 + 9),
              (TByteBuffer{0x80, 0xAA, 0, 0}));
    TSpectrumFile read;
    Read(read, ftTrd, trd);
    EXPECT_EQ(FileBlocks(read), FileBlocks(built));
}
