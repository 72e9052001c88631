// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/snapshot/achformat.h"
#include "formats/snapshot/prgformat.h"
#include "formats/snapshot/rawformat.h"
#include "formats/snapshot/semformat.h"
#include "formats/snapshot/simplesnapshot.h"
#include "formats/snapshot/sitformat.h"
#include "formats/snapshot/snapshotops.h"
#include "formats/snapshot/snpformat.h"
#include "formats/snapshot/snxformat.h"
#include "formats/snapshot/spformat.h"
#include "formats/snapshot/zxformat.h"
#include "simplefixtures.h"
#include "snapshottestutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace snaptest;

// RAM with runs of equal bytes among random ones, so the SNX packer uses
// every kind of record. size is at least 16384.
TByteBuffer SampleRam(std::size_t size) {
    // Lays three runs over PatternMemory: 10 bytes of AAh at 100 for a short run record, 2088
    // zeros from 6912 for a long one, and exactly 3 bytes of 01h at 16000, the shortest run
    // PackSnx codes as a run. That last run needs 16003 bytes, within the 16384 minimum.
    EXPECT_GE(size, 16384u);
    TByteBuffer memory = PatternMemory(size, 9);
    std::fill(memory.begin() + 100, memory.begin() + 110, 0xAA);
    std::fill(memory.begin() + 6912, memory.begin() + 9000, 0x00);
    std::fill(memory.begin() + 16000, memory.begin() + 16003, 0x01);
    return memory;
}

// Sets to -1 each of IM, iff1 and iff2 whose flag is false, for a format that does not store it,
// so the expected registers leave it out.
TSnapshotRegisters Without(TSnapshotRegisters r, bool im, bool iff1, bool iff2) {
    if (!im) r.im = -1;
    if (!iff1) r.iff1 = -1;
    if (!iff2) r.iff2 = -1;
    return r;
}

// One built file and what reading it must give: the registers and memory read back, the memory
// block's address, and the block types in order.
struct TBuilt {
    TByteBuffer bytes;
    TSnapshotRegisters registers; // as the list should show them
    TByteBuffer memory;           // as the memory block should hold it
    int address;
    std::vector<int> types;
};

struct TFormatCase {
    const char* fileName;
    std::function<TBuilt()> build;
};

// The seven register block types given when a format stores every register; formats that drop some
// have their lists written out in full.
const std::vector<int> kRegisterTypes = {86, 87, 88, 89, 90, 91, 92};

std::vector<int> Types(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each case builds its file fresh when run, so tests that change bytes or memory never affect one
// another. The flags passed to Without follow each builder: ACH keeps IM and iff2, SIT only IM,
// PRG only iff2, ZX IM and iff1.
const TFormatCase kFormats[] = {
    {"x.ach",
     [] {
         TSnapshotRegisters r = Without(SampleRegisters(), true, false, true);
         TByteBuffer memory = SampleRam(65536);
         return TBuilt{
             BuildAch(r, memory, 4), r, memory, 0, {125, 126, 86, 87, 88, 89, 90, 92, 93, 18}};
     }},
    {"x.sit",
     [] {
         TSnapshotRegisters r = Without(SampleRegisters(), true, false, false);
         TByteBuffer memory = SampleRam(65536);
         return TBuilt{
             BuildSit(r, memory, 4), r, memory, 0, {125, 126, 86, 87, 88, 89, 90, 93, 18}};
     }},
    {"x.snp",
     [] {
         TSnapshotRegisters r = SampleRegisters();
         TByteBuffer memory = SampleRam(49152);
         return TBuilt{BuildSnp(r, memory), r, memory, 16384,
                       Types({{125, 126}, kRegisterTypes, {18}})};
     }},
    {"x.prg",
     [] {
         TSnapshotRegisters r = Without(SampleRegisters(), false, false, true);
         TByteBuffer memory = SampleRam(49152);
         // Built before the TBuilt is made, because BuildPrg writes R, F, A and PC into memory and
         // the expected memory must be that changed copy.
         TByteBuffer bytes = BuildPrg(r, memory);
         return TBuilt{bytes, r, memory, 16384, {125, 126, 86, 87, 88, 89, 92, 18}};
     }},
    {"x.zx",
     [] {
         TSnapshotRegisters r = Without(SampleRegisters(), true, true, false);
         // ZX memory is 49284 bytes from 16252, so it ends at 65536 like the others.
         TByteBuffer memory = SampleRam(49284);
         return TBuilt{BuildZx(r, memory, 202, true, 1, true),
                       r,
                       memory,
                       16252,
                       {125, 126, 86, 87, 88, 89, 90, 91, 110, 110, 110, 18}};
     }},
    {"x.sp",
     [] {
         TSnapshotRegisters r = SampleRegisters();
         TByteBuffer memory = SampleRam(49152);
         return TBuilt{BuildSp(r, memory, 16384, 5, true), r, memory, 16384,
                       Types({{125, 126}, kRegisterTypes, {103, 93, 109, 18}})};
     }},
    {"x.sem",
     [] {
         TSnapshotRegisters r = SampleRegisters();
         TByteBuffer memory = SampleRam(49152);
         return TBuilt{BuildSem(r, memory, 23296, 201, 3), r, memory, 16384,
                       Types({{125, 126}, kRegisterTypes, {106, 107, 18}})};
     }},
    {"x.snx",
     [] {
         TSnapshotRegisters r = SampleRegisters();
         TByteBuffer memory = SampleRam(49152);
         // Built first for the same reason as PRG: BuildSnx writes PC into memory.
         TByteBuffer bytes = BuildSnx(r, memory, 2);
         return TBuilt{bytes, r, memory, 16384, Types({{125, 126}, kRegisterTypes, {93, 18}})};
     }},
};

void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.fileName; }

class SimpleSnapshotTest : public testing::TestWithParam<TFormatCase> {};

TEST_P(SimpleSnapshotTest, ReadsBackRegistersAndMemory) {
    TBuilt built = GetParam().build();
    TSpectrumFile file;
    // Load returns an empty text on success.
    ASSERT_EQ(Load(file, built.bytes, GetParam().fileName), "");
    EXPECT_EQ(BlockTypes(file), built.types);
    ExpectRegisters(CollectAll(file), built.registers);
    // The first standard data block is the memory.
    int memory = file.FindBlockOfType(0, btStandardData);
    EXPECT_EQ(file.GetBlockDataCopy(memory), built.memory);
    EXPECT_EQ(file.GetBlockAddress(memory), built.address);
}

TEST_P(SimpleSnapshotTest, EveryShorterFileFails) {
    TBuilt built = GetParam().build();
    // Tries an empty file, 5 bytes, half the file and all but its last byte.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{5}, built.bytes.size() / 2, built.bytes.size() - 1}) {
        TByteBuffer cut(built.bytes.begin(),
                        built.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        TSpectrumFile file;
        // A failed load leaves no part of the file behind (SEM reads its
        // memory before it finds the speed factor cut short).
        EXPECT_NE(Load(file, cut, GetParam().fileName), "") << size;
        EXPECT_EQ(file.Count(), 0) << size;
    }
}

// Test names are the file names without the leading x., such as ach.
INSTANTIATE_TEST_SUITE_P(Formats, SimpleSnapshotTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<TFormatCase>& info) {
                             return std::string(info.param.fileName).substr(2);
                         });

TEST(SimpleSnapshots, Messages) {
    EXPECT_EQ(SimpleSnapshotMessage(TSimpleSnapshotResult::ReadError), "File read error!");
    EXPECT_EQ(SimpleSnapshotMessage(TSimpleSnapshotResult::UnexpectedEnd),
              "Unexpected end of file!");
    EXPECT_EQ(SemMessage(TSemResult::InvalidHeader), "Invalid header!");
    EXPECT_EQ(SpMessage(TSpResult::BadSignature), "Bad signature!");
    EXPECT_EQ(SnxMessage(TSnxResult::InvalidStackPointer), "Invalid stack pointer!");
    EXPECT_EQ(SnxMessage(TSnxResult::InvalidSize), "Invalid uncompressed size!");
    EXPECT_EQ(SnxMessage(TSnxResult::UnexpectedEnd), "Unexpected end of file!");
    EXPECT_EQ(SnxMessage(TSnxResult::InvalidHeader), "Invalid header!");
}

// Border 0106h reads back as 262, so both bytes of the field count.
TEST(AchReader, BorderAndInterruptModeAreFourByteFields) {
    TSnapshotRegisters r = Without(SampleRegisters(), true, false, true);
    TSpectrumFile file;
    ASSERT_EQ(LoadACH(file, BuildAch(r, SampleRam(65536), 0x0106), "", 0),
              TSimpleSnapshotResult::Ok);
    EXPECT_EQ(file.GetBlockInfo(file.FindBlockOfType(0, btBorderColour)), "262");
}

TEST(SpReader, HeaderChecks) {
    TSnapshotRegisters r = SampleRegisters();
    TByteBuffer ram16 = SampleRam(16384);
    TByteBuffer good = BuildSp(r, ram16, 0xC000, 1, false);
    TByteBuffer badLength = good;
    // The length word is little-endian at bytes 2 and 3, so the high byte going from 40h to 80h
    // turns 16384 into 32768, neither 16K nor 48K.
    badLength[3] = 0x80; // 32768 bytes
    TByteBuffer badSignature = good;
    badSignature[1] = 'Q';
    struct TCase {
        const char* what;
        TByteBuffer bytes;
        TSpResult code;
    };
    // 16K at C000h ends exactly at 65536 and passes; one address later, or 48K at 8000h ending at
    // 14000h, runs past the top. A 37-byte file lacks the last byte of the 38-byte header.
    const TCase cases[] = {
        {"16k at C000h", good, TSpResult::Ok},
        {"page size", badLength, TSpResult::BadPageSize},
        {"signature", badSignature, TSpResult::BadSignature},
        {"past FFFFh", BuildSp(r, ram16, 0xC001, 1, false), TSpResult::MemoryPastEnd},
        {"48k past FFFFh", BuildSp(r, SampleRam(49152), 0x8000, 1, false),
         TSpResult::MemoryPastEnd},
        {"short header", TByteBuffer(good.begin(), good.begin() + 37), TSpResult::UnexpectedEnd},
        {"short memory", TByteBuffer(good.begin(), good.end() - 1), TSpResult::UnexpectedEnd},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        EXPECT_EQ(LoadSP(file, c.bytes, "", 0), c.code) << c.what;
        // A 16K file shows hardware 16k, flashing off reads No, and the memory block keeps its
        // start address; a refused file keeps no memory block.
        if (c.code == TSpResult::Ok) {
            EXPECT_EQ(file.GetBlockInfo(file.FindBlockOfType(0, btHardwareType)), "16k");
            EXPECT_EQ(file.GetBlockInfo(file.FindBlockOfType(0, btCaptionText109)), "No");
            EXPECT_EQ(file.GetBlockAddress(file.FindBlockOfType(0, btStandardData)), 0xC000);
        } else {
            EXPECT_LT(file.FindBlockOfType(0, btStandardData), 0) << c.what;
        }
    }
    EXPECT_EQ(SpMessage(TSpResult::BadPageSize), "Bad RAM page size (must be 16k or 48k)!");
}

TEST(SpReader, InterruptModesFromTheStatusWord) {
    // Each interrupt mode must come back through the status bits BuildSp sets.
    for (int im : {0, 1, 2}) {
        TSnapshotRegisters r = SampleRegisters();
        r.im = im;
        TSpectrumFile file;
        ASSERT_EQ(LoadSP(file, BuildSp(r, SampleRam(49152), 16384, 0, false), "", 0),
                  TSpResult::Ok);
        EXPECT_EQ(CollectAll(file).im, im);
    }
}

TEST(SpReader, SharedSample) {
    // Skipped when the shared sample file is not present.
    REQUIRE_SAMPLES(HaveSharedFile("sp/synth_48k.sp"), "sp/synth_48k.sp");
    TSpectrumFile file;
    ASSERT_EQ(Load(file, ReadFileBytes(SharedFile("sp/synth_48k.sp")), "synth_48k.sp"), "");
    TCollectedRegisters c = CollectAll(file);
    EXPECT_EQ(c.bc, 0x1234u);
    EXPECT_EQ(c.hl, 0x9ABCu);
    // A and F are checked together as the AF pair.
    EXPECT_EQ(*c.a << 8 | *c.f, 0x1245u);
    EXPECT_EQ(c.pc, 0x8000u);
    EXPECT_EQ(c.sp, 0xFF00u);
    EXPECT_EQ(file.GetBlockLength(file.FindBlockOfType(0, btStandardData)), 49152);
}

TEST(ZxReader, TrailerSizesAndTexts) {
    TSnapshotRegisters r = Without(SampleRegisters(), true, true, false);
    TByteBuffer memory = SampleRam(49284);
    struct TCase {
        std::size_t trailer;
        bool ok;
        const char* format;
    };
    // Only trailers of 202 and 194 bytes are accepted, named KGB and WinSpecEm; 200, 0 and 203 are
    // refused.
    for (TCase c : {TCase{202, true, "KGB"}, TCase{194, true, "WinSpecEm"}, TCase{200, false, ""},
                    TCase{0, false, ""}, TCase{203, false, ""}}) {
        TSpectrumFile file;
        // BuildZx needs at least 192 trailer bytes for its writes, so it builds with that many and
        // the buffer is then cut or zero-padded to the trailer under test; for 0 only the memory
        // is left.
        TByteBuffer bytes =
            BuildZx(r, memory, std::max<std::size_t>(c.trailer, 192), false, 2, false);
        bytes.resize(memory.size() + c.trailer);
        EXPECT_EQ(LoadZX(file, bytes, "1234ABCD", 7), c.ok) << c.trailer;
        // A refused file gets no message.
        TReadRequest request;
        request.bytes = bytes;
        // The empty message holds for accepted trailers as well as refused ones.
        EXPECT_EQ(ReadZxFile(file, request).message, "");
        if (!c.ok) continue;
        // The CRC text and size passed to LoadZX come back in the info of block 1.
        EXPECT_EQ(file.GetBlockInfo(1),
                  std::string("Format:") + c.format + ",  CRC:1234ABCD,  Size:7");
        // The memory block is last; the sound mode item sits two before it and reads ROM only for
        // mode 2, and the items on either side of it read No, as colour and halted are both false
        // here.
        EXPECT_EQ(file.GetBlockInfo(file.Count() - 4), "No");
        EXPECT_EQ(file.GetBlockName(file.Count() - 3), "  Sound mode");
        EXPECT_EQ(file.GetBlockInfo(file.Count() - 3), "ROM only");
        EXPECT_EQ(file.GetBlockInfo(file.Count() - 2), "No");
    }
}

TEST(SemReader, SignatureAndTail) {
    TSnapshotRegisters r = SampleRegisters();
    // The file ends with the POKE address, POKE value and speed, two bytes each, so cutting 2
    // removes the speed, 1 leaves half of it, 6 removes the POKE too and 4 leaves only the POKE
    // address.
    TByteBuffer good = BuildSem(r, SampleRam(49152), 30000, 7, 2);
    TByteBuffer badSignature = good;
    badSignature[0] = 4;
    struct TCase {
        const char* what;
        TByteBuffer bytes;
        TSemResult code;
        bool poke;
        bool speed;
    };
    auto cut = [&](std::size_t less) {
        return TByteBuffer(good.begin(), good.end() - static_cast<std::ptrdiff_t>(less));
    };
    const TCase cases[] = {
        {"whole", good, TSemResult::Ok, true, true},
        {"signature", badSignature, TSemResult::InvalidHeader, false, false},
        {"no speed", cut(2), TSemResult::UnexpectedEnd, true, false},
        {"half speed", cut(1), TSemResult::ReadError, true, false},
        {"no POKE", cut(6), TSemResult::UnexpectedEnd, false, false},
        {"half POKE", cut(4), TSemResult::ReadError, false, false},
    };
    // LoadSEM keeps what it read before failing: the memory block is there in every case but the
    // bad signature, and the POKE whenever it is whole.
    for (const TCase& c : cases) {
        TSpectrumFile file;
        EXPECT_EQ(LoadSEM(file, c.bytes, "", 0), c.code) << c.what;
        EXPECT_EQ(file.FindBlockOfType(0, btPokeItem) >= 0, c.poke) << c.what;
        EXPECT_EQ(file.FindBlockOfType(0, btCaptionNumber) >= 0, c.speed) << c.what;
        EXPECT_EQ(file.FindBlockOfType(0, btStandardData) >= 0, c.code != TSemResult::InvalidHeader)
            << c.what;
    }
    TSpectrumFile file;
    ASSERT_EQ(LoadSEM(file, good, "", 0), TSemResult::Ok);
    // 30000 and 7 show in the POKE block's name, and the speed 2 in the speed block's info.
    EXPECT_EQ(file.GetBlockName(file.FindBlockOfType(0, btPokeItem)), "  POKE 30000 , 7");
    int speed = file.FindBlockOfType(0, btCaptionNumber);
    EXPECT_EQ(file.GetBlockName(speed), "  Speed factor");
    EXPECT_EQ(file.GetBlockInfo(speed), "2");
}

TEST(RawReader, FixedRegistersAndBounds) {
    TByteBuffer data = PatternMemory(6912, 4);
    TSpectrumFile file;
    // A raw file gives the save type and memory first, then the seven registers; these take fixed
    // values, not ones read from the file.
    ASSERT_TRUE(LoadRAW(file, BuildRaw(3, 16384, data), "", 0));
    EXPECT_EQ(BlockTypes(file), Types({{125, 126, 111, 18}, kRegisterTypes}));
    EXPECT_EQ(file.GetBlockName(2), "  Save type");
    EXPECT_EQ(file.GetBlockInfo(2), "3");
    EXPECT_EQ(file.GetBlockDataCopy(3), data);
    EXPECT_EQ(file.GetBlockAddress(3), 16384);
    TCollectedRegisters c = CollectAll(file);
    EXPECT_EQ(c.sp, 0x5CB2u);
    EXPECT_EQ(c.pc, 0x1BF4u);
    EXPECT_EQ(c.altF, 0x44u);
    EXPECT_EQ(c.im, 1);

    // 6912 bytes at 65536 - 6912 end exactly at the top and pass; one address higher goes past it,
    // and a file missing its last data byte is refused.
    TSpectrumFile edge;
    EXPECT_TRUE(LoadRAW(edge, BuildRaw(0, 65536 - 6912, data), "", 0));
    TSpectrumFile past;
    EXPECT_FALSE(LoadRAW(past, BuildRaw(0, 65536 - 6911, data), "", 0));
    TByteBuffer shortData = BuildRaw(0, 16384, data);
    shortData.pop_back();
    TSpectrumFile cut;
    EXPECT_FALSE(LoadRAW(cut, shortData, "", 0));
}

TEST(PrgReader, StackMustHoldTheSavedRegisters) {
    // The stored SP is sp - 6: 16384 and 65528 are accepted, 16383 and 65529 refused, and an
    // accepted one reads back as the original sp.
    for (unsigned sp : {16384u + 6, 65528u + 6, 16383u + 6, 65529u + 6}) {
        TSnapshotRegisters r = Without(SampleRegisters(), false, false, true);
        r.sp = sp;
        TByteBuffer memory = SampleRam(49152);
        if (sp - 6 >= 16384 && sp - 6 <= 65528) {
            TSpectrumFile file;
            EXPECT_TRUE(LoadPRG(file, BuildPrg(r, memory), "", 0)) << sp;
            EXPECT_EQ(CollectAll(file).sp, sp);
            continue;
        }
        // Build with a stack inside RAM, then move SP out of it.
        TSnapshotRegisters inside = r;
        // BuildPrg writes into memory at sp - 6 - 16384, which for the refused values falls
        // outside the buffer, so the file is built with SP 30000 and only the header word at bytes
        // 240 and 241 is patched.
        inside.sp = 30000;
        TByteBuffer bytes = BuildPrg(inside, memory);
        bytes[240] = static_cast<std::uint8_t>((sp - 6) & 0xFF);
        bytes[241] = static_cast<std::uint8_t>((sp - 6) >> 8);
        TSpectrumFile file;
        EXPECT_FALSE(LoadPRG(file, bytes, "", 0)) << sp;
    }
}

TEST(SnxUnpack, RecordsAndLimits) {
    // memory is reused by every case; even a failed unpack must never leave it larger than 49152
    // bytes.
    TByteBuffer memory;
    struct TCase {
        const char* what;
        TByteBuffer packed;
        TSnxResult code;
    };
    // Each accepted stream gives exactly 49152 bytes: C000h is one run of 49152; F1h 07h is two
    // 7s, E1h two literals 1 and 2, and BFFCh zeros make 2 + 2 + 49148; the long literal is 3
    // bytes plus 49149 zeros. C001h and a literal after a full run go past 49152, BFFFh falls one
    // short, and each cut case stops inside a record.
    const TCase cases[] = {
        {"one long run", {0xC0, 0x00, 0xFF, 0x42}, TSnxResult::Ok},
        {"runs and literals",
         {0xF1, 0x07, 0xE1, 0x01, 0x02, 0xBF, 0xFC, 0xFF, 0x00},
         TSnxResult::Ok},
        {"long literal", {0x00, 0x03, 0x00, 1, 2, 3, 0xBF, 0xFD, 0xFF, 0x00}, TSnxResult::Ok},
        {"run too long", {0xC0, 0x01, 0xFF, 0x42}, TSnxResult::InvalidSize},
        {"literal too long", {0xC0, 0x00, 0xFF, 0x42, 0xE0, 0x01}, TSnxResult::InvalidSize},
        {"too short", {0xBF, 0xFF, 0xFF, 0x42}, TSnxResult::InvalidSize},
        {"empty", {}, TSnxResult::InvalidSize},
        {"cut run", {0xF3}, TSnxResult::UnexpectedEnd},
        {"cut count", {0x10}, TSnxResult::UnexpectedEnd},
        {"cut flag", {0x10, 0x00}, TSnxResult::UnexpectedEnd},
        {"cut literal", {0xE3, 1, 2}, TSnxResult::UnexpectedEnd},
        {"cut long literal", {0x00, 0x05, 0x00, 1, 2}, TSnxResult::UnexpectedEnd},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(UnpackSnxMemory(c.packed, memory), c.code) << c.what;
        EXPECT_LE(memory.size(), 49152u) << c.what;
    }
    // Unpacks the mixed case again to check its bytes, since the loop leaves memory from the last
    // case.
    ASSERT_EQ(UnpackSnxMemory(cases[1].packed, memory), TSnxResult::Ok);
    EXPECT_EQ(memory[0], 7);
    EXPECT_EQ(memory[1], 7);
    EXPECT_EQ(memory[2], 1);
    EXPECT_EQ(memory[3], 2);
    EXPECT_EQ(memory[4], 0);
}

TEST(SnxReader, HeaderAndStackChecks) {
    TSnapshotRegisters r = SampleRegisters();
    TByteBuffer memory = SampleRam(49152);
    TByteBuffer good = BuildSnx(r, memory, 1);
    TByteBuffer badSignature = good;
    badSignature[3] = 'B';
    // Overwrites the stored SP, the little-endian word at bytes 29 and 30.
    auto withSp = [&](unsigned sp) {
        TByteBuffer bytes = good;
        bytes[29] = static_cast<std::uint8_t>(sp & 0xFF);
        bytes[30] = static_cast<std::uint8_t>(sp >> 8);
        return bytes;
    };
    struct TCase {
        const char* what;
        TByteBuffer bytes;
        TSnxResult code;
    };
    // A stored SP from 16384 up to 65532 is accepted, 16383 and 65533 refused; 43 bytes give a
    // header with no memory and 20 bytes not even a whole header, both ending early.
    const TCase cases[] = {
        {"good", good, TSnxResult::Ok},
        {"signature", badSignature, TSnxResult::InvalidHeader},
        {"header only", TByteBuffer(good.begin(), good.begin() + 43), TSnxResult::UnexpectedEnd},
        {"short header", TByteBuffer(good.begin(), good.begin() + 20), TSnxResult::UnexpectedEnd},
        {"SP in ROM", withSp(16383), TSnxResult::InvalidStackPointer},
        {"SP at top", withSp(65533), TSnxResult::InvalidStackPointer},
        {"SP highest", withSp(65532), TSnxResult::Ok},
        {"SP lowest", withSp(16384), TSnxResult::Ok},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        EXPECT_EQ(LoadSNX(file, c.bytes, "", 0), c.code) << c.what;
    }
}

} // namespace
