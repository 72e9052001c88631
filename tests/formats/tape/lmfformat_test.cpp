// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/lmfformat.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Copies the characters of the text into a byte buffer, one byte each.
TByteBuffer Bytes(std::string_view text) { return TByteBuffer(text.begin(), text.end()); }

// Collects each block's record string, so two files can be compared record by record.
std::vector<std::string> Records(const TSpectrumFile& file) {
    std::vector<std::string> records;
    for (int i = 0; i < file.Count(); ++i) records.push_back(file.GetBlockRecord(i));
    return records;
}

// ASSERT_EQ returns only from this helper, so the caller goes on after a count mismatch.
void ExpectSameBlocks(const TSpectrumFile& a, const TSpectrumFile& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.GetBlockRecord(i), b.GetBlockRecord(i)) << "block " << i;
        EXPECT_EQ(a.GetBlockDataCopy(i), b.GetBlockDataCopy(i)) << "block " << i;
    }
}

// A header, its data with a turbo data addition, and an exploded block.
void BuildSample(TSpectrumFile& file) {
    // 17 bytes filled with spaces, with the first byte set to 3.
    TByteBuffer header(17, 0x20);
    header[0] = 3;
    file.AddDataBlock(btCodeHeader, false, header, 1000, {"loader", 32768, 3});
    file.AddDataBlock(btStandardData, false, Bytes("abc"), 1000);
    // Joins the previous block, so it belongs to that block's group.
    file.AddItem(btTurboDataAddition, true, {2168, 667, 735, 855, 1710, 3223, 8});
    // A pause of -1.
    file.AddDataBlock(btScreenSection, false, TByteBuffer(6912, 7), -1);
    // A section type given by number. It joins the block before it.
    file.AddDataBlock(BlockTypeOfNumber(btFirstSection + 7), true, Bytes("xyz"), 500);
    // Sets the address on block 3. Skip and expand are set on block 4, so a position of every kind
    // is written.
    file.SetBlockAddress(3, 16384);
    file.SetBlockSkip(4, -2);
    file.SetBlockExpand(4, 6912);
}

TEST(Lmf, RoundTripKeepsEverything) {
    TSpectrumFile file;
    BuildSample(file);
    TByteBuffer bytes;
    ASSERT_EQ(SaveLMF(file, bytes, true, nullptr), TLmfResult::Ok);
    TSpectrumFile loaded;
    ASSERT_EQ(LoadLMF(loaded, bytes, "", nullptr, false, 0), TLmfResult::Ok);
    ExpectSameBlocks(file, loaded);
    // Block 4 has no address of its own. Asked with true, it is expected to report block 3's
    // address plus 6912, and that must hold after loading too.
    EXPECT_EQ(loaded.GetBlockAddress(4, true), 16384 + 6912);
}

// Pins the exact bytes written: a 21-byte signature ending in 0x1A, then the version byte 0x68
// (104, shown as "1.04"), three zero bytes and 16 zero bytes. That makes 41 bytes before the first
// record.
TEST(Lmf, GoldenBytes) {
    TSpectrumFile file;
    file.AddDataBlock(btCustomData, false, Bytes("hi"), 750, {7});
    file.AddItem(btTurboDataAddition, true, {1, 2, 3, 4, 5, 6, 8});
    file.SetBlockAddress(0, 40000);
    TByteBuffer bytes;
    ASSERT_EQ(SaveLMF(file, bytes, true, nullptr), TLmfResult::Ok);
    std::string expected = "Loom-Works Meta File\x1A";
    // Byte 21 is the version low byte, the one OpenedAsFileShowsItsVersion overwrites.
    expected += std::string("\x68\0\0\0", 4) + std::string(16, '\0');
    // type 19, data length 2, pause 750, values length 1, relative number 0, position length 10
    expected += std::string("\x13\0" "\x02\0\0\0" "\xEE\x02\0\0" "\x01\0\0\0" "\0\0\0\0" "\x0A", 19);
    // After the 19 fixed bytes and 15 zeros come the values text "7", the data "hi", and then the
    // position text of 10 characters. The position holds three fields split by 0x01, with the
    // address 40000 first.
    expected += std::string(15, '\0') + "7" + "hi" + "40000\x01" "0\x01-1";
    // type 66, no data, no pause, values "1\1...\18" (13 chars), same group
    expected += std::string("\x42\0" "\0\0\0\0" "\xFF\xFF\xFF\xFF" "\x0D\0\0\0" "\0\0\0\0" "\0", 19);
    // Values are joined with 0x01 and carry no terminator: 7 values plus 6 separators give 13
    // characters.
    expected += std::string(15, '\0') + "1\x01" "2\x01" "3\x01" "4\x01" "5\x01" "6\x01" "8";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

// Saving with false writes the file's content only. Saving with true writes every block, including
// the FILE INFO items and the FILE TYPE item.
TEST(Lmf, FileItemsAndRelativeNumbers) {
    TSpectrumFile file;
    file.AddFileInfoItems("Complex tape files (*.tzx;*.tsx)", {"tzx", "tsx"}, "", true, 10, "1.20");
    file.AddItem(btFileType, false, {"Extended DSK"});
    file.AddDataBlock(btStandardData, false, Bytes("a"), -1);
    TByteBuffer asFile, allBlocks;
    ASSERT_EQ(SaveLMF(file, asFile, false, nullptr), TLmfResult::Ok);
    ASSERT_EQ(SaveLMF(file, allBlocks, true, nullptr), TLmfResult::Ok);
    TSpectrumFile a, b;
    ASSERT_EQ(LoadLMF(a, asFile, "", nullptr, false, 0), TLmfResult::Ok);
    ASSERT_EQ(LoadLMF(b, allBlocks, "", nullptr, false, 0), TLmfResult::Ok);
    // As a file: no version, FILE INFO or plain FILE TYPE items, but the DSK kind stays.
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.GetBlockInfo(0), "Extended DSK");
    EXPECT_EQ(b.Count(), 5);
    // The first block written gets relative number 0, whatever its own number.
    EXPECT_EQ(asFile[kLmfHeaderSize + 14], 0);
    EXPECT_EQ(a.GetBlockNumber(0), 1);
}

// Byte 21 is set to 250 after saving, so loading must show the version "2.50".
TEST(Lmf, OpenedAsFileShowsItsVersion) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, Bytes("a"), -1);
    TByteBuffer bytes;
    ASSERT_EQ(SaveLMF(file, bytes, false, nullptr), TLmfResult::Ok);
    bytes[21] = 250;
    TSpectrumFile loaded;
    // Loaded with true, a CRC text and a size of 99, the file is given a FILE TYPE, a FILE INFO
    // and a Version item ahead of its one data block, which makes 4.
    ASSERT_EQ(LoadLMF(loaded, bytes, "12345678", nullptr, true, 99), TLmfResult::Ok);
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded.GetBlockType(0), btFileType);
    EXPECT_EQ(loaded.GetBlockInfo(1), "Format:LMF,  CRC:12345678,  Size:99");
    EXPECT_EQ(loaded.GetBlockInfo(2), "2.50");
    EXPECT_EQ(loaded.GetBlockType(3), btStandardData);
}

TEST(Lmf, Errors) {
    TSpectrumFile file;
    BuildSample(file);
    TByteBuffer good;
    ASSERT_EQ(SaveLMF(file, good, true, nullptr), TLmfResult::Ok);

    struct Case {
        const char* what;
        TByteBuffer bytes;
        TLmfResult code;
        int blocksKept;
    };
    // Returns a copy of the good bytes with one byte changed.
    auto with = [&](std::size_t at, std::uint8_t value) {
        TByteBuffer copy = good;
        copy[at] = value;
        return copy;
    };
    // Where the second record starts: after the header block alone.
    TSpectrumFile first;
    TByteBuffer header(17, 0x20);
    header[0] = 3;
    first.AddDataBlock(btCodeHeader, false, header, 1000, {"loader", 32768, 3});
    TByteBuffer firstBytes;
    ASSERT_EQ(SaveLMF(first, firstBytes, true, nullptr), TLmfResult::Ok);
    const std::size_t second = firstBytes.size();
    // Offsets inside the first record: +1 is the type's high byte (+256 on the type number), and
    // +13 is the values length's top byte (0x80 makes it negative). second + 5 is the top byte of
    // the second record's data length. blocksKept is how many blocks are kept before the error.
    std::vector<Case> cases = {
        {"short header", TByteBuffer(good.begin(), good.begin() + 40), TLmfResult::UnexpectedEnd, 0},
        {"bad magic", with(0, 'X'), TLmfResult::BadSignature, 0},
        {"bad magic end", with(20, 0x1B), TLmfResult::BadSignature, 0},
        {"record cut", TByteBuffer(good.begin(), good.begin() + kLmfHeaderSize + 20), TLmfResult::UnexpectedEnd, 0},
        {"data cut", TByteBuffer(good.begin(), good.end() - 5), TLmfResult::UnexpectedEnd, 4},
        {"type 300", with(kLmfHeaderSize + 1, 1), TLmfResult::CannotRebuild, 0},
        {"negative values length", with(kLmfHeaderSize + 13, 0x80), TLmfResult::UnexpectedEnd, 0},
        {"lying data length", with(second + 5, 0x7F), TLmfResult::UnexpectedEnd, 1},
    };
    for (const Case& c : cases) {
        TSpectrumFile loaded;
        EXPECT_EQ(LoadLMF(loaded, c.bytes, "", nullptr, false, 0), c.code) << c.what;
        EXPECT_EQ(loaded.Count(), c.blocksKept) << c.what;
    }
    // Values that do not fit the type's format.
    TSpectrumFile bad;
    bad.AddDataBlock(btStandardData, false, Bytes("a"), -1);
    bad.SetBlockType(0, btCustomData); // "  Standard data" does not parse as a custom data name
    TByteBuffer unused;
    EXPECT_EQ(SaveLMF(bad, unused, true, nullptr), TLmfResult::UnreadableValues);
}

// Versions are whole hundredths. "2.5" reads as 250 and "3" as 300. Text with more than two
// decimals, or none that parse, gives -1.
TEST(Lmf, Versions) {
    EXPECT_EQ(FormatVersion(104), "1.04");
    EXPECT_EQ(FormatVersion(250), "2.50");
    EXPECT_EQ(FormatVersion(7), "0.07");
    EXPECT_EQ(ParseVersion("1.04"), 104);
    EXPECT_EQ(ParseVersion("2.5"), 250);
    EXPECT_EQ(ParseVersion("3"), 300);
    EXPECT_EQ(ParseVersion("abc"), -1);
    EXPECT_EQ(ParseVersion(""), -1);
    EXPECT_EQ(ParseVersion("1.234"), -1);
}

// Random values that fit one specifier kind.
std::string RandomValue(char kind, std::mt19937& random) {
    // Draws a number from low to high, both ends included.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::string text;
    if (kind == 'd') return std::to_string(pick(0, 99999));
    // A hex digit followed by "F", two characters in all.
    if (kind == 'x') return std::string(1, "0123456789ABCDEF"[pick(0, 15)]) + "F";
    int count = pick(0, 8);
    // 0 to 8 characters from a small set that includes a space, a quote and a byte above 0x7F.
    for (int i = 0; i < count; ++i) text += "ab Z9\"\xE9-"[pick(0, 7)];
    return text;
}

TEST(Lmf, RandomListsRoundTripRecordForRecord) {
    // The fixed seed makes every run draw the same files.
    std::mt19937 random(4711);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 40; ++round) {
        TSpectrumFile file;
        int blocks = pick(1, 30);
        for (int i = 0; i < blocks; ++i) {
            int type;
            // Draws again until the type has a value format, so FormatBlockValues has specifiers
            // to fill.
            do type = pick(0, kMaxBlockType);
            while (!BlockTypeHasFormat(BlockTypeOfNumber(type)));
            std::string format = BlockTypeFormat(BlockTypeOfNumber(type));
            TBlockValues values;
            // Finds each '%' and the run of width and kind characters after it. The last character
            // of the run is the kind, so "%5d" asks for a 'd' value. A '%' with no run after it is
            // skipped.
            for (std::size_t k = 0; k + 1 < format.size(); ++k) {
                if (format[k] != '%') continue;
                std::size_t end = k + 1;
                while (end < format.size() && std::string_view(".0123456789dsx").find(format[end]) != std::string_view::npos) ++end;
                if (end > k + 1) values.push_back(RandomValue(format[end - 1], random));
            }
            TFormattedValues text = FormatBlockValues(values, format);
            ASSERT_TRUE(text.ok);
            // About one block in three joins the one before it. The first block never joins.
            bool joins = i > 0 && pick(0, 2) == 0;
            TByteBuffer data;
            if (pick(0, 1)) data.resize(static_cast<std::size_t>(pick(1, 300)), static_cast<std::uint8_t>(pick(0, 255)));
            int pause = pick(0, 3) == 0 ? -1 : pick(0, 5000);
            // Blocks without data go through AddItem, so items with no data are also
            // round-tripped.
            if (data.empty())
                file.AddItem(BlockTypeOfNumber(type), joins, {}, pause);
            else
                file.AddDataBlock(BlockTypeOfNumber(type), joins, data, pause);
            // The formatted text holds the name, then a NUL and the info. Without a NUL, it is the
            // name alone and the info is empty.
            std::size_t split = text.text.find('\0');
            file.SetBlockName(i, text.text.substr(0, split));
            file.SetBlockInfo(i, split == std::string::npos ? "" : text.text.substr(split + 1));
            if (pick(0, 2) == 0) file.SetBlockAddress(i, pick(0, 65535));
            if (pick(0, 3) == 0) file.SetBlockSkip(i, pick(-100, 100));
            if (pick(0, 3) == 0) file.SetBlockExpand(i, pick(0, 7000));
        }
        TByteBuffer bytes;
        ASSERT_EQ(SaveLMF(file, bytes, true, nullptr), TLmfResult::Ok);
        TSpectrumFile loaded;
        ASSERT_EQ(LoadLMF(loaded, bytes, "", nullptr, false, 0), TLmfResult::Ok);
        // Records are compared first, so the failing round shows up before the data is compared.
        ASSERT_EQ(Records(loaded), Records(file)) << "round " << round;
        ExpectSameBlocks(file, loaded);
    }
}

TEST(Lmf, LoadAndSaveThroughTheDispatchers) {
    TSpectrumFile file;
    BuildSample(file);
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    // The type comes from the extension even in capitals. Saving must ask no question, since the
    // prompt would answer Cancel.
    TSaveOutcome saved = SaveToStream(file, "x.LMF", ftNone, prompt);
    ASSERT_EQ(saved.type, ftLmf);
    EXPECT_TRUE(prompt.questions.empty());
    TSpectrumFile loaded;
    loaded.SetModified(true);
    TLoadOutcome outcome = LoadFile(loaded, saved.bytes, "/tmp/y.lmf", TLoadOptions{});
    EXPECT_EQ(outcome.type, ftLmf);
    // Loading clears the Modified flag that was set before.
    EXPECT_FALSE(loaded.Modified());
    ASSERT_EQ(loaded.Count(), file.Count() + 3); // FILE TYPE, FILE INFO, Version
    // Saving the loaded file again gives the same bytes.
    TSaveOutcome again = SaveToStream(loaded, "z.lmf", ftNone, prompt);
    EXPECT_EQ(again.bytes, saved.bytes);

    TSpectrumFile broken;
    // Ten zero bytes are shorter than the 41-byte header, so loading fails with type 0 and the
    // UnexpectedEnd message.
    TLoadOutcome failed = LoadFile(broken, TByteBuffer(10), "bad.lmf", TLoadOptions{});
    EXPECT_EQ(failed.type, 0);
    EXPECT_EQ(failed.message, LmfMessage(TLmfResult::UnexpectedEnd));
}

} // namespace
