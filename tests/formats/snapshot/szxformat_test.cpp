// SPDX-License-Identifier: GPL-3.0-or-later
// The SZX reader on hand-built files and on the shared samples.

#include "formats/snapshot/snapshotops.h"
#include "formats/snapshot/szxformat.h"
#include "snapshottestutil.h"
#include "z80fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;
using Bytes = std::vector<std::uint8_t>;

// Reads from memory only: the file name is empty and the file size passed in is the buffer's own
// length.
bool Read(TSpectrumFile& file, const TByteBuffer& bytes) {
    return LoadSZX(file, bytes, "", static_cast<std::int64_t>(bytes.size()));
}

// Looks only at the first block of the type, searching from index 0. A missing block gives
// "(none)", so a failed comparison prints a readable value instead of failing inside the lookup.
// The expected strings below separate the joined values with a \1 byte.
std::string ValueText(const TSpectrumFile& file, int type) {
    int index = file.FindBlockOfType(0, BlockTypeOfNumber(type));
    return index < 0 ? std::string("(none)") : JoinBlockValues(file.GetBlockValues(index).values);
}

// The pattern is seeded with the page number, so an expected page can be rebuilt at any time and
// compared with what the reader kept.
TByteBuffer Page(int seed) {
    return PatternMemory(16384, static_cast<unsigned>(seed));
}

// Concatenates whole pages in the order given. For example, {5, 2, 0} gives 49152 bytes with page
// 5 first.
TByteBuffer Pages(std::initializer_list<int> pages) {
    TByteBuffer memory;
    for (int page : pages) {
        TByteBuffer data = Page(page);
        memory.insert(memory.end(), data.begin(), data.end());
    }
    return memory;
}

// A version 1.4 file for machine 1. Pages 0 and 5 are zlib-compressed and page 2 is stored, so
// both RAMP body forms are read in one file.
TEST(SzxReader, A48kFileGivesPagesMemoryAndPaging) {
    TSzxBuilder szx(1, 4, 1);
    szx.Registers(SampleRegisters()).SpecRegisters(3, 0, 0);
    szx.RamPage(0, Page(0), true).RamPage(2, Page(2), false).RamPage(5, Page(5), true);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    ExpectRegisters(CollectAll(file), SampleRegisters());
    EXPECT_EQ(ValueText(file, btVersionInfo), "1.4");
    EXPECT_EQ(ValueText(file, btHardwareType), "Spectrum 48k");
    EXPECT_EQ(ValueText(file, btBorderColour), "3");
    for (int page : {0, 2, 5})
        EXPECT_EQ(file.GetBlockDataCopy(FindRamPage(file, page)), Page(page)) << page;
    // The combined memory block at 16384 holds the pages in the order 5, 2, 0, not in file order.
    TByteBuffer memory = Pages({5, 2, 0});
    int combined = file.FindBlockOfType(0, btStandardData);
    EXPECT_EQ(file.GetBlockDataCopy(combined), memory);
    EXPECT_EQ(file.GetBlockAddress(combined), 16384);
    EXPECT_EQ(ValueText(file, btPagedRamBanks), "ROM\1RAM 5\1RAM 2\1RAM 0");
}

// For machine 0 page 5 is the whole memory: no separate page block and no paging list, only one
// block at 16384.
TEST(SzxReader, A16kFileWithPage5Only) {
    TSzxBuilder szx(1, 4, 0);
    szx.Registers(SampleRegisters()).RamPage(5, Page(5), true);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    EXPECT_LT(FindRamPage(file, 5), 0);
    int memory = file.FindBlockOfType(0, btStandardData);
    EXPECT_EQ(file.GetBlockDataCopy(memory), Page(5));
    EXPECT_EQ(file.GetBlockAddress(memory), 16384);
    EXPECT_LT(file.FindBlockOfType(0, btPagedRamBanks), 0);

    // Without page 5 there is nothing to show: refused, not a missing block used.
    TSzxBuilder empty(1, 4, 0);
    empty.Registers(SampleRegisters()).RamPage(2, Page(2), true);
    TSpectrumFile refused;
    EXPECT_FALSE(Read(refused, empty.Bytes()));
}

// No registers and no SPCR block. Page 5 alone on a 48k machine gives no combined block, because
// pages 2 and 0 are absent, yet the paging list is still shown.
TEST(SzxReader, A48kMachineWithPage5OnlyHasNoMemoryBlock) {
    TSzxBuilder szx(1, 4, 1);
    szx.RamPage(5, Page(5), false);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    EXPECT_LT(file.FindBlockOfType(0, btStandardData), 0);
    EXPECT_EQ(ValueText(file, btPagedRamBanks), "ROM\1RAM 5\1RAM 2\1RAM 0");
}

// Port 7FFD is 0x17, and 0x17 & 7 = 7, which matches the RAM 7 expected in the top slot. The port
// value is shown as two hex digits.
TEST(SzxReader, A128kFileFollowsPort7FFD) {
    TSzxBuilder szx(1, 5, 2);
    szx.Registers(SampleRegisters()).SpecRegisters(1, 0x17, 0);
    for (int page = 0; page < 8; ++page)
        szx.RamPage(page, Page(page), page % 2 == 0);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    EXPECT_EQ(ValueText(file, btPort7FFD), "17");
    EXPECT_EQ(DataOfType(file, btStandardData), Pages({5, 2, 7}));
    EXPECT_EQ(ValueText(file, btPagedRamBanks), "ROM\1RAM 5\1RAM 2\1RAM 7");
}

// Block pads "XYZ" to four bytes with zeros. The SPCR block after it is still read, which shows
// the unknown body was skipped by its stated size.
TEST(SzxReader, UnknownBlocksAreShownAndSkipped) {
    TSzxBuilder szx(1, 4, 1);
    szx.Block("XYZ", Bytes{1, 2, 3, 4, 5}).SpecRegisters(4, 0, 0);
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    EXPECT_EQ(ValueText(file, 113), "Unknown block\1XYZ");
    EXPECT_EQ(ValueText(file, btBorderColour), "4");
}

// Each case pairs a minor version with a KEYB body. At minor 0 four bytes are enough, while at
// minor 4 a fifth byte is needed and a value of 9 in it is refused.
TEST(SzxReader, KeyboardBlockByVersion) {
    struct TCase {
        int minor;
        Bytes body;
        bool ok;
        const char* shown;
    };
    const std::vector<TCase> cases = {
        {0, {1, 0, 0, 0}, true, "Yes\1Default"},
        {4, {0, 0, 0, 0, 2}, true, "No\1Cursor"},
        {4, {0, 0, 0, 0}, false, ""},
        {4, {0, 0, 0, 0, 9}, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.minor);
        TSzxBuilder szx(1, c.minor, 8);
        szx.Block("KEYB", c.body);
        TSpectrumFile file;
        // The read result must match ok exactly, so an accepted bad body fails the test as much as
        // a refused good one does.
        ASSERT_EQ(Read(file, szx.Bytes()), c.ok);
        if (c.ok) {
            EXPECT_EQ(ValueText(file, 117), c.shown);
        }
    }
}

// The body is the flags word 1 (compressed), page 5, then zlib data that inflates to one byte too
// few or one too many. Both are refused.
TEST(SzxReader, RamPagesMustInflateToAWholePage) {
    for (std::size_t size : {16383u, 16385u}) {
        SCOPED_TRACE(size);
        TByteBuffer body = {1, 0, 5};
        TByteBuffer packed = Compress(TByteBuffer(size, 0x42));
        body.insert(body.end(), packed.begin(), packed.end());
        TSzxBuilder szx(1, 4, 1);
        szx.Block("RAMP", body);
        TSpectrumFile file;
        EXPECT_FALSE(Read(file, szx.Bytes()));
    }
    TSzxBuilder stored(1, 4, 1);
    // A stored body of 3 + 16383 bytes is one byte short of a page.
    stored.Block("RAMP", TByteBuffer(3 + 16383, 0));
    TSpectrumFile file;
    EXPECT_FALSE(Read(file, stored.Bytes()));
}

TEST(SzxReader, LyingSizesAreRefusedBeforeInflating) {
    // A ROM that claims 4 GB behind a few bytes of zlib data.
    TByteBuffer rom = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    TByteBuffer packed = Compress(TByteBuffer(100, 0));
    rom.insert(rom.end(), packed.begin(), packed.end());
    TSzxBuilder szx(1, 4, 1);
    szx.Block("ROM", rom);
    TSpectrumFile file;
    EXPECT_FALSE(Read(file, szx.Bytes()));
    // A body longer than the file.
    TSzxBuilder cut(1, 4, 1);
    cut.SpecRegisters(1, 0, 0);
    TByteBuffer bytes = cut.Bytes();
    // The 8-byte header and 4-byte id put the SPCR size field at offset 12. Writing 9 there makes
    // the size exceed the 8 body bytes that follow.
    bytes[12] = 9;
    TSpectrumFile short_;
    EXPECT_FALSE(Read(short_, bytes));
}

// Each handler with a body one byte shorter than its fixed part, and with a
// lookup value out of range.
TEST(SzxReader, ShortOrOutOfRangeBlocksAreRefused) {
    struct TCase {
        const char* id;
        Bytes body;
    };
    std::vector<TCase> cases = {
        {"CRTR", Bytes(35, 0)}, {"Z80R", Bytes(36, 0)}, {"SPCR", Bytes(7, 0)},
        {"RAMP", Bytes(2, 0)},  {"AY", Bytes(17, 0)},   {"JOY", Bytes(5, 0)},
        {"AMXM", Bytes(6, 0)},  {"ROM", Bytes(5, 0)},   {"IF2R", Bytes(3, 0)},
        {"IF1", Bytes(39, 0)},  {"ZXPR", Bytes(1, 0)},  {"+3", Bytes(1, 0)},
        {"SCLD", Bytes(1, 0)},  {"MFCE", Bytes(1, 0)},  {"USPE", Bytes()},
        {"DRUM", Bytes()},      {"COVX", Bytes(3, 0)},  {"TAPE", Bytes(27, 0)},
        {"MDRV", Bytes(11, 0)}, {"DSK", Bytes(6, 0)},   {"B128", Bytes(9, 0)},
        {"BDSK", Bytes(6, 0)},  {"PLSD", Bytes(18, 0)}, {"PDSK", Bytes(6, 0)},
        {"ZXAT", Bytes(7, 0)},  {"ATRP", Bytes(2, 0)},  {"ZXCF", Bytes(3, 0)},
        {"CFRP", Bytes(2, 0)},  {"GS", Bytes(45, 0)},   {"GSRP", Bytes(2, 0)},
        {"DOCK", Bytes(2, 0)},  {"PLTT", Bytes(65, 0)},
        {"JOY", {0, 0, 0, 0, 9, 0}},
        {"JOY", {0, 0, 0, 0, 0, 9}},
        {"AMXM", {3, 0, 0, 0, 0, 0, 0}},
        {"BDSK", {0, 0, 0, 0, 0, 0, 4}},
        {"PDSK", {0, 0, 0, 0, 0, 0, 4}},
        {"USPE", {2}},
        {"MFCE", Bytes(2 + 8192, 0)},
    };
    // The last case is the MFCE body of 2 + 8192 bytes. Its first byte becomes 2, so that case
    // tests a value rather than a length.
    cases.back().body[0] = 2;
    // A GS body of 46 bytes, one more than the short case, with 2 in its first byte, must also be
    // refused.
    Bytes gs(46, 0);
    gs[0] = 2;
    cases.push_back({"GS", gs});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Each block is read alone in a fresh 1.4 file, so a refusal can only come from that
        // block.
        TSzxBuilder szx(1, 4, 1);
        szx.Block(c.id, c.body);
        TSpectrumFile file;
        EXPECT_FALSE(Read(file, szx.Bytes()));
    }
}

TEST(SzxReader, PeripheralBlocksShowTheirValues) {
    // PLTT body is two bytes followed by 64 palette bytes. The palette alone becomes the data of
    // type 277.
    TByteBuffer pltt = {1, 7};
    for (int i = 0; i < 64; ++i)
        pltt.push_back(static_cast<std::uint8_t>(i * 3));
    TByteBuffer dock = {0x06, 0, 3};
    TByteBuffer dockPage = PatternMemory(8192, 4);
    dock.insert(dock.end(), dockPage.begin(), dockPage.end());
    // 19 fixed bytes, then 8192 bytes of RAM, then 8192 bytes of ROM; the expected values below
    // come from these fixed bytes.
    TByteBuffer plsd = {1, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0, 2, 5, 2, 9, 3, 4, 6};
    TByteBuffer plusDRam = PatternMemory(8192, 1);
    TByteBuffer plusDRom = PatternMemory(8192, 2);
    plsd.insert(plsd.end(), plusDRam.begin(), plusDRam.end());
    plsd.insert(plsd.end(), plusDRom.begin(), plusDRom.end());
    TByteBuffer tape = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pads the TAPE fixed part to 28 bytes with zeros; the NUL-terminated file name follows it.
    tape.resize(28, 0);
    for (char c : std::string("game.tzx"))
        tape.push_back(static_cast<std::uint8_t>(c));
    tape.push_back(0);

    TSzxBuilder szx(1, 5, 9);
    szx.Block("PLTT", pltt).Block("DOCK", dock).Block("PLSD", plsd).Block("TAPE", tape);
    szx.Block("JOY", Bytes{1, 0, 0, 0, 0, 5}).Block("AMXM", Bytes{1, 1, 2, 3, 4, 5, 6});
    // The SIDE block has an empty body, which is enough to produce the btSimpleIdeInterface block.
    szx.Block("SIDE", Bytes{}).Block("CRTR", [] {
        // The name fills the first 32 bytes, and bytes 32 and 34 are shown as "1.2". The extra
        // 0xAA beyond the 36 fixed bytes becomes the data of type 67.
        Bytes b(36, 0);
        std::string name = "Tapeloom test";
        std::copy(name.begin(), name.end(), b.begin());
        b[32] = 1;
        b[34] = 2;
        b.push_back(0xAA);
        return b;
    }());
    TSpectrumFile file;
    ASSERT_TRUE(Read(file, szx.Bytes()));
    EXPECT_EQ(DataOfType(file, 277), TByteBuffer(pltt.begin() + 2, pltt.end()));
    // "\0017" is \001 followed by '7', because an octal escape takes at most three digits.
    EXPECT_EQ(ValueText(file, 278), "Yes\0017");
    EXPECT_EQ(ValueText(file, 241), "Yes\1DOCK bank\0013");
    EXPECT_EQ(DataOfType(file, 241), dockPage);
    EXPECT_EQ(DataOfType(file, 232), plusDRam);
    EXPECT_EQ(DataOfType(file, 233), plusDRom);
    EXPECT_EQ(ValueText(file, 232), "Yes\1Custom ROM\1Towards lower cylinders\0012\0015\0019"
                                    "\0013\0014\0016");
    EXPECT_EQ(ValueText(file, 70), "game.tzx\0013");
    EXPECT_EQ(ValueText(file, 118), "Kempston\1Player 1");
    EXPECT_EQ(ValueText(file, 119), "AMX\0011\0012\0013\0014\0015\0016");
    EXPECT_GE(file.FindBlockOfType(0, btSimpleIdeInterface), 0);
    EXPECT_EQ(ValueText(file, 67), "Tapeloom test\0011.2");
    EXPECT_EQ(DataOfType(file, 67), TByteBuffer{0xAA});
    EXPECT_EQ(ValueText(file, btHardwareType), "Timex Sinclair TC2068");
}

TEST(SzxReader, BrokenHeadersAreRefused) {
    // The builder with no blocks gives just the 8-byte header, and the last lines of this test
    // show it reads on its own.
    TByteBuffer good = TSzxBuilder(1, 4, 1).Bytes();
    TByteBuffer badMagic = good;
    badMagic[0] = 'Y';
    TByteBuffer badMachine = good;
    // Offset 6 is the machine byte written by the builder; 17 is refused.
    badMachine[6] = 17;
    for (const TByteBuffer& bytes : {TByteBuffer(good.begin(), good.end() - 1), badMagic,
                                     badMachine}) {
        TSpectrumFile file;
        EXPECT_FALSE(Read(file, bytes));
    }
    TSpectrumFile header;
    EXPECT_TRUE(Read(header, good));
}

TEST(SzxReader, SharedSamplesAndTheirPrefixes) {
    std::vector<TByteBuffer> samples;
    {
        // A 128k sample with every page except 3 compressed and 7FFD set to 0x13. Any files in the
        // shared "szx" folder are added to it.
        TSzxBuilder szx(1, 4, 2);
        szx.Registers(SampleRegisters()).SpecRegisters(1, 0x13, 0);
        for (int page = 0; page < 8; ++page)
            szx.RamPage(page, Page(page), page != 3);
        samples.push_back(szx.Bytes());
    }
    const std::filesystem::path folder = SharedFile("szx");
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            samples.push_back(ReadFileBytes(entry.path()));
    for (const TByteBuffer& sample : samples) {
        TSpectrumFile whole;
        EXPECT_TRUE(Read(whole, sample));
        // Each prefix is read and the result is ignored: only the reading itself must not go
        // wrong. Steps are 1 byte below 300 and 157 bytes after that.
        for (std::size_t size = 0; size < sample.size(); size += size < 300 ? 1 : 157) {
            TSpectrumFile file;
            Read(file, TByteBuffer(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(size)));
        }
    }
}

} // namespace
