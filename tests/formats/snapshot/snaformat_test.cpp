// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/snapshot/snaformat.h"

#include "formats/snapshot/snapshotops.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "snafixtures.h"
#include "snapshottestutil.h"
#include "z80fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;

// Border 3, which shows as the last block's info.
TByteBuffer Sample48k() {
    return BuildSna48k(SampleRegisters(), PatternMemory(49152, 5), 3);
}

// Border 6. Port 7FFDh picks the paged bank and so the bank count.
TByteBuffer Sample128k(int port7FFD, bool trDos = false) {
    return BuildSna128k(SampleRegisters(), SampleBanks(), port7FFD, trDos, 6);
}

// Passes a fixed name string and the buffer's own length as the file size.
TSnaResult LoadCode(TSpectrumFile& file, const TByteBuffer& bytes) {
    return LoadSNA(file, bytes, "00000000", static_cast<std::int64_t>(bytes.size()));
}

// The file is 27 header bytes plus 49152 bytes of memory.
TEST(SnaReader, Reads48kWithPcFromTheStack) {
    TByteBuffer bytes = Sample48k();
    ASSERT_EQ(bytes.size(), kSna48kFileSize);
    TSpectrumFile file;
    ASSERT_EQ(Load(file, bytes, "game.sna"), "");
    EXPECT_EQ(BlockTypes(file),
              (std::vector<int>{125, 126, 103, 18, 86, 87, 88, 89, 90, 91, 92, 93}));
    // Block 2 is the hardware item and block 3 the 48K memory block at 16384.
    EXPECT_EQ(file.GetBlockInfo(2), "Spectrum 48k");
    EXPECT_EQ(file.GetBlockAddress(3), 16384);
    EXPECT_EQ(file.GetBlockLength(3), 49152);
    EXPECT_EQ(file.GetBlockInfo(file.Count() - 1), "3");
    // The register items show SP after PC was taken off the stack.
    ExpectRegisters(CollectAll(file), SampleRegisters());
    // The memory block is the file's bytes from offset 27 on, so the PC bytes pushed onto the
    // stack are still there after reading.
    EXPECT_EQ(TByteBuffer(bytes.begin() + 27, bytes.end()), DataOfType(file, btStandardData));
}

TEST(SnaReader, Reads128kBanksInOrder) {
    TSpectrumFile file;
    // 0x13 pages bank 3 (0x13 & 7). The true argument sets the TR-DOS trailer byte.
    ASSERT_EQ(LoadCode(file, Sample128k(0x13, true)), TSnaResult::Ok);
    // Pages 5, 2, 3 (read as 0 and retyped), the items, the other banks, memory, paging.
    EXPECT_EQ(BlockTypes(file),
              (std::vector<int>{125, 126, 29,  26,  27, 103, 86, 87, 88, 89, 90, 91,
                                92,  93,  100, 108, 24, 25,  28, 30, 31, 18, 230}));
    EXPECT_EQ(file.GetBlockInfo(5), "Spectrum 128k");
    // Block 14 shows the port 7FFDh value in hex.
    EXPECT_EQ(file.GetBlockInfo(14), "13");
    EXPECT_EQ(file.GetBlockName(15), "  TR-DOS paged?");
    EXPECT_EQ(file.GetBlockInfo(15), "Yes");
    // The paging item maps the 48K image: banks 5, 2 and the paged bank 3.
    EXPECT_EQ(file.GetBlockInfo(22), "0000h:ROM;  4000h:RAM 5;  8000h:RAM 2;  C000h:RAM 3");
    ExpectRegisters(CollectAll(file), SampleRegisters());
    std::array<TByteBuffer, 8> banks = SampleBanks();
    // Every bank is found by its page number and must match SampleBanks, including bank 3, which
    // is also part of the image.
    for (int bank = 0; bank < 8; ++bank)
        EXPECT_EQ(file.GetBlockDataCopy(FindRamPage(file, bank)),
                  banks[static_cast<std::size_t>(bank)])
            << bank;
    TByteBuffer memory = banks[5];
    memory.insert(memory.end(), banks[2].begin(), banks[2].end());
    memory.insert(memory.end(), banks[3].begin(), banks[3].end());
    // The 48K memory block is banks 5, 2 and 3 joined in that order.
    EXPECT_EQ(DataOfType(file, btStandardData), memory);
}

TEST(SnaReader, BankCountFollowsThePagedBank) {
    struct TCase {
        int port7FFD;
        std::size_t size;
    };
    // Paged bank 0 or 7 (0x17 & 7) gives eight banks, 131103 bytes. Bank 2 or 5 is stored twice,
    // giving nine banks, 147487 bytes. The write-back must repeat that bank to match.
    for (TCase c :
         {TCase{0x00, 131103}, TCase{0x02, 147487}, TCase{0x05, 147487}, TCase{0x17, 131103}}) {
        TByteBuffer bytes = Sample128k(c.port7FFD);
        EXPECT_EQ(bytes.size(), c.size);
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok) << c.port7FFD;
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
        EXPECT_EQ(out, bytes) << c.port7FFD;
    }
}

TEST(SnaReader, DamagedFiles) {
    TByteBuffer base = Sample128k(0);
    // Cuts base to its first size bytes, to make files that end early.
    auto cut = [&](std::size_t size) {
        return TByteBuffer(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(size));
    };
    TByteBuffer longer = base;
    // Adds a ninth bank where paged bank 0 needs only eight.
    longer.insert(longer.end(), 16384, 0);
    TByteBuffer badStack = Sample48k();
    badStack[23] = 0xFF; // SP = FFxx above 65533
    badStack[24] = 0xFF;
    struct TCase {
        const char* what;
        TByteBuffer bytes;
        TSnaResult code;
        const char* message;
    };
    // 26 bytes is one short of the header, and 27 + 49151 one short of the 48K image. 49179 + 3
    // leaves the 4-byte trailer one byte short. Removing 16384 bytes leaves seven banks.
    const TCase cases[] = {
        {"empty", {}, TSnaResult::UnexpectedEnd, "Unexpected end of file!"},
        {"short header", cut(26), TSnaResult::UnexpectedEnd, "Unexpected end of file!"},
        {"short memory", cut(27 + 49151), TSnaResult::No48kBlock, "Unable to build 48k block!"},
        {"short trailer", cut(49179 + 3), TSnaResult::ReadError, "File read error!"},
        {"partial bank", cut(base.size() - 1), TSnaResult::InvalidFileSize, "Invalid file size!"},
        {"one bank short", cut(base.size() - 16384), TSnaResult::InvalidPageCount,
         "Invalid RAM page count!"},
        {"one bank more", longer, TSnaResult::InvalidPageCount, "Invalid RAM page count!"},
        {"stack pointer", badStack, TSnaResult::InvalidStackPointer, "Invalid stack pointer!"},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        EXPECT_EQ(LoadCode(file, c.bytes), c.code) << c.what;
        EXPECT_EQ(SnaMessage(c.code), c.message);
        // Even a failed read leaves the file-type block first in the list.
        EXPECT_EQ(file.GetBlockType(0), btFileType) << c.what;
    }
}

TEST(SnaWriter, ReadAndWriteBackByteIdentically) {
    // The third sample pages bank 2, so a duplicated bank must also be written back.
    for (const TByteBuffer& bytes : {Sample48k(), Sample128k(0x11, true), Sample128k(0x02)}) {
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok);
        auto before = ListContents(file);
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
        EXPECT_EQ(out, bytes);
        // Pushing PC happened on a copy: the list is as it was.
        EXPECT_EQ(ListContents(file), before);
    }
}

TEST(SnaWriter, SharedSamplesRoundTrip) {
    const char* samples[] = {"sna/gospeccy_fire.sna", "sna/rustzx_tape_48k.sna",
                             "sna/rustzx_sound_128k.sna", "sna/peer_snapconv_tape128.sna"};
    for (const char* sample : samples) {
        REQUIRE_SAMPLES(HaveSharedFile(sample), sample);
        TByteBuffer bytes = ReadFileBytes(SharedFile(sample));
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok) << sample;
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok) << sample;
        // Only bits 0 and 2 of the interrupt byte mean something and are kept.
        bytes[19] &= 0x05;
        EXPECT_EQ(out, bytes) << sample;
    }
}

TEST(SnaReader, StackBelowRamIsRefused) {
    // This sample keeps its stack in ROM, where PC cannot be taken from.
    REQUIRE_SAMPLES(HaveSharedFile("sna/lsp_sp-2000.sna"), "sna/lsp_sp-2000.sna");
    TSpectrumFile file;
    TByteBuffer bytes = ReadFileBytes(SharedFile("sna/lsp_sp-2000.sna"));
    EXPECT_EQ(LoadCode(file, bytes), TSnaResult::InvalidStackPointer);
}

// Memory split into three blocks must be written as the same single 48K image.
TEST(SnaWriter, WritesFromSplitMemory) {
    TByteBuffer bytes = Sample48k();
    TSpectrumFile file;
    ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok);
    int memoryIndex = file.FindBlockOfType(0, btStandardData);
    TByteBuffer memory = file.GetBlockDataCopy(memoryIndex);
    file.DeleteBlock(memoryIndex);
    // Screen, system variables and program, as exploding the block leaves them.
    std::size_t cuts[] = {0, 6912, 6912 + 768, 49152};
    int types[] = {10, 11, 13};
    for (int part = 0; part < 3; ++part)
        file.InsertDataBlock(
            memoryIndex + part, BlockTypeOfNumber(types[part]), part > 0,
            TByteBuffer(memory.begin() + static_cast<std::ptrdiff_t>(cuts[part]),
                        memory.begin() + static_cast<std::ptrdiff_t>(cuts[part + 1])),
            -1);
    TByteBuffer out;
    ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
    EXPECT_EQ(out, bytes);
}

// With the hardware item gone, the machine follows whether a port 7FFDh item is present: 49179
// bytes for 48K, 131103 for 128K.
TEST(SnaWriter, MachineWithoutHardwareItemFollowsPortItem) {
    for (bool with128k : {false, true}) {
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, with128k ? Sample128k(0) : Sample48k()), TSnaResult::Ok);
        file.DeleteBlock(file.FindBlockOfType(0, btHardwareType));
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
        EXPECT_EQ(out.size(), with128k ? 131103u : 49179u);
    }
}

// Border item 9 is not a colour 0–7, so the writer takes the border from BORDCR instead.
TEST(SnaWriter, BorderFromItemOrSystemVariable) {
    TSpectrumFile file;
    TByteBuffer memory = PatternMemory(49152, 5);
    // 0x28 >> 3 & 7 = 5, the border value expected at offset 26.
    memory[23624 - 16384] = 0x28; // BORDCR: border 5
    ASSERT_EQ(LoadCode(file, BuildSna48k(SampleRegisters(), memory, 9)), TSnaResult::Ok);
    TByteBuffer out;
    ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok); // border item "9" is no colour
    EXPECT_EQ(out[26], 5);
}

// A 48K list of the sample, changed by edit, must fail to write with code.
struct TWriteFailure {
    const char* what;
    void (*edit)(TSpectrumFile&);
    TSnaResult code;
};

// SP 4000h leaves no RAM below it, since the pushed PC would land at 16382–16383. The string
// rewrites the whole index-register item.
void SetSp16384(TSpectrumFile& file) {
    int index = file.FindBlockOfType(0, btIndexRegisters);
    file.SetBlockInfo(index, "I :3F  R :55  IX :1357  IY :5C3A  SP :4000");
}

// Each edit removes or damages one thing the 48K writer needs and names the code it must give.
const TWriteFailure k48kFailures[] = {
    {"no main set", [](TSpectrumFile& f) { f.DeleteBlock(f.FindBlockOfType(0, btRegisters)); },
     TSnaResult::MissingStandardRegisters},
    {"no IM", [](TSpectrumFile& f) { f.DeleteBlock(f.FindBlockOfType(0, btInterruptMode)); },
     TSnaResult::MissingSpecialRegisters},
    {"no PC", [](TSpectrumFile& f) { f.DeleteBlock(f.FindBlockOfType(0, btProgramCounter)); },
     TSnaResult::MissingSpecialRegisters},
    {"no memory", [](TSpectrumFile& f) { f.DeleteBlock(f.FindBlockOfType(0, btStandardData)); },
     TSnaResult::Missing48kArea},
    {"shortened memory",
     [](TSpectrumFile& f) {
         // One byte short of the 48K the writer needs.
         f.SetBlockData(f.FindBlockOfType(0, btStandardData), TByteBuffer(49151, 0));
     },
     TSnaResult::Missing48kArea},
    {"other machine",
     [](TSpectrumFile& f) {
         f.SetBlockInfo(f.FindBlockOfType(0, btHardwareType), "Scorpion 256k");
     },
     TSnaResult::InternalError},
    // A +3 is written as a 128K, which needs the port 7FFDh value.
    {"+3 without its paging",
     [](TSpectrumFile& f) { f.SetBlockInfo(f.FindBlockOfType(0, btHardwareType), "Spectrum +3"); },
     TSnaResult::MissingSpecialRegisters},
    {"stack at 16384", SetSp16384, TSnaResult::CannotPushPc},
};

TEST(SnaWriter, Failures48k) {
    for (const TWriteFailure& c : k48kFailures) {
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, Sample48k()), TSnaResult::Ok);
        c.edit(file);
        auto before = ListContents(file);
        // Filled in advance so the test can see that a failed write leaves the buffer untouched.
        TByteBuffer out = {1, 2, 3};
        EXPECT_EQ(SaveSNA(file, out), c.code) << c.what;
        EXPECT_EQ(out, (TByteBuffer{1, 2, 3})) << c.what;
        // The list must also be unchanged, even for the PC push that fails.
        EXPECT_EQ(ListContents(file), before) << c.what;
    }
    EXPECT_EQ(SnaMessage(TSnaResult::CannotPushPc), "Cannot push program counter (pc) to stack!");
}

// Each edit breaks one bank or 128K item; the output must stay empty.
const TWriteFailure k128kFailures[] = {
    {"missing bank", [](TSpectrumFile& f) { f.DeleteBlock(FindRamPage(f, 4)); },
     TSnaResult::MissingBank},
    {"short bank", [](TSpectrumFile& f) { f.SetBlockData(FindRamPage(f, 6), TByteBuffer(100, 0)); },
     TSnaResult::BankSize},
    {"TR-DOS value",
     [](TSpectrumFile& f) { f.SetBlockInfo(f.FindBlockOfType(0, btCaptionText108), "Maybe"); },
     TSnaResult::InternalError},
    {"no port value but 128k",
     [](TSpectrumFile& f) { f.DeleteBlock(f.FindBlockOfType(0, btPort7FFD)); },
     TSnaResult::MissingSpecialRegisters},
};

TEST(SnaWriter, Failures128k) {
    for (const TWriteFailure& c : k128kFailures) {
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, Sample128k(0)), TSnaResult::Ok);
        c.edit(file);
        TByteBuffer out;
        EXPECT_EQ(SaveSNA(file, out), c.code) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    EXPECT_EQ(SnaMessage(TSnaResult::MissingBank), "Missing RAM bank of 128k additional memory!");
    EXPECT_EQ(SnaMessage(TSnaResult::BankSize),
              "RAM bank of 128k additional memory must have 16k size!");
}

// With the TR-DOS item gone, the fourth trailer byte is written as 0.
TEST(SnaWriter, TrDosItemIsOptional) {
    TByteBuffer bytes = Sample128k(0x10, true);
    TSpectrumFile file;
    ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok);
    file.DeleteBlock(file.FindBlockOfType(0, btCaptionText108));
    TByteBuffer out;
    ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok);
    // The trailer starts after the header and the 48K image: 2 bytes of PC, 1 of port, then the
    // TR-DOS byte.
    bytes[27 + 49152 + 3] = 0;
    EXPECT_EQ(out, bytes);
}

// Z80 and SZX readers put other Yes/No settings of the same type before it;
// only the "TR-DOS paged?" item gives the trailer byte.
TEST(SnaWriter, TrDosByteComesFromItsOwnItem) {
    for (bool paged : {false, true}) {
        TByteBuffer bytes = Sample128k(0x10, paged);
        TSpectrumFile file;
        ASSERT_EQ(LoadCode(file, bytes), TSnaResult::Ok);
        // The Yes/No item is added at index 2, so FindBlockOfType(0, …) finds it before the TR-DOS
        // one.
        file.AddBlock(2, btCaptionText108, false, -1, {}, -1, {"Issue2 on?", "Yes"});
        ASSERT_EQ(file.FindBlockOfType(0, btCaptionText108), 2);
        TByteBuffer out;
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok) << paged;
        EXPECT_EQ(out, bytes) << paged;
        // Without the item the byte is 0.
        file.DeleteBlock(file.FindBlockOfType(3, btCaptionText108));
        out.clear();
        ASSERT_EQ(SaveSNA(file, out), TSnaResult::Ok) << paged;
        bytes[27 + 49152 + 3] = 0;
        EXPECT_EQ(out, bytes) << paged;
    }
}

TEST(SnaWriter, SaveThroughTheDispatcherLeavesTheListAlone) {
    TSpectrumFile file;
    ASSERT_EQ(Load(file, Sample48k(), "in.sna"), "");
    auto before = ListContents(file);
    // A 48K list asks no question, so Cancel still leaves the file written.
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    TSaveOutcome saved = SaveToStream(file, "out.sna", ftNone, prompt);
    EXPECT_EQ(saved.type, ftSna);
    EXPECT_EQ(saved.bytes, Sample48k());
    EXPECT_EQ(ListContents(file), before);
}

// A +2A/+3 snapshot in normal paging (bit 0 of port 1FFDh clear) is written as
// a 128K file after the question, which names the port 1FFDh state it loses.
TByteBuffer Plus3Z80(std::optional<int> port1FFD, int mode = 7) {
    std::array<TByteBuffer, 8> banks = SampleBanks();
    TZ80Later spec{3,    SampleRegisters(), 2, mode, 0x13, port1FFD, true,
                   Pages128k(std::vector<TByteBuffer>(banks.begin(), banks.end()))};
    return BuildZ80Later(spec);
}

TEST(SnaWriter, Plus3InNormalPagingIsWrittenAs128kNamingWhatIsLost) {
    const struct {
        std::optional<int> port1FFD;
        int mode; // Z80 hardware: 7 a +3, 13 a +2A
        const char* lost;
    } cases[] = {
        {0x04, 7,
         "An SNA file cannot keep the +2A/+3 port 1FFDh value 04h: the disk motor (off), the "
         "printer strobe (off) and the ROM choice of bit 2 (set) are lost."},
        {0x18, 7,
         "An SNA file cannot keep the +2A/+3 port 1FFDh value 18h: the disk motor (on), the "
         "printer strobe (on) and the ROM choice of bit 2 (clear) are lost."},
        {0x08, 13,
         "An SNA file cannot keep the +2A/+3 port 1FFDh value 08h: the disk motor (on), the "
         "printer strobe (off) and the ROM choice of bit 2 (clear) are lost."},
        // A version 3 file without the 1FFDh byte: the port's power-on value.
        {std::nullopt, 7,
         "An SNA file cannot keep the +2A/+3 port 1FFDh value 00h: the disk motor (off), the "
         "printer strobe (off) and the ROM choice of bit 2 (clear) are lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lost);
        TSpectrumFile file;
        // Reads the Z80 through the dispatcher, giving a +2A/+3 list with port 1FFDh.
        ASSERT_EQ(Load(file, Plus3Z80(c.port1FFD, c.mode), "plus3.z80"), "");
        auto before = ListContents(file);
        TByteBuffer out;
        // WriteSnaFile still writes the file, but flags it as not convertible with a reason.
        TFormatResult written = WriteSnaFile(file, out, {});
        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_TRUE(written.notConvertible);
        EXPECT_EQ(written.notConvertibleReason, c.lost);
        // The 128K file of the same registers, paging and banks.
        EXPECT_EQ(out, BuildSna128k(SampleRegisters(), SampleBanks(), 0x13, false, 2));

        // Cancel writes nothing. The prompt receives the question, a blank line, the reason and a
        // newline.
        TFixedPrompt cancel(TPromptAnswer::Cancel);
        TSaveOutcome declined = SaveToStream(file, "out.sna", ftNone, cancel);
        EXPECT_EQ(declined.type, ftNone);
        EXPECT_TRUE(declined.bytes.empty());
        EXPECT_EQ(cancel.questions, std::string(kNotConvertibleQuestion) + "\r\n\r\n" + c.lost + "\n");
        // Yes gives the same bytes that WriteSnaFile wrote, and the list stays as it was.
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveToStream(file, "out.sna", ftNone, yes);
        EXPECT_EQ(saved.type, ftSna);
        EXPECT_EQ(saved.bytes, out);
        EXPECT_EQ(ListContents(file), before);
    }
    // A 128K list asks nothing.
    TSpectrumFile plain;
    // A plain 128K list has no port 1FFDh, so nothing is flagged.
    ASSERT_EQ(LoadCode(plain, Sample128k(0x13)), TSnaResult::Ok);
    TByteBuffer out;
    TFormatResult written = WriteSnaFile(plain, out, {});
    EXPECT_TRUE(written.ok);
    EXPECT_FALSE(written.notConvertible);
    EXPECT_TRUE(written.notConvertibleReason.empty());
}

TEST(SnaWriter, Plus3InAllRamPagingIsRefused) {
    // Each value has bit 0 set, the all-RAM paging mode.
    for (int port1FFD : {0x01, 0x07, 0x0F}) {
        SCOPED_TRACE(port1FFD);
        TSpectrumFile file;
        ASSERT_EQ(Load(file, Plus3Z80(port1FFD), "plus3.z80"), "");
        TByteBuffer out = {1, 2};
        // Refused outright: the buffer keeps its bytes and no question is asked, even with Yes
        // ready.
        EXPECT_EQ(SaveSNA(file, out), TSnaResult::SpecialPaging);
        EXPECT_EQ(out, (TByteBuffer{1, 2}));
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveToStream(file, "out.sna", ftNone, yes);
        EXPECT_EQ(saved.type, ftNone);
        EXPECT_EQ(saved.message,
                  "The +2A/+3 snapshot is in a special all-RAM paging mode (bit 0 of port 1FFDh "
                  "set), which an SNA file cannot hold!");
        EXPECT_TRUE(yes.questions.empty());
    }
}

} // namespace
