// SPDX-License-Identifier: GPL-3.0-or-later
// The Z80 page decoder and the Z80 reader on files built here.

#include "model/bytereader.h"
#include "formats/snapshot/snapshotops.h"
#include "formats/snapshot/z80format.h"
#include "formats/snapshot/z80pages.h"
#include "snapshottestutil.h"
#include "z80fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace snaptest;
using Bytes = std::vector<std::uint8_t>;

// An expected value of nullopt means the decoder must return nothing.
struct TDecodeCase {
    const char* what;
    Bytes packed;
    bool endMarker;
    std::optional<Bytes> expected;
};

TEST(Z80Decoder, EdgeCases) {
    // All cases decode with a limit of 300. A run needs four bytes, so ED ED in the last three is
    // literal. The last case asks for 255 + 255 = 510 bytes, more than 300.
    const std::vector<TDecodeCase> cases = {
        {"a run", {0xED, 0xED, 3, 7}, true, Bytes{7, 7, 7}},
        {"a run of zero outputs nothing", {1, 0xED, 0xED, 0, 9, 2}, true, Bytes{1, 2}},
        {"EDh EDh within the last three bytes is literal", {0xED, 0xED, 5}, true,
         Bytes{0xED, 0xED, 5}},
        {"a single EDh is literal", {0xED, 1, 2, 3}, true, Bytes{0xED, 1, 2, 3}},
        {"the end marker stops decoding", {4, 0, 0xED, 0xED, 0, 8, 9}, true, Bytes{4}},
        {"without the check the marker is a zero and a run of nothing", {4, 0, 0xED, 0xED, 0, 8},
         false, Bytes{4, 0}},
        {"output beyond the limit gives nothing", {0xED, 0xED, 255, 1, 0xED, 0xED, 255, 1}, true,
         std::nullopt},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = DecodeZ80Block(c.packed, c.endMarker, 300);
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (decoded) {
            EXPECT_EQ(*decoded, *c.expected);
        }
    }
}

TEST(Z80Decoder, RoundTripsWhatThePackerWrites) {
    TByteBuffer data = PatternMemory(16384, 3);
    // 800 EDh give runs, the EDh at 1000 is a single escape byte, and 1000 zeros give several runs
    // of 255 or less.
    std::fill(data.begin() + 100, data.begin() + 900, 0xED);
    std::fill(data.begin() + 1000, data.begin() + 1001, 0xED);
    std::fill(data.begin() + 2000, data.begin() + 3000, 0);
    TByteBuffer packed = PackZ80(data);
    EXPECT_LT(packed.size(), data.size());
    EXPECT_EQ(DecodeZ80Block(packed, true, data.size()), data);
    // A limit of exactly the output size passes, and one byte less gives nothing, so the limit is
    // an inclusive maximum.
    EXPECT_FALSE(DecodeZ80Block(packed, true, data.size() - 1).has_value());
}

// The decoder as first written, a byte at a time: the stretch-copying one
// must agree with it on any stream.
std::optional<Bytes> DecodeByteAtATime(const Bytes& in, bool endMarker, std::size_t limit) {
    Bytes out;
    std::size_t at = 0;
    while (at < in.size()) {
        bool four = in.size() - at >= 4;
        if (four && endMarker && in[at] == 0 && in[at + 1] == 0xED && in[at + 2] == 0xED && in[at + 3] == 0)
            break;
        std::size_t count = 1;
        std::uint8_t value = in[at];
        if (four && in[at] == 0xED && in[at + 1] == 0xED) {
            count = in[at + 2];
            value = in[at + 3];
            at += 4;
        } else {
            at += 1;
        }
        if (out.size() + count > limit) return std::nullopt;
        out.insert(out.end(), count, value);
    }
    return out;
}

TEST(Z80Decoder, AgreesWithAByteAtATimeDecoderOnRandomStreams) {
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sees the same 20000 streams.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Few distinct bytes, so escapes, runs, markers and their overlaps are common.
    const std::uint8_t alphabet[] = {0xED, 0xED, 0, 0, 1, 0xED, 3};
    for (int round = 0; round < 20000; ++round) {
        // Streams are 0 to 23 bytes long. In about a third of rounds the limit is 0 to 15, so
        // refusals are tested too; otherwise it is 1000.
        Bytes packed(next() % 24);
        for (auto& b : packed) b = alphabet[next() % sizeof alphabet];
        bool endMarker = next() % 2 != 0;
        std::size_t limit = next() % 3 == 0 ? next() % 16 : 1000;
        SCOPED_TRACE(::testing::PrintToString(packed));
        ASSERT_EQ(DecodeZ80Block(packed, endMarker, limit), DecodeByteAtATime(packed, endMarker, limit));
    }
}

TZ80Result Read(TSpectrumFile& file, const TByteBuffer& bytes) {
    return ReadZ80Snapshot(file, bytes, "", static_cast<std::int64_t>(bytes.size()));
}

std::string ValueText(const TSpectrumFile& file, int type, int from = 0) {
    int index = file.FindBlockOfType(from, BlockTypeOfNumber(type));
    return index < 0 ? std::string("(none)") : JoinBlockValues(file.GetBlockValues(index).values);
}

// The value of the first type 97 item whose caption is caption.
std::string Caption(const TSpectrumFile& file, std::string_view caption) {
    for (int i = 0; i < file.Count(); ++i) {
        TBlockValuesResult v = file.GetBlockValues(i);
        if (file.GetBlockType(i) == 97 && v.values.size() == 2 && v.values[0] == caption)
            return v.values[1];
    }
    return "(none)";
}

TEST(Z80Reader, Version1PackedAndStored) {
    TSnapshotRegisters r = SampleRegisters();
    // The zeroed first 6144 bytes give long runs to pack; both forms must restore R's top bit from
    // the flags byte.
    r.r = 0xD5; // bit 7 travels in the flags byte
    TByteBuffer memory = PatternMemory(49152, 9);
    std::fill(memory.begin(), memory.begin() + 6144, 0);
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        TSpectrumFile file;
        ASSERT_EQ(Read(file, BuildZ80V1(r, memory, 5, packed)), TZ80Result::Ok);
        ExpectRegisters(CollectAll(file), r);
        EXPECT_EQ(ValueText(file, btVersionInfo), "1");
        EXPECT_EQ(ValueText(file, btBorderColour), "5");
        EXPECT_EQ(Caption(file, "48k block compressed?"), packed ? "Yes" : "No");
        int memoryBlock = file.FindBlockOfType(0, btStandardData);
        EXPECT_EQ(file.GetBlockAddress(memoryBlock), 16384);
        EXPECT_EQ(file.GetBlockDataCopy(memoryBlock), memory);
    }
}

TEST(Z80Reader, Version1StopsAtTheEndMarker) {
    TByteBuffer memory = PatternMemory(49152, 2);
    TByteBuffer bytes = BuildZ80V1(SampleRegisters(), memory, 1, true);
    // Bytes after the end marker, including a run, must not reach the 49152 bytes of memory.
    bytes.insert(bytes.end(), {1, 2, 3, 0xED, 0xED, 9, 9});
    TSpectrumFile file;
    ASSERT_EQ(Read(file, bytes), TZ80Result::Ok);
    EXPECT_EQ(DataOfType(file, btStandardData), memory);
}

TEST(Z80Reader, FlagsByte255CountsAsOne) {
    TSnapshotRegisters r = SampleRegisters();
    TZ80Later later{3, r, 6, 0, 0, std::nullopt, true, Pages48k(PatternMemory(49152, 1))};
    std::vector<TByteBuffer> files = {BuildZ80V1(r, PatternMemory(49152, 1), 6, false),
                                      BuildZ80Later(later)};
    later.version = 2;
    files.push_back(BuildZ80Later(later));
    for (std::size_t i = 0; i < files.size(); ++i) {
        TByteBuffer& bytes = files[i];
        // Offset 12 is the flags byte in all three files. 255 is read as 1: border 0 and bit 7 of
        // R set.
        bytes[12] = 255;
        TSpectrumFile file;
        ASSERT_EQ(Read(file, bytes), TZ80Result::Ok);
        EXPECT_EQ(ValueText(file, btBorderColour), "0");
        EXPECT_EQ(*CollectAll(file).r, (r.r & 0x7F) | 0x80);
        if (i == 0) {
            EXPECT_EQ(Caption(file, "SamRom on?"), "No");
            EXPECT_EQ(Caption(file, "48k block compressed?"), "No");
        }
        EXPECT_EQ(DataOfType(file, btStandardData).size(), 49152u);
    }
}

TEST(Z80Reader, Version2And3Of48kGiveOneMemoryBlock) {
    TByteBuffer memory = PatternMemory(49152, 4);
    for (int version : {2, 3}) {
        for (bool packed : {true, false}) {
            // The trace number is version * 10 + packed, for example 31.
            SCOPED_TRACE(version * 10 + packed);
            TZ80Later spec{version, SampleRegisters(), 2, 0, 0, std::nullopt, packed,
                           Pages48k(memory)};
            TSpectrumFile file;
            ASSERT_EQ(Read(file, BuildZ80Later(spec)), TZ80Result::Ok);
            ExpectRegisters(CollectAll(file), SampleRegisters());
            EXPECT_EQ(ValueText(file, btVersionInfo), std::to_string(version));
            EXPECT_EQ(ValueText(file, btHardwareType), "Spectrum 48k");
            EXPECT_EQ(DataOfType(file, btStandardData), memory);
            EXPECT_EQ(file.GetBlockAddress(file.FindBlockOfType(0, btStandardData)), 16384);
            for (int page = 0; page < 8; ++page)
                EXPECT_LT(FindRamPage(file, page), 0) << page;
            // Time state and M.G.T. type come from extension bytes written only for version 3. AY
            // sound comes from the extension flags byte 07h.
            EXPECT_EQ(Caption(file, "Time state"), version == 3 ? "1184308" : "(none)");
            EXPECT_EQ(Caption(file, "M.G.T. type"), version == 3 ? "Plus D" : "(none)");
            EXPECT_EQ(Caption(file, "AY sound in use"), "Yes");
            EXPECT_EQ(ValueText(file, 99), "Kempston");
        }
    }
}

std::vector<TByteBuffer> Banks() {
    std::vector<TByteBuffer> banks;
    // Seeds 20 to 27 keep each bank distinct from the pages built elsewhere in this file.
    for (unsigned bank = 0; bank < 8; ++bank)
        banks.push_back(PatternMemory(16384, 20 + bank));
    return banks;
}

TByteBuffer Joined(const std::vector<TByteBuffer>& banks, std::initializer_list<int> order) {
    TByteBuffer memory;
    for (int bank : order)
        memory.insert(memory.end(), banks[static_cast<std::size_t>(bank)].begin(),
                      banks[static_cast<std::size_t>(bank)].end());
    return memory;
}

TEST(Z80Reader, Version3Of128kGivesPagesMemoryAndPaging) {
    std::vector<TByteBuffer> banks = Banks();
    std::vector<TZ80Page> pages = Pages128k(banks);
    // Page blocks follow file order, so banks 6 and 0 swap places in the list checked below.
    std::swap(pages[0], pages[6]); // file order is kept
    TZ80Later spec{3, SampleRegisters(), 1, 4, 0x13, std::nullopt, true, pages};
    TSpectrumFile file;
    ASSERT_EQ(Read(file, BuildZ80Later(spec)), TZ80Result::Ok);
    EXPECT_EQ(ValueText(file, btHardwareType), "Spectrum 128k");
    // 0x13 & 7 = 3, so the combined memory is banks 5, 2, 3.
    EXPECT_EQ(ValueText(file, btPort7FFD), "13");
    std::vector<int> pageTypes;
    for (int type : BlockTypes(file))
        if (type >= 24 && type <= 31) pageTypes.push_back(type - 24);
    EXPECT_EQ(pageTypes, (std::vector<int>{6, 1, 2, 3, 4, 5, 0, 7}));
    for (int bank = 0; bank < 8; ++bank)
        EXPECT_EQ(file.GetBlockDataCopy(FindRamPage(file, bank)), banks[bank]) << bank;
    EXPECT_EQ(DataOfType(file, btStandardData), Joined(banks, {5, 2, 3}));
    EXPECT_EQ(ValueText(file, btPagedRamBanks), "ROM\1RAM 5\1RAM 2\1RAM 3");
    EXPECT_EQ(file.GetBlockType(file.Count() - 1), btPagedRamBanks);
}

TEST(Z80Reader, Plus3SpecialPagingGivesAllRam) {
    std::vector<TByteBuffer> banks = Banks();
    // Mode 7 with port 1FFD set to 01h gives one block at address 0 made of banks 0 to 3.
    TZ80Later spec{3, SampleRegisters(), 1, 7, 0, 0x01, false, Pages128k(banks)};
    TSpectrumFile file;
    ASSERT_EQ(Read(file, BuildZ80Later(spec)), TZ80Result::Ok);
    EXPECT_EQ(ValueText(file, btHardwareType), "Spectrum +3");
    EXPECT_EQ(ValueText(file, btPort1FFD), "01");
    int memory = file.FindBlockOfType(0, btStandardData);
    EXPECT_EQ(file.GetBlockAddress(memory), 0);
    EXPECT_EQ(file.GetBlockDataCopy(memory), Joined(banks, {0, 1, 2, 3}));
}

struct TModelCase {
    int version;
    int mode;
    bool modified;
    const char* text;
};

TEST(Z80Reader, HardwareModeNamesTheModel) {
    // Modified cases set bit 7 of the extension flags. Mode 0 then reads as 16k and mode 4 as +2,
    // while mode 3 names different models in version 2 and version 3.
    const std::vector<TModelCase> cases = {
        {2, 0, false, "Spectrum 48k"},          {2, 0, true, "Spectrum 16k"},
        {2, 3, false, "Spectrum 128k"},         {3, 3, false, "Spectrum 48k + M.G.T."},
        {3, 4, false, "Spectrum 128k"},         {3, 4, true, "Spectrum +2"},
        {2, 9, false, "Pentagon 128k"},         {3, 10, false, "Scorpion 256k"},
        {3, 2, false, "SamRam"},                {3, 14, false, "Timex TC2048"},
        {3, 128, false, "Timex TS2068"},        {3, 77, false, "Invalid"},
        {2, 13, false, "Spectrum +2A"},
    };
    for (const TModelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.mode));
        TZ80Later spec{c.version, SampleRegisters(), 0, c.mode, 0, std::nullopt, true, {}};
        TByteBuffer bytes = BuildZ80Later(spec);
        // Offset 37 is the 30-byte header plus the 2-byte length plus extension index 5.
        if (c.modified) bytes[37] |= 0x80;
        TSpectrumFile file;
        ASSERT_EQ(Read(file, bytes), TZ80Result::Ok);
        EXPECT_EQ(ValueText(file, btHardwareType), c.text);
    }
}

TEST(Z80Reader, TimexAndSamRamShowTheirOwnPorts) {
    TZ80Later spec{3, SampleRegisters(), 0, 14, 0x80, std::nullopt, true,
                   Pages48k(PatternMemory(49152, 3))};
    TByteBuffer bytes = BuildZ80Later(spec);
    // Offset 36 is extension index 4. Type 121 shows it and the 80h at offset 35 in decimal, as
    // "128" and "63".
    bytes[36] = 0x3F;
    TSpectrumFile timex;
    ASSERT_EQ(Read(timex, bytes), TZ80Result::Ok);
    EXPECT_EQ(ValueText(timex, 121), "128\001" "63");
    EXPECT_LT(timex.FindBlockOfType(0, btPort7FFD), 0);
    // Offset 34 is the mode byte; with 2 the same 80h is shown in hex under type 231 instead.
    bytes[34] = 2;
    TSpectrumFile samRam;
    ASSERT_EQ(Read(samRam, bytes), TZ80Result::Ok);
    EXPECT_EQ(ValueText(samRam, 231), "80");
    EXPECT_EQ(DataOfType(samRam, btStandardData).size(), 49152u);
}

struct TBrokenCase {
    const char* what;
    TByteBuffer bytes;
    TZ80Result code;
};

TEST(Z80Reader, BrokenFilesGiveTheirCodes) {
    TSnapshotRegisters r = SampleRegisters();
    TByteBuffer memory = PatternMemory(49152, 7);
    TByteBuffer v1Stored = BuildZ80V1(r, memory, 0, false);
    TByteBuffer v1Packed = BuildZ80V1(r, memory, 0, true);
    TByteBuffer shortPacked = v1Packed;
    // Removing 10 bytes from the packed data makes it unpack short of 49152.
    shortPacked.erase(shortPacked.begin() + 40, shortPacked.begin() + 50);
    TZ80Later later{3, r, 0, 0, 0, std::nullopt, true, Pages48k(memory)};
    TByteBuffer v3 = BuildZ80Later(later);
    TByteBuffer v3Cut(v3.begin(), v3.end() - 5);
    TByteBuffer badLength = v3;
    // Offset 30 is the low byte of the extension length; 40 is not one of the lengths the builder
    // writes.
    badLength[30] = 40;
    const std::vector<TBrokenCase> cases = {
        {"empty", {}, TZ80Result::UnexpectedEnd},
        {"short header", TByteBuffer(29, 1), TZ80Result::UnexpectedEnd},
        {"stored memory one byte short", TByteBuffer(v1Stored.begin(), v1Stored.end() - 1),
         TZ80Result::ReadError},
        {"stored memory one byte long",
         [&] {
             auto b = v1Stored;
             b.push_back(0);
             return b;
         }(),
         TZ80Result::ReadError},
        {"packed memory unpacks short", shortPacked, TZ80Result::UnpackError},
        {"packed header without memory", TByteBuffer(v1Packed.begin(), v1Packed.begin() + 30),
         TZ80Result::UnexpectedEnd},
        {"a later version whose page is cut is judged as version 1", v3Cut,
         TZ80Result::DecodeError},
        {"unknown extension length", badLength, TZ80Result::DecodeError},
    };
    for (const TBrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        EXPECT_EQ(Read(file, c.bytes), c.code);
        // Every code must have a message.
        EXPECT_NE(Z80Message(c.code), "");
    }
    EXPECT_EQ(Z80Message(TZ80Result::UnpackError), "Unpacking error!");
    EXPECT_EQ(Z80Message(TZ80Result::DecodeError), "File decoding error!");
}

TEST(Z80Reader, PageErrorsOfEachVersionReader) {
    TByteBuffer memory = PatternMemory(49152, 7);
    TZ80Later later{3, SampleRegisters(), 0, 0, 0, std::nullopt, true, Pages48k(memory)};
    TByteBuffer good = BuildZ80Later(later);
    struct TCase {
        const char* what;
        std::size_t keep;
        TZ80Result code;
    };
    // The first page header starts after the 30-byte header, the 2-byte length and the 54-byte
    // extension. Keeping 2 bytes past it cuts the 3-byte page header, and keeping 10 cuts the
    // packed data.
    std::size_t firstPage = 30 + 2 + 54;
    for (const TCase& c :
         std::vector<TCase>{{"page header cut", firstPage + 2, TZ80Result::UnexpectedEnd},
                            {"packed page cut", firstPage + 10, TZ80Result::ReadError}}) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        TByteBuffer bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        TByteReader reader(bytes);
        EXPECT_EQ(ReadZ80Version3(file, reader, false), c.code);
        // A failed page must leave no page block behind.
        for (int page = 0; page < 64; ++page)
            EXPECT_LT(FindRamPage(file, page), 0);
    }
    // A packed page that unpacks to 16383 bytes.
    TByteBuffer page(16383, 0x11);
    later.pages = {{8, page}};
    TSpectrumFile file;
    TByteBuffer bytes = BuildZ80Later(later);
    TByteReader reader(bytes);
    EXPECT_EQ(ReadZ80Version3(file, reader, false), TZ80Result::UnpackError);
}

TEST(Z80Reader, EveryPrefixLoadsWithoutHarm) {
    std::vector<TByteBuffer> samples = {
        BuildZ80V1(SampleRegisters(), PatternMemory(49152, 1), 1, true),
        BuildZ80Later({3, SampleRegisters(), 1, 4, 0x11, 0x04, true, Pages128k(Banks())}),
        BuildZ80Later({2, SampleRegisters(), 1, 0, 0, std::nullopt, true,
                       Pages48k(PatternMemory(49152, 2))}),
    };
    for (const char* shared : {"z80/lsp_empty.z80", "z80/gospeccy_fire.z80"})
        if (HaveSharedFile(shared)) samples.push_back(ReadFileBytes(SharedFile(shared)));
    for (const TByteBuffer& sample : samples) {
        TSpectrumFile whole;
        EXPECT_EQ(Read(whole, sample), TZ80Result::Ok);
        // Small steps near the start, where the headers are; larger ones after.
        for (std::size_t size = 0; size < sample.size(); size += size < 200 ? 1 : 1499) {
            TSpectrumFile file;
            TByteBuffer prefix(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(size));
            // A cut at a page boundary is a whole file with fewer pages.
            TZ80Result code = Read(file, prefix);
            // Every prefix must give one of the codes from Ok to DecodeError, and anything under
            // the 30-byte header must give UnexpectedEnd.
            EXPECT_TRUE(code >= TZ80Result::Ok && code <= TZ80Result::DecodeError) << size;
            if (size < 30) {
                EXPECT_EQ(code, TZ80Result::UnexpectedEnd);
            }
        }
    }
}

TEST(Z80Reader, LoadsThroughTheDispatcher) {
    TByteBuffer bytes = BuildZ80V1(SampleRegisters(), PatternMemory(49152, 1), 1, true);
    TSpectrumFile file;
    // Load returns an empty string on success, and its first block is named "FILE TYPE". For
    // failure it returns "failed: " followed by the message.
    EXPECT_EQ(Load(file, bytes, "game.z80"), "");
    EXPECT_EQ(file.GetBlockName(0), "FILE TYPE");
    TSpectrumFile broken;
    EXPECT_EQ(Load(broken, TByteBuffer(10, 0), "broken.z80"),
              "failed: Unexpected end of file!");
}

} // namespace
