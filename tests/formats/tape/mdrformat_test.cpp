#include "formats/tape/mdrformat.h"

#include "model/blocktypes.h"
#include "formats/formattable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TCartridge {
  public:
    TCartridge() : image_(kMdrImageSize, 0) {}

    // Writes one sector with right checksums.
    void Sector(int slot, std::string_view file, int record, int flags, const TByteBuffer& data,
                std::string_view cartridge = "Tapeloom") {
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
        std::copy(data.begin(), data.end(), s + 30);
        s[542] = MdrChecksum({s + 30, 512});
    }
    void Damage(int slot) { image_[static_cast<std::size_t>(slot) * kMdrSectorSize + 100] ^= 0x55; }
    void Protect(bool on) { image_.back() = on ? 0xFF : 0; }
    const TByteBuffer& Bytes() const { return image_; }

  private:
    static void Text(std::uint8_t* at, std::string_view text) {
        for (std::size_t i = 0; i < 10; ++i)
            at[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
    }
    TByteBuffer image_;
};

constexpr int kLast = 2;
constexpr int kWithHeader = 4;

TByteBuffer Header(int type, int length, int start, int program, int line) {
    return {static_cast<std::uint8_t>(type),         static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(start >> 8),   static_cast<std::uint8_t>(program),
            static_cast<std::uint8_t>(program >> 8), static_cast<std::uint8_t>(line),
            static_cast<std::uint8_t>(line >> 8)};
}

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
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].type, btVolumeLabel);
    EXPECT_EQ(rows[0].name, "  Volume label:\"Tapeloom\"");
    EXPECT_EQ(rows[1].type, btWriteProtection);
    EXPECT_EQ(rows[1].info, "No");
    EXPECT_EQ(rows[2].type, btMicrodriveCodeHeader);
    EXPECT_EQ(rows[2].name, "BYTES \"prog\" CODE 32768,600");
    EXPECT_EQ(rows[2].data, Header(3, 600, 32768, 0, 0));
    EXPECT_EQ(rows[3].type, btStandardData);
    EXPECT_EQ(rows[3].data, code);
    EXPECT_EQ(rows[4].type, btPrintHeader);
    EXPECT_EQ(rows[4].name, "PRINT \"notes\"");
    EXPECT_EQ(rows[5].data, (TByteBuffer{'h', 'i'}));
}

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

TEST(MdrReader, WrongSizeIsRefused) {
    TCartridge cart;
    TByteBuffer shorter(cart.Bytes().begin(), cart.Bytes().end() - 1);
    bool ok = true;
    Load(shorter, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ResolveLoadType(ftMdr, shorter), 0);
    EXPECT_EQ(ResolveLoadType(ftMdr, cart.Bytes()), 10);
}

} // namespace
