// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/warajevoformat.h"

#include "formats/tape/tzxblocks.h"
#include "model/blocktypes.h"
#include "formats/formattable.h"
#include "model/tapeheader.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes the low 16 bits of value little-endian, low byte first, and drops any higher bits, so U32
// splits its value before calling it.
void U16(TByteBuffer& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// U32(out, 0x12345678) appends 78 56 34 12.
void U32(TByteBuffer& out, std::uint32_t value) {
    U16(out, value & 0xFFFF);
    U16(out, value >> 16);
}

// One record as Tape lays it out. The body follows the flag directly, and its size alone decides
// where the next record starts.
struct TWBlock {
    std::uint16_t length; // L, 0xFFFE or 0xFFFF
    std::uint8_t flag;
    TByteBuffer body; // data, or extension and packed bytes
};

// Blocks laid out one after another, each pointing at the next; next
// offsets of -1 pick the natural chain.
TByteBuffer Tape(const std::vector<TWBlock>& blocks, std::vector<std::int64_t> next = {},
                 std::int64_t lastOverride = -1) {
    // Records are placed after a 12-byte header that holds the first record's offset, the last
    // record's offset and a mark of four FF bytes.
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 12;
    for (const TWBlock& b : blocks) {
        offsets.push_back(at);
        // Each record takes 11 bytes before its body: the previous offset (4), the next offset
        // (4), the length (2) and the flag (1). Two 4-byte bodies land at 12 and 27, and the image
        // ends at 42.
        at += static_cast<std::uint32_t>(11 + b.body.size());
    }
    TByteBuffer out;
    U32(out, offsets.front());
    // The tests show that loading stops at the record at this offset. Setting it to 12 loads one
    // block, and 9999, which no record has, lets a broken chain run on until the reader finds the
    // fault.
    U32(out, lastOverride >= 0 ? static_cast<std::uint32_t>(lastOverride) : offsets.back());
    // The BadHeader case clears byte 8, the first byte of this mark.
    U32(out, 0xFFFFFFFFu);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The previous offset is 0 for the first record.
        U32(out, i > 0 ? offsets[i - 1] : 0);
        // An entry of next that is 0 or more replaces the natural next offset. The last record's
        // natural next is the end of the image.
        std::int64_t n = i < next.size() && next[i] >= 0
                             ? next[i]
                             : (i + 1 < blocks.size() ? offsets[i + 1] : at);
        U32(out, static_cast<std::uint32_t>(n));
        U16(out, blocks[i].length);
        out.push_back(blocks[i].flag);
        out.insert(out.end(), blocks[i].body.begin(), blocks[i].body.end());
    }
    return out;
}

// The kind goes into the length field. The body starts with three 16-bit fields (unpacked size,
// packed size and control), followed by the packed bytes, so a Packed body is 6 bytes longer than
// packed.
TWBlock Packed(std::uint16_t kind, std::uint8_t flag, int unpacked, int control,
               const TByteBuffer& packed) {
    TWBlock b{kind, flag, {}};
    U16(b.body, static_cast<std::uint32_t>(unpacked));
    U16(b.body, static_cast<std::uint32_t>(packed.size()));
    U16(b.body, static_cast<std::uint32_t>(control));
    b.body.insert(b.body.end(), packed.begin(), packed.end());
    return b;
}

// This builds a 17-byte header body: one type byte, a ten-character name and six more bytes. It
// matches the length 17 that MixedTape gives it.
TByteBuffer CodeHeader() {
    TByteBuffer data{0x03};
    std::string name = "warajevo  ";
    data.insert(data.end(), name.begin(), name.end());
    data.insert(data.end(), {0x04, 0x00, 0x00, 0x80, 0x00, 0x80});
    return data;
}

// A literal A, then a copy of 3 with offset 2 (one byte back).
const TByteBuffer kFourAs{0x48, 'A', 0x02};

// Each case passes control 0 with a single leading control byte. A nullopt expectation means the
// unpacker rejected the data rather than returning a short buffer.
TEST(WarajevoUnpacker, Cases) {
    struct TCase {
        TByteBuffer packed;
        int control;
        int unpacked;
        std::optional<TByteBuffer> expected;
    };
    const TCase cases[] = {
        {kFourAs, 0, 4, TByteBuffer{'A', 'A', 'A', 'A'}},
        {kFourAs, 0, 2, TByteBuffer{'A', 'A'}},           // output full: stops
        {{0x00, 'x', 'y'}, 0, 10, TByteBuffer{'x', 'y'}}, // input ends: stops
        // Copy of 2 with a one-byte offset (bits 1, 0 1 0).
        {{0x50, 'B', 0x02}, 0, 3, TByteBuffer{'B', 'B', 'B'}},
        // A copy reaching before the start of the output fails.
        {{0x48, 'A', 0x05}, 0, 4, std::nullopt},
        {{0x90, 0x05}, 0, 4, std::nullopt},
        // Offset 0 would read ahead of the output.
        {{0x48, 'A', 0x00}, 0, 4, std::nullopt},
    };
    for (const TCase& c : cases) {
        auto result = UnpackWarajevo(c.packed, c.control, c.unpacked);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(WarajevoUnpacker, LongCopyWithHighOffset) {
    // 300 literal bytes, then a copy of 12 (0, 1, 1 and a byte of 2) with
    // offset 257 (low byte 1, high part 1: bits 0, 0, 0, 0).
    TByteBuffer control(39, 0); // 300 zero bits + 1 + 011 + 0000 = 308 bits
    // Bits are set from the most significant end of each control byte, so bit 300 lands in byte 37
    // as 0x80 >> 4 = 0x08.
    int bit = 300;
    for (int b : {1, 0, 1, 1, 0, 0, 0, 0}) {
        if (b)
            control[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(0x80 >> (bit % 8));
        ++bit;
    }
    TByteBuffer packed = control;
    TByteBuffer expected;
    for (int i = 0; i < 300; ++i) {
        packed.push_back(static_cast<std::uint8_t>(i * 7));
        expected.push_back(static_cast<std::uint8_t>(i * 7));
    }
    packed.push_back(2); // length 12
    packed.push_back(1); // offset low byte
    // The copy reads 256 bytes back. The first copied byte is expected[44], and 44 * 7 = 308 is
    // stored as 52.
    for (int i = 0; i < 12; ++i)
        expected.push_back(expected[expected.size() - 256]);
    // control is passed as 38, one less than the 39 control bytes at the front of packed, just as
    // 0 matches the single control byte in the cases.
    auto result = UnpackWarajevo(packed, static_cast<int>(control.size()) - 1, 312);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, expected);
}

struct TLoaded {
    // Count is not a result that any case expects, so a load that never set the code cannot pass.
    TWarajevoResult code = TWarajevoResult::Count;
    TSpectrumFile file;
    std::vector<int> types;
};

// File type and file info entries are left out of types, so tests compare tape blocks only.
void Load(TLoaded& loaded, const TByteBuffer& bytes, bool compatibility = true) {
    loaded.code = LoadWarajevoTAP(compatibility, loaded.file, bytes, nullptr, 0, "");
    for (int i = 0; i < loaded.file.Count(); ++i) {
        TBlockTypeId type = loaded.file.GetBlockType(i);
        if (type != btFileType && type != btFileInfo) loaded.types.push_back(type);
    }
}

// The tape holds a header, a plain data block, a compressed block that unpacks kFourAs to four
// bytes, and a sampled block with flag 0x0F that has three unpacked bytes from four packed ones.
TByteBuffer MixedTape() {
    TByteBuffer code{1, 2, 3, 4};
    return Tape({{17, 0x00, CodeHeader()},
                 {4, 0xFF, code},
                 Packed(kWarajevoCompressed, 0xFF, 4, 0, kFourAs),
                 Packed(kWarajevoSampled, 0x0F, 3, 0, {0x00, 0x11, 0x22, 0x33})});
}

TEST(WarajevoReader, PlainCompressedAndSampledBlocks) {
    TLoaded loaded;
    Load(loaded, MixedTape());
    ASSERT_EQ(loaded.code, TWarajevoResult::Ok);
    ASSERT_EQ(loaded.types,
              (std::vector<int>{btCodeHeader, btStandardData, btStandardData, btDirectRecording}));
    int n = loaded.file.Count();
    auto data = loaded.file.GetBlockData(n - 2);
    EXPECT_EQ(TByteBuffer(data.begin(), data.end()), (TByteBuffer{'A', 'A', 'A', 'A'}));
    // In compatibility mode the sampled block becomes a direct recording described by T-states per
    // sample. With compatibility off, it stays a tone sample block described by its 22050
    // frequency.
    EXPECT_EQ(loaded.file.GetBlockInfo(n - 1), "T-States per sample:159;  Lastbits:8");
    auto sampled = loaded.file.GetBlockData(n - 1);
    // Only three bytes come out: the first of the four packed bytes does not reach the output.
    EXPECT_EQ(TByteBuffer(sampled.begin(), sampled.end()), (TByteBuffer{0x11, 0x22, 0x33}));

    TLoaded plain;
    Load(plain, MixedTape(), false);
    ASSERT_EQ(plain.code, TWarajevoResult::Ok);
    EXPECT_EQ(plain.types.back(), btToneSampleData);
    EXPECT_EQ(plain.file.GetBlockInfo(plain.file.Count() - 1), "Freq:22050;  Lastbits:8");
}

TEST(WarajevoReader, SampleFormats) {
    // One flag byte gives both the rate and the used bits, and 0x1B shows that fewer than 8 used
    // bits are possible.
    EXPECT_EQ(WarajevoSampleRate(0x0F), 22050);
    EXPECT_EQ(WarajevoUsedBits(0x0F), 8);
    EXPECT_EQ(WarajevoSampleRate(0x00), 15000);
    EXPECT_EQ(WarajevoSampleRate(0x10), 30303);
    EXPECT_EQ(WarajevoSampleRate(0x1B), 44100);
    EXPECT_EQ(WarajevoUsedBits(0x1B), 4);
}

TEST(WarajevoReader, FirstEqualToLastLoadsOneBlock) {
    // lastOverride 12 is the first record's own offset, so one block loads even though the chain
    // goes on to 27.
    TByteBuffer tape = Tape({{4, 0xFF, {1, 2, 3, 4}}, {4, 0xFF, {5, 6, 7, 8}}}, {}, 12);
    TLoaded loaded;
    Load(loaded, tape);
    ASSERT_EQ(loaded.code, TWarajevoResult::Ok);
    EXPECT_EQ(loaded.types.size(), 1u);
}

TEST(WarajevoReader, BrokenChainsEndWithAnError) {
    // In loop, the second record's next points back to 12 and last 9999 is never met. In outside,
    // next 5000 lies past the 42-byte image.
    TByteBuffer loop = Tape({{4, 0xFF, {1, 2, 3, 4}}, {4, 0xFF, {5, 6, 7, 8}}}, {-1, 12}, 9999);
    TByteBuffer outside = Tape({{4, 0xFF, {1, 2, 3, 4}}, {4, 0xFF, {5, 6, 7, 8}}}, {5000}, 9999);
    TByteBuffer cut = MixedTape();
    // This leaves the image two bytes short of what the last record declares.
    cut.resize(cut.size() - 2);
    TByteBuffer badHeader = MixedTape();
    badHeader[8] = 0;
    // In failing, the copy offset 9 reaches before the one-byte output. In empty, zero unpacked
    // bytes are asked for, which also counts as a failed unpack.
    TByteBuffer failing = Tape({Packed(kWarajevoCompressed, 0xFF, 4, 0, {0x48, 'A', 0x09})});
    TByteBuffer empty = Tape({Packed(kWarajevoCompressed, 0xFF, 0, 0, {0x00})});
    struct TCase {
        TByteBuffer bytes;
        TWarajevoResult code;
    };
    const TCase cases[] = {
        {loop, TWarajevoResult::ChainLoops},
        {outside, TWarajevoResult::BadOffset},
        {cut, TWarajevoResult::TooFewBytes},
        {badHeader, TWarajevoResult::BadHeader},
        {TByteBuffer{1, 2, 3}, TWarajevoResult::BadHeader},
        {failing, TWarajevoResult::UnpackFailed},
        {empty, TWarajevoResult::UnpackFailed},
    };
    for (const TCase& c : cases) {
        TLoaded loaded;
        Load(loaded, c.bytes);
        EXPECT_EQ(loaded.code, c.code);
        // Every result code must have a message.
        EXPECT_FALSE(WarajevoMessage(c.code).empty());
    }
}

TEST(WarajevoReader, DetectedByContent) {
    TByteBuffer tape = MixedTape();
    // ResolveLoadType chooses between these load types for the same ftTap input by its content.
    EXPECT_EQ(ResolveLoadType(ftTap, tape), 38);
    // Bytes 8 to 11 are FF FF 00 00 rather than the four FF bytes that Tape writes there.
    TByteBuffer plain{0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(ResolveLoadType(ftTap, plain), 1);
}

// tzxlist reads Warajevo tapes itself: block lengths and checksums must agree.
TEST(WarajevoReaderPeer, TzxlistSeesTheSameBlocks) {
    REQUIRE_PEER("tzxlist");
    TByteBuffer code{1, 2, 3, 4};
    TByteBuffer tape = Tape({{17, 0x00, CodeHeader()},
                             {4, 0xFF, code},
                             Packed(kWarajevoCompressed, 0xFF, 4, 0, kFourAs)});
    // tzxlist wants the end mark that the emulator writes after the last block.
    TByteBuffer marked = tape;
    // Only tzxlist reads marked. Load below reads tape without the end mark.
    U32(marked, 0);
    U32(marked, 0xFFFFFFFFu);
    marked.insert(marked.end(), {0, 0, 0});
    TScratchFolder folder;
    WriteBytes(folder / "w.tap", marked);
    TPeerRun run = RunPeer("tzxlist " + Quoted(folder / "w.tap"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<int> lengths;
    std::istringstream stream(run.output);
    for (std::string line; std::getline(stream, line);) {
        // 14 is the length of "Block length: ", so stoi reads the number right after it.
        std::size_t at = line.find("Block length: ");
        if (at != std::string::npos) lengths.push_back(std::stoi(line.substr(at + 14)));
    }
    TLoaded loaded;
    Load(loaded, tape);
    ASSERT_EQ(loaded.code, TWarajevoResult::Ok);
    std::vector<int> ours;
    // Only tape block types count, each by the bytes TapeBlockBytes gives it, in tape order, to
    // line up with tzxlist's list.
    for (int i = 0; i < loaded.file.Count(); ++i)
        if (TapeBlockTypes().Contains(loaded.file.GetBlockType(i)))
            ours.push_back(static_cast<int>(TapeBlockBytes(loaded.file, i).bytes.size()));
    EXPECT_EQ(ours, lengths) << run.output;
}

} // namespace
