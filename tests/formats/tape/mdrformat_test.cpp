// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/mdrformat.h"

#include "model/blocktypes.h"
#include "formats/contentchecks.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds a cartridge image in memory: `sectors` sectors of kMdrSectorSize bytes, then one flag
// byte that Protect sets. Sectors never written stay all zero.
class TCartridge {
  public:
    explicit TCartridge(int sectors = kMdrSectors)
        : image_(static_cast<std::size_t>(sectors) * kMdrSectorSize + 1, 0) {}

    // Writes one sector with right checksums.
    void Sector(int slot, std::string_view file, int record, int flags, const TByteBuffer& data,
                std::string_view cartridge = "Tapeloom") {
        // Sector layout as written here. Byte 0 is 1. Byte 1 is 254 - slot. Bytes 4–13 hold the
        // cartridge name, and byte 14 is the checksum of bytes 0–13. Bytes 15–18 hold flags,
        // record number and the little-endian data length. Bytes 19–28 hold the file name, and
        // byte 29 is the checksum of bytes 15–28. Bytes 30–541 hold the data, with its checksum at
        // byte 542. Data longer than 512 bytes would overrun the sector.
        std::uint8_t* s = image_.data() + static_cast<std::size_t>(slot) * kMdrSectorSize;
        s[0] = 1;
        s[1] = static_cast<std::uint8_t>(254 - slot);
        Text(s + 4, cartridge);
        s[14] = MdrChecksum({s, 14});
        s[15] = static_cast<std::uint8_t>(flags);
        s[16] = static_cast<std::uint8_t>(record);
        s[17] = static_cast<std::uint8_t>(data.size());
        s[18] = static_cast<std::uint8_t>(data.size() >> 8);
        Text(s + 19, file);
        s[29] = MdrChecksum({s + 15, 14});
        // Data shorter than 512 bytes leaves the rest of the area as it was, but the checksum
        // still covers all 512 bytes.
        std::copy(data.begin(), data.end(), s + 30);
        s[542] = MdrChecksum({s + 30, 512});
    }
    // Offset 100 lies in the data area, so only the data checksum fails.
    void Damage(int slot) { image_[static_cast<std::size_t>(slot) * kMdrSectorSize + 100] ^= 0x55; }
    void Protect(bool on) { image_.back() = on ? 0xFF : 0; }
    const TByteBuffer& Bytes() const { return image_; }

  private:
    // Writes exactly 10 bytes: the text cut to 10, or padded with spaces.
    static void Text(std::uint8_t* at, std::string_view text) {
        for (std::size_t i = 0; i < 10; ++i)
            at[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
    }
    TByteBuffer image_;
};

// Flag bits for Sector. kLast marks a file's final record. kWithHeader is set on the records of a
// file whose record 0 begins with a 9-byte Header. A file without it is listed as a PRINT file.
constexpr int kLast = 2;
constexpr int kWithHeader = 4;

// Nine bytes: the type, then length, start, program and line, each as 16 bits, low byte first.
TByteBuffer Header(int type, int length, int start, int program, int line) {
    return {static_cast<std::uint8_t>(type),         static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(start >> 8),   static_cast<std::uint8_t>(program),
            static_cast<std::uint8_t>(program >> 8), static_cast<std::uint8_t>(line),
            static_cast<std::uint8_t>(line >> 8)};
}

// Counting bytes from seed, wrapping past 255.
TByteBuffer Filled(std::size_t count, std::uint8_t seed) {
    TByteBuffer bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i);
    return bytes;
}

TByteBuffer Join(TByteBuffer a, const TByteBuffer& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TRow {
    int type;
    std::string name;
    std::string info;
    TByteBuffer data;
};

// Loads the image and keeps every block except FILE TYPE and FILE INFO. ok receives LoadMDR's
// result.
std::vector<TRow> Load(const TByteBuffer& image, bool& ok) {
    TSpectrumFile file;
    ok = LoadMDR(file, image, "", nullptr, static_cast<std::int64_t>(image.size()));
    std::vector<TRow> rows;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btFileType || type == btFileInfo) continue;
        auto data = file.GetBlockData(i);
        rows.push_back({type, file.GetBlockName(i), file.GetBlockInfo(i),
                        TByteBuffer(data.begin(), data.end())});
    }
    return rows;
}

TEST(MdrReader, FilesAcrossRecords) {
    TCartridge cart;
    // 9 header bytes plus 503 code bytes fill record 0's 512 bytes, and the other 97 bytes go in
    // record 1.
    TByteBuffer code = Filled(600, 3);
    // Records out of order on the tape loop, as a cartridge keeps them.
    cart.Sector(5, "prog", 1, kWithHeader | kLast, TByteBuffer(code.begin() + 503, code.end()));
    cart.Sector(2, "prog", 0, kWithHeader,
                Join(Header(3, 600, 32768, 0, 0), TByteBuffer(code.begin(), code.begin() + 503)));
    cart.Sector(7, "notes", 0, kLast, {'h', 'i'});
    cart.Protect(false);
    bool ok = false;
    std::vector<TRow> rows = Load(cart.Bytes(), ok);
    ASSERT_TRUE(ok);
    // Rows: volume label, write protection, then the header and data of "prog", then the PRINT
    // header and data of "notes".
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].type, btVolumeLabel);
    EXPECT_EQ(rows[0].name, "  Volume label:\"Tapeloom\"");
    EXPECT_EQ(rows[1].type, btWriteProtection);
    EXPECT_EQ(rows[1].info, "No");
    EXPECT_EQ(rows[2].type, btMicrodriveCodeHeader);
    EXPECT_EQ(rows[2].name, "BYTES \"prog\" CODE 32768,600");
    EXPECT_EQ(rows[2].data, Header(3, 600, 32768, 0, 0));
    EXPECT_EQ(rows[3].type, btStandardData);
    // The data block joins both records in record order, not in the order the slots hold them.
    EXPECT_EQ(rows[3].data, code);
    EXPECT_EQ(rows[4].type, btPrintHeader);
    EXPECT_EQ(rows[4].name, "PRINT \"notes\"");
    EXPECT_EQ(rows[5].data, (TByteBuffer{'h', 'i'}));
}

// Each header goes alone in record 0 with three data bytes. The rows are volume label, protection,
// header and data.
TEST(MdrReader, HeaderKinds) {
    struct TCase {
        TByteBuffer header;
        int type;
        std::string name;
        std::string info;
    };
    const TCase cases[] = {
        {Header(0, 100, 0, 80, 10), btMicrodriveProgramLineHeader, "PROGR \"f\" LINE 10",
         "Prog:80;  Vars:20"},
        {Header(0, 100, 0, 120, 40000), btMicrodriveProgramHeader, "PROGR \"f\"",
         "Prog:120;  Vars:0"},
        {Header(1, 30, 0, 0x41, 0), btMicrodriveNumberArrayHeader, "DATA# \"f\"", "a();  Len:30"},
        {Header(2, 30, 0, 0xC2, 0), btMicrodriveCharArrayHeader, "DATA$ \"f\"", "b$();  Len:30"},
        {Header(3, 6912, 16384, 0, 0), btMicrodriveScreenHeader, "BYTES \"f\" SCREEN$", ""},
        {Header(3, 10, 30000, 0, 0), btMicrodriveCodeHeader, "BYTES \"f\" CODE 30000,10", ""},
    };
    for (const TCase& c : cases) {
        TCartridge cart;
        cart.Sector(0, "f", 0, kWithHeader | kLast, Join(c.header, {1, 2, 3}));
        bool ok = false;
        std::vector<TRow> rows = Load(cart.Bytes(), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[2].type, c.type);
        EXPECT_EQ(rows[2].name, c.name);
        EXPECT_EQ(rows[2].info, c.info);
        EXPECT_EQ(rows[3].data, (TByteBuffer{1, 2, 3}));
    }
}

// Only "good" is complete and unbroken. "gap" lacks record 1, "open" has no last record, and
// "damaged" fails its data checksum.
TEST(MdrReader, BrokenFilesAreLeftOut) {
    TCartridge cart;
    cart.Sector(0, "gap", 0, kWithHeader, Join(Header(3, 20, 30000, 0, 0), Filled(11, 0)));
    cart.Sector(1, "gap", 2, kWithHeader | kLast, Filled(5, 0)); // record 1 missing
    cart.Sector(2, "open", 0, 0, Filled(5, 0));                  // no last record
    cart.Sector(3, "damaged", 0, kLast, Filled(5, 0));
    cart.Damage(3);
    cart.Sector(4, "good", 0, kLast, Filled(5, 9));
    cart.Protect(true);
    bool ok = false;
    std::vector<TRow> rows = Load(cart.Bytes(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].info, "Yes");
    EXPECT_EQ(rows[2].name, "PRINT \"good\"");
    EXPECT_EQ(rows[3].data, Filled(5, 9));
}

// Emulators save cartridges of fewer sectors: N sectors and the flag byte.
TEST(MdrReader, ShortCartridge) {
    // Slot 0 holds the header and 2 bytes, and slot 2 holds the other 10. That makes the 12 bytes
    // the header states.
    TCartridge cart(3);
    cart.Sector(2, "prog", 1, kWithHeader | kLast, Filled(10, 7));
    cart.Sector(0, "prog", 0, kWithHeader, Join(Header(3, 12, 40000, 0, 0), Filled(2, 1)));
    cart.Protect(true);
    ASSERT_EQ(cart.Bytes().size(), 3 * kMdrSectorSize + 1);
    bool ok = false;
    std::vector<TRow> rows = Load(cart.Bytes(), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "  Volume label:\"Tapeloom\"");
    EXPECT_EQ(rows[1].info, "Yes");
    EXPECT_EQ(rows[2].name, "BYTES \"prog\" CODE 40000,12");
    EXPECT_EQ(rows[3].data, Join(Filled(2, 1), Filled(10, 7)));
    // Under its own name, and by content under another name.
    for (const char* name : {"short.mdr", "short.bin"}) {
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, cart.Bytes(), name, TLoadOptions{});
        EXPECT_EQ(loaded.type, ftMdr) << name << ": " << loaded.message;
    }
}

// Sizes are taken when they are N sectors plus the flag byte, or plus one more byte, with N from 1
// to 254. 254 sectors is the full kMdrImageSize.
TEST(MdrReader, SizesThatFitNoCartridgeAreRefused) {
    const struct {
        std::size_t size;
        int sectors; // 0: refused
    } cases[] = {
        {kMdrImageSize, 254},
        {kMdrSectorSize + 1, 1},
        {10 * kMdrSectorSize + 1, 10},
        {10 * kMdrSectorSize + 2, 10}, // a spare byte after the flag
        {kMdrImageSize - 1, 0},        // no flag byte
        {10 * kMdrSectorSize + 3, 0},
        {10 * kMdrSectorSize - 1, 0},
        {255 * kMdrSectorSize + 1, 0}, // more sectors than a cartridge has
        {1, 0},
        {2, 0},
        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TByteBuffer image(c.size, 0);
        EXPECT_EQ(MdrSectorCount(c.size), c.sectors);
        bool ok = false;
        Load(image, ok);
        // The same size rule holds for LoadMDR, ResolveLoadType and LoadFile, which also gives the
        // refusal message.
        EXPECT_EQ(ok, c.sectors != 0);
        EXPECT_EQ(ResolveLoadType(ftMdr, image), c.sectors ? ftMdr : ftNone);
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, image, "x.mdr", TLoadOptions{});
        EXPECT_EQ(loaded.type, c.sectors ? ftMdr : ftNone) << loaded.message;
        if (!c.sectors) {
            EXPECT_EQ(loaded.message, "The file cannot be read: its size does not fit its type.");
        }
    }
}

// A short cartridge is known by its content only when every sector carries
// its header checksums: other files of such a size are not taken for one.
TEST(MdrReader, ContentCheckOfShortCartridges) {
    // Four sectors with empty names and no data, so each carries its header checksums.
    TCartridge formatted(4);
    for (int slot = 0; slot < 4; ++slot)
        formatted.Sector(slot, "", 0, 0, {});
    EXPECT_TRUE(LooksLikeMicrodriveCartridge(formatted.Bytes()));
    // A zero-filled image of the same size is also taken as a cartridge.
    EXPECT_TRUE(LooksLikeMicrodriveCartridge(TByteBuffer(4 * kMdrSectorSize + 1, 0)));
    TByteBuffer damaged = formatted.Bytes();
    // Bytes 4–13 are the cartridge name, so this breaks sector 2's first header checksum.
    damaged[2 * kMdrSectorSize + 5] ^= 0x10; // a cartridge name byte of sector 2
    EXPECT_FALSE(LooksLikeMicrodriveCartridge(damaged));
    // Under its own name it is read all the same.
    EXPECT_EQ(ResolveLoadType(ftMdr, damaged), ftMdr);
    // Counting bytes in a cartridge-sized buffer do not pass the content check.
    TByteBuffer other = Filled(4 * kMdrSectorSize + 1, 0x35);
    EXPECT_FALSE(LooksLikeMicrodriveCartridge(other));
    TSpectrumFile file;
    EXPECT_NE(LoadFile(file, other, "x.bin", TLoadOptions{}).type, ftMdr);
    // Without the flag byte, the size does not fit.
    EXPECT_FALSE(LooksLikeMicrodriveCartridge(TByteBuffer(4 * kMdrSectorSize, 0)));
}

// The cartridges of the shared corpus, each 10 sectors long.
TEST(MdrReader, SharedCartridges) {
    namespace fs = std::filesystem;
    // TAPELOOM_SHARED_TESTDATA gives the folder of the shared sample files.
    fs::path folder = fs::path(TAPELOOM_SHARED_TESTDATA) / "mdr";
    fs::path zesarux = folder / "zesarux_testmicrodrive.mdr";
    fs::path protectedOne = folder / "lsp_writeprotected.mdr";
    REQUIRE_SAMPLES(fs::exists(zesarux) && fs::exists(protectedOne), "mdr/");

    // A formatted cartridge holding one BASIC program "test". Its sectors'
    // header flag is 23h, not the 1 whose sector names the volume.
    TByteBuffer bytes = ReadBytes(zesarux);
    bool ok = false;
    std::vector<TRow> rows = Load(bytes, ok);
    ASSERT_TRUE(ok);
    // Rows: volume label, protection, then the program header and its data.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].type, btVolumeLabel);
    EXPECT_EQ(rows[1].info, "No");
    EXPECT_EQ(rows[2].type, btMicrodriveProgramLineHeader);
    EXPECT_EQ(rows[2].name, "PROGR \"test\" LINE 1");
    EXPECT_EQ(rows[2].info, "Prog:107;  Vars:0");
    ASSERT_EQ(rows[3].data.size(), 107u);
    // Its first line: 1 PRINT "RUN PROGRAM OK".
    const TByteBuffer firstLine{0x00, 0x01, 0x12, 0x00, 0xF5, '"', 'R', 'U', 'N', ' ', 'P',
                                'R',  'O',  'G',  'R',  'A',  'M', ' ', 'O', 'K', '"', 0x0D};
    // Only the first bytes of the data are compared. The last byte must also be 0x0D.
    EXPECT_TRUE(std::equal(firstLine.begin(), firstLine.end(), rows[3].data.begin()));
    EXPECT_EQ(rows[3].data.back(), 0x0D);

    // A blank cartridge whose flag byte (right after the last sector) is set.
    rows = Load(ReadBytes(protectedOne), ok);
    ASSERT_TRUE(ok);
    // A blank cartridge gives only the volume label and write protection rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].type, btWriteProtection);
    EXPECT_EQ(rows[1].info, "Yes");

    for (const fs::path& path : {zesarux, protectedOne}) {
        TSpectrumFile file;
        TByteBuffer cartridge = ReadBytes(path);
        EXPECT_EQ(LoadFile(file, cartridge, path.filename().string(), TLoadOptions{}).type, ftMdr)
            << path;
        EXPECT_TRUE(LooksLikeMicrodriveCartridge(cartridge)) << path;
    }
}

} // namespace
