// SPDX-License-Identifier: GPL-3.0-or-later
// The TZX reader and writer on hand-built files: every block ID round trips,
// the version split, targets, implosion, writer validation, and files that
// lie about their sizes.

#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxtables.h"
#include "formats/tape/tzxwriter.h"

#include "formats/tape/cswpulses.h"
#include "formats/tape/lmfformat.h"
#include "formats/tape/tapformat.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A TZX file put together byte by byte.
class TTzxBuilder {
public:
    // Ten header bytes: the seven signature characters, 0x1A, major version 1 and the minor
    // version. The minor therefore sits at index 9, which is why tests patch bytes[9] to change
    // the version.
    explicit TTzxBuilder(int minor = 20) {
        Text("ZXTape!");
        Bytes({0x1A, 1, static_cast<std::uint8_t>(minor)});
    }
    TTzxBuilder& Bytes(std::initializer_list<int> values) {
        // Each value is cut to its low byte, so a field wider than eight bits must go through U16,
        // U24 or U32.
        for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Little-endian, as TZX stores numbers: U16(2168), which is 0x0878, gives 0x78 then 0x08.
    TTzxBuilder& U16(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); }
    TTzxBuilder& U24(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF}); }
    TTzxBuilder& U32(std::uint32_t v) {
        // The top byte needs no mask because a uint32 shifted right by 24 already fits in eight
        // bits.
        return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
    }
    TTzxBuilder& Text(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    TTzxBuilder& String(std::string_view text) {
        // A length byte, then the characters. Text longer than 255 would get a wrong length byte,
        // because only the low byte of the size is kept.
        Bytes({static_cast<int>(text.size())});
        return Text(text);
    }
    TTzxBuilder& Fill(std::size_t count, int value) {
        bytes.insert(bytes.end(), count, static_cast<std::uint8_t>(value));
        return *this;
    }
    // A standard data block: pause and a record of flag, data, checksum.
    TTzxBuilder& Standard(int pause, int flag, std::vector<std::uint8_t> data) {
        // Block 0x10 holds the pause, the record length and the record. The length is the data
        // plus 2 for the flag and checksum bytes: 17 header bytes give 19.
        Bytes({0x10}).U16(pause).U16(static_cast<int>(data.size()) + 2).Bytes({flag});
        bytes.insert(bytes.end(), data.begin(), data.end());
        // The checksum is the flag XORed with every data byte: flag 0xFF with data {7, 8} gives
        // 0xFF ^ 7 ^ 8.
        return Bytes({flag ^ XorOf(data)});
    }
    TByteBuffer bytes;
};

// types lists every item, including the three file information items, while ItemTypes below leaves
// those out.
struct TLoaded {
    TTzxLoadResult result;
    std::vector<int> types;
};

TLoaded Load(TSpectrumFile& file, const TByteBuffer& bytes, bool implode = false) {
    TLoaded loaded;
    // The last argument is the whole buffer's size here. The prefix test passes 0 instead.
    loaded.result = LoadTZX(file, bytes, "", nullptr, implode, static_cast<std::int64_t>(bytes.size()));
    for (int i = 0; i < file.Count(); ++i) loaded.types.push_back(file.GetBlockType(i));
    return loaded;
}

// The blocks after the file information items.
std::vector<int> ItemTypes(const TSpectrumFile& file) {
    std::vector<int> types;
    // Index 3 is where the tape's own items start, after the three file information items a
    // header-only file already gives.
    for (int i = 3; i < file.Count(); ++i) types.push_back(file.GetBlockType(i));
    return types;
}

TTzxSaveResult Save(const TSpectrumFile& file, TByteBuffer& out) {
    return SaveTZX(file, out, nullptr);
}

std::vector<std::string> Records(const TSpectrumFile& file) {
    std::vector<std::string> records;
    // Records holds a snapshot of every item as text, so tests can show that saving doesn't change
    // the list it reads.
    for (int i = 0; i < file.Count(); ++i) records.push_back(file.GetBlockRecord(i));
    return records;
}

TEST(TzxReader, HeaderOnlyGivesFileItemsAndVersion) {
    TSpectrumFile file;
    TLoaded loaded = Load(file, TTzxBuilder(20).bytes);
    EXPECT_EQ(loaded.result.code, TTzxResult::Ok);
    ASSERT_EQ(file.Count(), 3);
    EXPECT_EQ(file.GetBlockType(2), btVersionInfo);
    // Minor version 20 is shown as "1.20".
    EXPECT_EQ(file.GetBlockInfo(2), "1.20");
}

TEST(TzxReader, BrokenHeadersGiveTheirCodes) {
    struct TCase {
        TByteBuffer bytes;
        TTzxResult code;
    };
    const TByteBuffer headerOnly = TTzxBuilder(20).bytes;
    TByteBuffer wrongEnd = headerOnly;
    // Index 7 is the 0x1A byte after the seven signature characters; 0x1B there must be rejected
    // like a wrong character.
    wrongEnd[7] = 0x1B;
    TByteBuffer wrongText = TTzxBuilder(20).bytes;
    wrongText[0] = 'z';
    // An empty buffer, and the first nine header bytes without the minor version, both count as
    // running out of input, not as a bad signature.
    const TCase cases[] = {
        {{}, TTzxResult::UnexpectedEnd},
        {TByteBuffer(headerOnly.begin(), headerOnly.begin() + 9), TTzxResult::UnexpectedEnd},
        {wrongEnd, TTzxResult::BadSignature},
        {wrongText, TTzxResult::BadSignature},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        EXPECT_EQ(Load(file, c.bytes).result.code, c.code);
        // Every result code must have a non-empty message, so failures always reach the user with
        // text.
        EXPECT_EQ(TzxMessage(c.code).empty(), false);
    }
    EXPECT_EQ(TzxMessage(TTzxResult::BadSignature), "Bad signature!");
}

// One of every block of each generation, read, then written back byte for byte.
TByteBuffer NewGenerationTour() {
    // Minor 21 is the version the writer chooses for this set of blocks, so the header too must
    // come back byte for byte.
    TTzxBuilder b(21);
    b.Bytes({0x30}).String("tour");
    // The first record is a 17-byte header in the usual Spectrum layout, followed by a 5-byte data
    // record under flag 255.
    b.Standard(1000, 0, {3, 'n', 'a', 'm', 'e', ' ', ' ', ' ', ' ', ' ', ' ', 5, 0, 0, 0x80, 0, 0});
    b.Standard(1000, 255, {1, 2, 3, 4, 5});
    // Turbo block 0x11 fields in order: pilot 2000, syncs 600 and 700, zero and one bits 800 and
    // 1600, 1234 pilot pulses, 6 bits used in the last byte, pause 300; then the 24-bit length of
    // the 4-byte record.
    b.Bytes({0x11}).U16(2000).U16(600).U16(700).U16(800).U16(1600).U16(1234).Bytes({6}).U16(300);
    b.U24(4).Bytes({0x42, 1, 2, 0x42 ^ 3});
    // A pure tone of 100 pulses of 2168, then a sequence of 3 pulses. The sequence is shown later
    // as "2168 *2, 667".
    b.Bytes({0x12}).U16(2168).U16(100);
    b.Bytes({0x13, 3}).U16(2168).U16(2168).U16(667);
    b.Bytes({0x14}).U16(900).U16(1800).Bytes({7}).U16(0).U24(3).Bytes({0xFF, 9, 0xFF ^ 9});
    b.Bytes({0x15}).U16(79).U16(50).Bytes({5}).U24(3).Bytes({0xAA, 0x55, 0xF0});
    // Generalized block 0x19. The length counts 14 fixed bytes, 3 for one one-pulse pilot symbol,
    // 3 for one pilot stream entry, 2 × 5 for two two-pulse data symbols and 1 for eight one-bit
    // symbols: 31.
    b.Bytes({0x19}).U32(14 + 3 + 3 + 2 * 5 + 1).U16(700).U32(1).Bytes({1, 1}).U32(8).Bytes({2, 2});
    b.Bytes({0, 0x98, 0x08}).Bytes({0}).U16(5); // pilot symbol, stream
    b.Bytes({0}).U16(855).U16(855).Bytes({1}).U16(1710).U16(1710).Bytes({0xA5});
    // A pause of 0 becomes a separate "Stop the tape" item, unlike the 1500 ms delay. Both must
    // still be written back as 0x20 blocks.
    b.Bytes({0x20}).U16(0).Bytes({0x20}).U16(1500);
    b.Bytes({0x21}).String("grp").Bytes({0x22});
    // 0xFFFE is a jump of -2, and 0xFFFF in the call sequence below is -1: relative targets that
    // point backwards.
    b.Bytes({0x23}).U16(0xFFFE);
    b.Bytes({0x24}).U16(3).Bytes({0x25});
    b.Bytes({0x26}).U16(2).U16(3).U16(0xFFFF);
    b.Bytes({0x27});
    // Select block length: 1 count byte, then per entry a 2-byte offset and a counted string: 1 +
    // (2 + 4) + (2 + 5) = 14.
    b.Bytes({0x28}).U16(1 + 3 + 3 + 3 + 4).Bytes({2}).U16(1).String("one").U16(2).String("two!");
    b.Bytes({0x2A}).U32(0);
    b.Bytes({0x2B}).U32(1).Bytes({1});
    b.Bytes({0x31, 5}).String("hello");
    // The archive info length is 1 count byte plus each entry's ID, length and text: 1 + (1 + 1 +
    // 5) + (1 + 1 + 3) + (1 + 1 + 1) = 16. The next line continues the same block, and its unknown
    // ID 0x42 is later shown as "(42)".
    b.Bytes({0x32}).U16(1 + 2 + 5 + 2 + 3 + 2 + 1).Bytes({3, 0x00}).String("Title");
    b.Bytes({0x07}).String("abc").Bytes({0x42}).String("x");
    // Hardware info with three entries of three bytes each.
    b.Bytes({0x33, 3, 0, 1, 1, 0, 29, 1, 16, 2, 3});
    // Custom info blocks carry a 16-character ID padded with spaces, then a 32-bit length; POKEs
    // with a bare one-character title is kept as raw data.
    b.Bytes({0x35}).Text("My custom info  ").U32(3).Bytes({1, 2, 3});
    b.Bytes({0x35}).Text("POKEs           ").U32(2).String("t");
    // Two 0x4B blocks, each with 12 fixed bytes plus its data; they are expected to be shown with
    // different info texts.
    b.Bytes({0x4B}).U32(12 + 2).U16(1000).U16(729).U16(24000).U16(1458).U16(729).Bytes({0x24, 0x54, 7, 8});
    b.Bytes({0x4B}).U32(12 + 1).U16(1200).U16(729).U16(100).U16(1400).U16(700).Bytes({0x8F, 0xA9, 1});
    // An ID no version defines must still be kept and written back unchanged.
    b.Bytes({0x60}).U32(2).Bytes({9, 9}); // an ID no generation knows
    return b.bytes;
}

TByteBuffer OldGenerationTour() {
    // Version 1.13 holds the blocks later versions dropped (0x16, 0x17, 0x34, 0x40) and the custom
    // info kinds the reader takes apart.
    TTzxBuilder b(13);
    // The length counts 36 bytes of fields ahead of the data (eight 16-bit values, a byte, six
    // 16-bit values, two bytes, a 16-bit and a 24-bit value) plus 2 data bytes.
    b.Bytes({0x16}).U32(36 + 2);
    for (int v : {616, 1, 1176, 896, 616, 896, 896, 616}) b.U16(v);
    b.Bytes({1});
    for (int v : {1176, 896, 1176, 616, 616, 2}) b.U16(v);
    b.Bytes({8, 1}).U16(250).U24(2).Bytes({0x12, 0x34});
    // 18 bytes of fields come before the one data byte 0x77, which the 24-bit length 1 declares.
    b.Bytes({0x17}).U32(18 + 1).U16(300).U16(600).Bytes({4 | 2 | 8}).U16(9).Bytes({0x16, 7, 1});
    b.U16(4).Bytes({0x55}).U16(10).U24(1).Bytes({0x77});
    b.Bytes({0x34}).U16(0x01 | 0x08 | 0x40 | 0x200).Bytes({2}).U16(60).Bytes({0, 0, 0});
    // The POKEs length counts the title, the count of entries and each entry with its POKEs, 26
    // bytes in all.
    b.Bytes({0x35}).Text("POKEs           ").U32(2 + 1 + 4 + 1 + 10 + 2 + 1 + 5);
    b.String("t").Bytes({2}).String("inf").Bytes({2, 3}).U16(40000).Bytes({5, 6});
    b.Bytes({0x38}).U16(40001).Bytes({0, 0}).String("x").Bytes({1, 0x10 | 0x20 | 1}).U16(23000).Bytes({0, 0});
    b.Bytes({0x35}).Text("Instructions    ").U32(2).Text("hi");
    // A Quilpad document once with a title and once with an empty one, so the empty-title form
    // must round trip too.
    b.Bytes({0x35}).Text("Quilpad document").U32(1 + 1 + 3).String("T").Text("doc");
    b.Bytes({0x35}).Text("Quilpad document").U32(1 + 1).String("").Text("d");
    // Picture types 2 and 1 are accepted here; type 3 is rejected by
    // LyingSizesAreErrorsNotAllocations.
    b.Bytes({0x35}).Text("Picture         ").U32(1 + 1 + 2).Bytes({2, 0}).Text("BM");
    b.Bytes({0x35}).Text("Picture         ").U32(1 + 1 + 3 + 1).Bytes({1}).String("cov").Text("J");
    // A full screen of 6912 bytes, all 0x11, with an empty title.
    b.Bytes({0x35}).Text("Spectrum Screen ").U32(1 + 1 + 6912).String("").Bytes({3}).Fill(6912, 0x11);
    b.Bytes({0x40, 0}).U24(3).Bytes({1, 2, 3});
    b.Bytes({0x40, 1}).U24(1).Bytes({4});
    return b.bytes;
}

TEST(TzxRoundTrip, EveryBlockOfEachGenerationIsWrittenBackUnchanged) {
    struct TCase {
        const char* name;
        TByteBuffer bytes;
    };
    const TCase cases[] = {{"1.21", NewGenerationTour()}, {"1.13", OldGenerationTour()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumFile file;
        TLoaded loaded = Load(file, c.bytes);
        ASSERT_EQ(loaded.result.code, TTzxResult::Ok);
        std::vector<std::string> before = Records(file);
        TByteBuffer out;
        TTzxSaveResult saved = Save(file, out);
        EXPECT_EQ(saved.code, TTzxResult::Ok);
        // std::mismatch gives the first differing position. Together with the size check, a
        // mismatch at out's size means the files are byte-identical, and a failure reports where
        // they first differ.
        auto differ = std::mismatch(out.begin(), out.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(differ.first - out.begin(), static_cast<std::ptrdiff_t>(c.bytes.size()));
        EXPECT_EQ(out.size(), c.bytes.size());
        // Saving may compute lengths and counts for the file, but must not rewrite the items it
        // reads from.
        EXPECT_EQ(Records(file), before); // saving leaves the list alone
    }
}

TEST(TzxRoundTrip, ItemsShowTheirValues) {
    TSpectrumFile file;
    ASSERT_EQ(Load(file, NewGenerationTour()).result.code, TTzxResult::Ok);
    auto find = [&](int type) {
        // find expects every type asked for to be present; a missing one reports the type and
        // gives -1.
        int index = file.FindBlockOfType(0, BlockTypeOfNumber(type));
        EXPECT_GE(index, 0) << type;
        return index;
    };
    EXPECT_EQ(file.GetBlockInfo(find(252)), "2168 *2, 667");
    EXPECT_EQ(file.GetBlockName(find(36)), "  Stop the tape");
    EXPECT_EQ(file.GetBlockInfo(find(35)), "Delay in ms:1500");
    EXPECT_EQ(file.GetBlockInfo(find(245)), "#0 *5");
    EXPECT_EQ(file.GetBlockInfo(find(246)),
              "Total symbols:8;  Max pulses per symbol:2;  Total bits:8;  Bits per symbol:1");
    // 289 + 2 is the second Kansas City form, which is shown starting with the zero-bit length
    // rather than the baud rate.
    EXPECT_EQ(file.GetBlockInfo(find(289 + 2)).substr(0, 21), "0-Bit-pulse length:14");
    EXPECT_EQ(file.GetBlockInfo(find(290)),
              "Baud rate:custom speed;  0-Bit-pulse length:1458;  1-Bit-pulse length:729;  "
              "Pilot pulse length:729;  Pilot pulses:24000");
    EXPECT_EQ(file.GetBlockName(find(292)), "  Exception rule block");
    EXPECT_EQ(file.GetBlockInfo(find(292)), "ID:60");
    int hardware = find(54);
    // Each hardware entry is an item after the hardware info item itself, so entries are reached
    // at hardware + 1, + 2 and so on.
    EXPECT_EQ(file.GetBlockInfo(hardware + 1), "\"Commodore 128\";  \"runs & uses\"");
    EXPECT_EQ(file.GetBlockName(hardware + 2), "  Hardware info \"Graphics\"");
    int archive = find(53);
    EXPECT_EQ(file.GetBlockName(archive + 2), "  Archive info \"(42)\"");
}

TEST(TzxReader, VersionDecidesTheBlockSet) {
    // A generalized data block in a 1.13 file, and POKEs in a 1.20 file.
    auto withBody = [](int minor) {
        TTzxBuilder b(minor);
        // The generalized block has no pilot, so its length is 14 fixed bytes, 6 for two one-pulse
        // data symbols and 1 stream byte: 21. The POKEs length is 6 for the title, 1 count, 4 for
        // "inf", 1 POKE count and 5 for bank 0, address 30000, value 1 and original 2: 17.
        b.Bytes({0x19}).U32(14 + 6 + 1).U16(0).U32(0).Bytes({0, 0}).U32(8).Bytes({1, 2});
        b.Bytes({0}).U16(855).Bytes({0}).U16(1710).Bytes({0x0F});
        b.Bytes({0x35}).Text("POKEs           ").U32(6 + 1 + 4 + 1 + 5);
        b.String("title").Bytes({1}).String("inf").Bytes({1, 0}).U16(30000).Bytes({1, 2});
        return b.bytes;
    };
    TSpectrumFile old;
    TLoaded loadedOld = Load(old, withBody(13));
    EXPECT_EQ(loadedOld.result.code, TTzxResult::Ok);
    EXPECT_TRUE(loadedOld.result.versionMismatch);
    // At 1.13 ID 0x19 means nothing, so it is kept as an exception rule block ("ID:19"), while the
    // POKEs are taken apart into their entries.
    EXPECT_EQ(ItemTypes(old), (std::vector<int>{292, 59, 60, 61}));
    EXPECT_EQ(old.GetBlockInfo(3), "ID:19");
    EXPECT_EQ(old.GetBlockName(6), "    - POKE 30000,1");

    TSpectrumFile current;
    TLoaded loadedNew = Load(current, withBody(20));
    EXPECT_FALSE(loadedNew.result.versionMismatch);
    // At 1.20 the same bytes are a generalized block with two data symbols, and POKEs stays one
    // custom info item.
    EXPECT_EQ(ItemTypes(current), (std::vector<int>{246, 247, 247, 248, 56}));

    // The mismatch is told once the file has loaded.
    TFixedPrompt prompt(TPromptAnswer::Ok);
    TSpectrumFile viaLoad;
    TByteBuffer bytes = withBody(13);
    TLoadOptions options;
    // Loading through LoadFile puts the version mismatch message to the prompt exactly once, and
    // the tape still loads.
    TLoadOutcome outcome = LoadFile(viaLoad, bytes, "x.tzx", options, nullptr, true, &prompt);
    EXPECT_EQ(outcome.type, ftTzx);
    EXPECT_EQ(prompt.messages, std::string(kTzxVersionMismatchMessage) + "\n");

    // Saved again, the generalized data block needs 1.20, under which the
    // trainer list loses its meaning.
    TByteBuffer out;
    TTzxSaveResult saved = Save(old, out);
    EXPECT_EQ(saved.code, TTzxResult::Ok);
    EXPECT_TRUE(saved.unconverted);
    TByteBuffer expected = withBody(13);
    // The exception rule block written back as 0x19 asks for 1.20. The saved file differs from the
    // input only in its minor version, and is marked unconverted because the POKEs list no longer
    // reads the same at 1.20.
    expected[9] = 20;
    EXPECT_EQ(out, expected);
}

TEST(TzxReader, GlueBlocksAreKeptSoThatJumpsStillFit) {
    TTzxBuilder b(13);
    // A jump of +2, then a glue block (0x5A, "XTape!", 0x1A, 1, 20), then a title. Counting from
    // 1, with two file information groups ahead, the jump is number 3 and reaches 5 only if the
    // glue keeps a number of its own.
    b.Bytes({0x23}).U16(2).Bytes({0x5A}).Text("XTape!").Bytes({0x1A, 1, 20});
    b.Bytes({0x30}).String("target");
    TSpectrumFile file;
    ASSERT_EQ(Load(file, b.bytes).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(file), (std::vector<int>{44, 58, 51}));
    EXPECT_EQ(file.GetBlockName(3), "  Jump to block 0005");
    TByteBuffer out;
    TTzxSaveResult saved = Save(file, out);
    EXPECT_FALSE(saved.unconverted);
    EXPECT_EQ(out, b.bytes);
}

TEST(TzxReader, TargetsAreAbsoluteAndWrittenBackRelative) {
    TTzxBuilder b(13);
    // Eight pauses, then a jump of -2. The jump ends up with number 11 after two file information
    // groups and these eight pauses.
    for (int i = 0; i < 8; ++i) b.Bytes({0x20}).U16(100 + i);
    b.Bytes({0x23}).U16(0xFFFE);
    TSpectrumFile file;
    ASSERT_EQ(Load(file, b.bytes).result.code, TTzxResult::Ok);
    int jump = file.Count() - 1;
    // Two file information groups, eight pauses: the jump is group 11, its target 9.
    EXPECT_EQ(file.GetBlockNumber(jump), 11);
    EXPECT_EQ(file.GetBlockName(jump), "  Jump to block 0009");
    TByteBuffer out;
    ASSERT_EQ(Save(file, out).code, TTzxResult::Ok);
    // The absolute target 9 must become -2 again when written, so the file comes back unchanged.
    EXPECT_EQ(out, b.bytes);
}

TEST(TzxReader, OneByteTurboRecordIsAFragmentWithItsAddition) {
    TTzxBuilder b(20);
    // A turbo block whose record is a single byte with all 8 bits used.
    b.Bytes({0x11}).U16(2168).U16(667).U16(735).U16(855).U16(1710).U16(3223).Bytes({8}).U16(1000);
    b.U24(1).Bytes({0x5A});
    TSpectrumFile file;
    ASSERT_EQ(Load(file, b.bytes).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(file), (std::vector<int>{btFragmentData, btTurboDataAddition}));
    // The fragment and its turbo addition share one block number, so targets counted across them
    // stay right.
    EXPECT_EQ(file.GetBlockNumber(3), file.GetBlockNumber(4));
    TByteBuffer out;
    ASSERT_EQ(Save(file, out).code, TTzxResult::Ok);
    // The writer lowers the header to 1.13 because no block here needs more, so the expected bytes
    // are patched to match.
    b.bytes[9] = 13; // nothing here needs more than 1.13
    EXPECT_EQ(out, b.bytes);
}

TEST(TzxReader, GroupsImplodeIntoMetaBlocks) {
    TTzxBuilder b(20);
    b.Bytes({0x30}).String("A").Bytes({0x21}).String("x");
    b.Bytes({0x30}).String("B").Bytes({0x21}).String("inner").Bytes({0x22});
    // Group "x" opens after A and closes at the second 0x22, with group "inner" nested in it.
    // Imploded, everything from that 0x21 to that 0x22 is one meta block, which keeps
    // "Title:\"x\"" as its info.
    b.Bytes({0x30}).String("C").Bytes({0x22}).Bytes({0x30}).String("D");
    TSpectrumFile imploded;
    ASSERT_EQ(Load(imploded, b.bytes, true).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(imploded), (std::vector<int>{51, btMetaBlock, 51}));
    EXPECT_EQ(imploded.GetBlockInfo(4), "Title:\"x\"");

    TSpectrumFile flat;
    ASSERT_EQ(Load(flat, b.bytes, false).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(flat), (std::vector<int>{51, 42, 51, 42, 43, 51, 43, 51}));

    // The META BLOCK's content is written in its place.
    b.bytes[9] = 13;
    for (const TSpectrumFile* file : {&imploded, &flat}) {
        TByteBuffer out;
        ASSERT_EQ(Save(*file, out).code, TTzxResult::Ok);
        EXPECT_EQ(out, b.bytes);
    }

    // An unbalanced Group End opens nothing; an unterminated group stays flat.
    TTzxBuilder odd(20);
    // The leading Group End has nothing to close and stays an item (43). Group "y" closes and
    // implodes. Group "open" never ends and stays flat (42), followed by title E.
    odd.Bytes({0x22, 0x21}).String("y").Bytes({0x22, 0x21}).String("open").Bytes({0x30}).String("E");
    TSpectrumFile oddFile;
    ASSERT_EQ(Load(oddFile, odd.bytes, true).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(oddFile), (std::vector<int>{43, btMetaBlock, 42, 51}));
}

TEST(TzxWriter, PulseTextsAreValidated) {
    struct TCase {
        const char* text;
        TTzxResult code;
    };
    // Between the two "*254"/"*255" cases, 2168 *254, 667 (255 pulses) is written while 2168 *255,
    // 667 (256) is refused. A value above 65535 is refused as a duration. Spaces around * and
    // commas are allowed, and a second * is not.
    const TCase cases[] = {
        {"2168 *300", TTzxResult::PulseRepeats}, {"2168 *255, 667", TTzxResult::TooManyPulses},
        {"abc", TTzxResult::IllegalPulseString}, {"", TTzxResult::NoPulses},
        {"70000", TTzxResult::PulseDuration},    {"1 * 2 * 3", TTzxResult::IllegalPulseString},
        {"2168 *254, 667", TTzxResult::Ok},      {" 2168 * 3 ,667", TTzxResult::Ok},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TSpectrumFile file;
        file.AddItem(btPulseTextSequence, false, {c.text});
        TByteBuffer out;
        EXPECT_EQ(Save(file, out).code, c.code);
    }
}

TEST(TzxWriter, SelectHoldsAtMost255Entries) {
    for (int count : {255, 256}) {
        TSpectrumFile file;
        for (int i = 0; i < count; ++i)
            file.AddItem(btSelectBlock, i > 0, {1, "t"});
        TByteBuffer out;
        EXPECT_EQ(Save(file, out).code,
                  count == 255 ? TTzxResult::Ok : TTzxResult::TooManySelections);
    }
}

TEST(TzxWriter, VersionIsRaisedOnlyAsFarAsNeeded) {
    struct TCase {
        std::vector<int> types;
        int minor;
        bool unconverted;
    };
    // The written minor follows the items that need the most, in either order; unconverted is set
    // when a higher version leaves some item with a different meaning.
    const TCase cases[] = {
        {{249}, 20, false},     {{249, 291}, 21, false}, {{291, 249}, 21, false},
        {{249, 40}, 20, true},  {{40}, 13, false},       {{51, 35}, 13, false},
        {{125, 51, 7}, 13, true},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        for (int type : c.types) {
            TBlockArgs args;
            if (type == 249) args = {"high"};
            if (type == 51) args = {"text"};
            if (type == 35) args = {500};
            if (type == 7) args = {"print"};
            if (type == 125) args = {"Complex tape files"};
            file.AddDataBlock(BlockTypeOfNumber(type), false, {1, 2}, -1, args);
        }
        TByteBuffer out;
        TTzxSaveResult saved = Save(file, out);
        EXPECT_EQ(saved.code, TTzxResult::Ok);
        ASSERT_GE(out.size(), 10u);
        // out[9] is the minor version byte of the written header.
        EXPECT_EQ(out[9], c.minor);
        EXPECT_EQ(saved.unconverted, c.unconverted);
    }
}

TEST(TzxWriter, TapeBlocksGetStandardTimingAndPause) {
    TSpectrumFile file;
    TByteBuffer header = {3, 'c', 'o', 'd', 'e', ' ', ' ', ' ', ' ', ' ', ' ', 2, 0, 0, 0x80, 0, 0};
    TByteBuffer record = {0};
    record.insert(record.end(), header.begin(), header.end());
    record.push_back(XorOf(header));
    // A pause of -1 is written as the standard 1000 ms, while 300 is kept. Both records go out as
    // 0x10 blocks at 1.13, with the flag and checksum taken from the record.
    AddStandardTapeBlock(file, record, -1);
    AddStandardTapeBlock(file, TByteBuffer{0xFF, 7, 8, 0xFF ^ 7 ^ 8}, 300);
    TByteBuffer out;
    ASSERT_EQ(Save(file, out).code, TTzxResult::Ok);
    TTzxBuilder expected(13);
    expected.Standard(1000, 0, header).Standard(300, 0xFF, {7, 8});
    EXPECT_EQ(out, expected.bytes);
}

TEST(TzxWriter, CswRecordingKeepsItsPulses) {
    TSpectrumFile file;
    TByteBuffer rle = {5, 6, 0, 0x10, 0x27, 0, 0, 7, 8};
    // The CSW data, sampling rate and pause 20 must survive a write and a read. The block raises
    // the file to 1.20.
    file.AddDataBlock(btCswRecording, false, rle, 20, {44100, 4});
    TByteBuffer out;
    ASSERT_EQ(Save(file, out).code, TTzxResult::Ok);
    EXPECT_EQ(out[9], 20);
    TSpectrumFile reread;
    ASSERT_EQ(Load(reread, out).result.code, TTzxResult::Ok);
    ASSERT_EQ(ItemTypes(reread), (std::vector<int>{242}));
    EXPECT_EQ(reread.GetBlockDataCopy(3), rle);
    EXPECT_EQ(reread.GetBlockInfo(3), "Sampling rate:44100;  Pulses:5");
    EXPECT_EQ(reread.GetBlockPause(3), 20);
}

TEST(TzxWriter, GeneralizedCountsAreCorrectedInTheFileOnly) {
    TSpectrumFile file;
    // The pilot/sync item claims 10 symbols while its stream holds 12. The written file carries
    // 12, yet the items keep their own 10, as the Records check shows.
    file.AddItem(btGeneralizedPilotSync, false, {10, 1}, 0);
    file.AddItem(btPilotSyncSymbol, true, {0, "Opposite as current", "2168"});
    std::string stream;
    for (int i = 0; i < 12; ++i) stream += i ? ", #0" : "#0";
    file.AddItem(btPilotSyncDataStream, true, {stream});
    std::vector<std::string> before = Records(file);
    TByteBuffer out;
    ASSERT_EQ(Save(file, out).code, TTzxResult::Ok);
    EXPECT_EQ(Records(file), before);
    TSpectrumFile reread;
    ASSERT_EQ(Load(reread, out).result.code, TTzxResult::Ok);
    EXPECT_EQ(reread.GetBlockInfo(3), "Total symbols:12;  Max pulses per symbol:1");
}

TEST(TzxWriter, GeneralizedGroupsAreValidated) {
    struct TCase {
        std::vector<int> types;
        TTzxResult code;
    };
    const TCase cases[] = {
        {{243}, TTzxResult::TooManyPilotSymbols},          {{243, 244}, TTzxResult::OneSyncStream},
        {{243, 244, 245, 245}, TTzxResult::OneSyncStream}, {{246, 247}, TTzxResult::OneDataStream},
        {{246, 247, 248}, TTzxResult::NotEnoughSymbols},   {{246, 247, 247, 248}, TTzxResult::Ok},
        {{243, 245, 244}, TTzxResult::InvalidGeneralized},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        bool first = true;
        for (int type : c.types) {
            TBlockArgs args;
            if (type == 243) args = {1, 1};
            if (type == 244 || type == 247) args = {0, "Same as current", "100"};
            if (type == 245) args = {"#0"};
            if (type == 246) args = {8, 1, 8, 1};
            file.AddDataBlock(BlockTypeOfNumber(type), !first,
                              type == 248 ? TByteBuffer{0x5A} : TByteBuffer{}, -1, args);
            first = false;
        }
        TByteBuffer out;
        EXPECT_EQ(Save(file, out).code, c.code);
    }
}

TEST(TzxWriter, MetaBlockNestingIsBounded) {
    TSpectrumFile inner;
    inner.AddItem(btText, false, {"deep"});
    TByteBuffer content;
    ASSERT_EQ(SaveLMF(inner, content, true, nullptr), TLmfResult::Ok);
    // Forty-one levels of meta blocks, each wrapping the LMF of the one inside. The writer refuses
    // the nesting as an invalid meta block rather than going down every level.
    for (int depth = 0; depth < 40; ++depth) {
        TSpectrumFile wrapper;
        wrapper.AddDataBlock(btMetaBlock, false, content, -1, {"m"});
        content.clear();
        ASSERT_EQ(SaveLMF(wrapper, content, true, nullptr), TLmfResult::Ok);
    }
    TSpectrumFile file;
    file.AddDataBlock(btMetaBlock, false, content, -1, {"top"});
    TByteBuffer out;
    EXPECT_EQ(Save(file, out).code, TTzxResult::InvalidMetaBlock);

    TSpectrumFile broken;
    // Content that isn't valid LMF gives the same error.
    broken.AddDataBlock(btMetaBlock, false, {1, 2, 3}, -1, {"bad"});
    out.clear();
    EXPECT_EQ(Save(broken, out).code, TTzxResult::InvalidMetaBlock);
}

TEST(TzxReader, LyingSizesAreErrorsNotAllocations) {
    struct TCase {
        const char* name;
        TByteBuffer bytes;
        TTzxResult code;
    };
    auto file = [](auto build) {
        TTzxBuilder b(20);
        build(b);
        return b.bytes;
    };
    const TCase cases[] = {
        {"direct recording beyond the end", file([](TTzxBuilder& b) {
             // A 24-bit length of 0xFFFFFF with one byte behind it must fail as a read error, not
             // try to hold 16 MB.
             b.Bytes({0x15}).U16(79).U16(0).Bytes({8}).U24(0xFFFFFF).Bytes({1});
         }),
         TTzxResult::ReadError},
        {"generalized stream beyond its block", file([](TTzxBuilder& b) {
             // The block claims 0xFFFFFFFF pilot symbols inside a length of 20; the stream runs
             // past the block and is reported as an unexpected end.
             b.Bytes({0x19}).U32(20).U16(0).U32(0xFFFFFFFF).Bytes({1, 1}).U32(0).Bytes({0, 0});
             b.Fill(6, 0);
         }),
         TTzxResult::UnexpectedEnd},
        {"generalized block shorter than its fixed part", file([](TTzxBuilder& b) {
             // A length of 3 can't hold the 14 fixed bytes of a generalized block.
             b.Bytes({0x19}).U32(3).Bytes({0, 0, 0});
         }),
         TTzxResult::InvalidBlockLength},
        {"kansas city block shorter than its fixed part",
         file([](TTzxBuilder& b) { b.Bytes({0x4B}).U32(4).U32(0); }),
         TTzxResult::InvalidBlockLength},
        {"csw block shorter than its fixed part",
         file([](TTzxBuilder& b) { b.Bytes({0x18}).U32(2).U16(0); }),
         TTzxResult::InvalidBlockLength},
        {"z-rle beyond its pulse count", file([](TTzxBuilder& b) {
             // 1000 pulses packed, declared as 10.
             TCswPacked packed = PackCSW(TBlockBytes(TByteBuffer(1000, 1)));
             // 1000 pulses packed with compression 2 but declared as 10: unpacking that stops at
             // 10 would leave data over, which must be an error.
             b.Bytes({0x18}).U32(10 + static_cast<std::uint32_t>(packed.bytes.Size()));
             b.U16(0).U24(44100).Bytes({2}).U32(10);
             b.bytes.insert(b.bytes.end(), packed.bytes.Span().begin(), packed.bytes.Span().end());
         }),
         TTzxResult::CswReadError},
        {"unknown csw compression", file([](TTzxBuilder& b) {
             b.Bytes({0x18}).U32(11).U16(0).U24(1).Bytes({3}).U32(1).Bytes({1});
         }),
         TTzxResult::UnknownCswCompression},
        {"call sequence beyond the end",
         file([](TTzxBuilder& b) { b.Bytes({0x26}).U16(60000).U16(1); }),
         TTzxResult::UnexpectedEnd},
        {"extension rule block beyond the end",
         file([](TTzxBuilder& b) { b.Bytes({0x70}).U32(0xFFFFFFF0).Bytes({1}); }),
         TTzxResult::ReadError},
        {"truncated standard record",
         file([](TTzxBuilder& b) { b.Bytes({0x10}).U16(0).U16(9).Bytes({1}); }),
         TTzxResult::NoData},
        {"bad glue", file([](TTzxBuilder& b) {
             b.Bytes({0x5A}).Text("XTape?").Bytes({0x1A, 1, 20});
         }),
         TTzxResult::BadSignature},
        {"signal level 2", file([](TTzxBuilder& b) { b.Bytes({0x2B}).U32(1).Bytes({2}); }),
         TTzxResult::InvalidSignalLevel},
        {"picture type 3", file([](TTzxBuilder& b) {
             // The builder is replaced by a 1.13 one, because the picture custom info is read
             // apart only at that version.
             b = TTzxBuilder(13);
             b.Bytes({0x35}).Text("Picture         ").U32(2).Bytes({3, 0});
         }),
         TTzxResult::InvalidPictureType},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumFile loaded;
        EXPECT_EQ(Load(loaded, c.bytes).result.code, c.code);
    }
}

TEST(TzxReader, ContinuesAtTheDeclaredEndOfABlock) {
    // A signal level block that declares two bytes more than it uses.
    TTzxBuilder b(20);
    // A signal level block declaring 3 bytes where level 0 takes one. Resuming after the level
    // byte would read 0x30, 0x01 as a one-character text and misread the real text after it;
    // resuming at the declared end reads "after".
    b.Bytes({0x2B}).U32(3).Bytes({0, 0x30, 0x01}).Bytes({0x30}).String("after");
    TSpectrumFile file;
    ASSERT_EQ(Load(file, b.bytes).result.code, TTzxResult::Ok);
    EXPECT_EQ(ItemTypes(file), (std::vector<int>{249, 51}));
    EXPECT_EQ(file.GetBlockInfo(4), "\"after\"");
}

TEST(TzxReader, EveryPrefixOfEveryFixtureLoadsSafely) {
    std::vector<std::filesystem::path> files = SampleFiles("tzx", ".tzx");
    for (const auto& path : SampleFiles("tsx", ".tsx")) files.push_back(path);
    // An empty path adds the hand-built tour to the list, so at least one file is checked even
    // without samples.
    files.push_back({});
    int checked = 0;
    for (const auto& path : files) {
        TByteBuffer bytes = path.empty() ? NewGenerationTour() : ReadBytes(path);
        // Larger files are skipped because every prefix is loaded.
        if (bytes.size() > 60000) continue;
        // The step grows with the size, 1 + size / 64: every size up to 64, then 64, 65, 67, … and
        // at 128 a step of 3. That keeps the loads near 64 times the logarithm of the size.
        for (std::size_t size = 0; size < bytes.size(); size += 1 + size / 64) {
            TSpectrumFile file;
            TByteBuffer prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            // Only the absence of crashes is checked. Prefixes that load are saved too, so the
            // writer also runs over what the reader made of cut-off input.
            TTzxLoadResult result = LoadTZX(file, prefix, "", nullptr, true, 0);
            if (result.code == TTzxResult::Ok) {
                TByteBuffer out;
                SaveTZX(file, out, nullptr);
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(TzxTap, TapToTzxToTapIsTheIdentity) {
    int compared = 0;
    for (const auto& path : SampleFiles("tap", ".tap")) {
        TByteBuffer bytes = ReadBytes(path);
        // Only files that resolve as plain TAP can be expected to come back unchanged.
        if (ResolveLoadType(ftTap, bytes) != ftTap) continue;
        TSpectrumFile tap;
        if (LoadFile(tap, bytes, "x.tap", TLoadOptions{}).type != ftTap) continue;
        SCOPED_TRACE(path.string());
        // Cancel would stop any save that asks, and the test requires that none asks.
        TFixedPrompt prompt(TPromptAnswer::Cancel);
        TSaveOutcome tzx = SaveToStream(tap, "x.tzx", ftNone, prompt);
        ASSERT_EQ(tzx.type, ftTzx);
        TSpectrumFile back;
        ASSERT_EQ(LoadFile(back, tzx.bytes, "x.tzx", TLoadOptions{}).type, ftTzx);
        TSaveOutcome again = SaveToStream(back, "x.tap", ftNone, prompt);
        EXPECT_EQ(again.bytes, bytes);
        EXPECT_TRUE(prompt.questions.empty());
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no tape was compared";
}

} // namespace

namespace {

// An ID an old file used for something unknown is kept as it was read, but a
// newer version gives some of those IDs a meaning (0x19: generalized data).
// Written into a file of that version (which the ID itself asked for), bytes
// that are no such block would make a file no reader takes back: they are
// left out, and the save asks first.
TEST(TzxRoundTrip, OldUnknownBlocksNeverMakeAnUnreadableFile) {
    // A 1.4 file with an unknown block 0x19 of 4 bytes and an archive info with one entry (ID 0,
    // "x"), which needs 1.13.
    const TByteBuffer old{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 4,
                          0x19, 4, 0, 0, 0, 1, 2, 3, 4,
                          0x32, 4, 0, 1, 0, 1, 'x'}; // and an archive info that needs 1.13
    for (bool implode : {false, true}) {
        TSpectrumFile file;
        ASSERT_EQ(LoadTZX(file, old, "", nullptr, implode, std::ssize(old)).code, TTzxResult::Ok);
        // In a 1.4 file 0x19 is kept as an exception rule block.
        ASSERT_GE(file.FindBlockOfType(0, btExceptionRuleBlock), 0);
        TByteBuffer out;
        TTzxSaveResult saved = SaveTZX(file, out, nullptr);
        ASSERT_EQ(saved.code, TTzxResult::Ok);
        TSpectrumFile again;
        EXPECT_EQ(LoadTZX(again, out, "", nullptr, implode, std::ssize(out)).code, TTzxResult::Ok);
        // Left out, so the save asks before it goes on.
        EXPECT_TRUE(saved.unconverted);
        // Written back, the block would be taken for generalized data, so the saved file leaves it
        // out and flags the loss. The reread list has no exception rule block, and the file still
        // loads.
        EXPECT_EQ(again.FindBlockOfType(0, btExceptionRuleBlock), -1);
    }
}

// The other way round: from 1.20 on 0x16 (C64 data in 1.13) means nothing and
// is kept as read; the file written must be new enough to say so, or the
// reader would take the kept bytes for C64 data.
TEST(TzxRoundTrip, NewUnknownBlocksRaiseTheWrittenVersion) {
    for (std::uint8_t id : {std::uint8_t{0x16}, std::uint8_t{0x17}, std::uint8_t{0x34},
                            std::uint8_t{0x40}}) {
        // A 1.20 file holding the ID with a 32-bit length of 3 and three data bytes.
        const TByteBuffer newer{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20,
                                id, 3, 0, 0, 0, 7, 8, 9};
        TSpectrumFile file;
        ASSERT_EQ(LoadTZX(file, newer, "", nullptr, false, std::ssize(newer)).code, TTzxResult::Ok);
        int kept = file.FindBlockOfType(0, btExceptionRuleBlock);
        ASSERT_GE(kept, 0);
        TByteBuffer out;
        TTzxSaveResult saved = SaveTZX(file, out, nullptr);
        ASSERT_EQ(saved.code, TTzxResult::Ok);
        // The kept block raises the written version without any loss, so nothing is left
        // unconverted and the reread block has the same bytes.
        EXPECT_FALSE(saved.unconverted);
        TSpectrumFile again;
        ASSERT_EQ(LoadTZX(again, out, "", nullptr, false, std::ssize(out)).code, TTzxResult::Ok)
            << "ID " << int(id);
        int back = again.FindBlockOfType(0, btExceptionRuleBlock);
        ASSERT_GE(back, 0);
        EXPECT_TRUE(std::ranges::equal(again.GetBlockData(back), file.GetBlockData(kept)));
    }
}

} // namespace
