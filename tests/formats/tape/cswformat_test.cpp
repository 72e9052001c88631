// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/cswformat.h"

#include "model/filetypes.h"
#include "formats/loadsave.h"
#include "formats/tape/tzxwriter.h"
#include "model/crc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

namespace {

// Appends the value little-endian: 0x12345678 becomes 78 56 34 12.
void U32(TByteBuffer& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The signature text, its end mark and the two version bytes. The offsets the tests use put the
// end mark at byte 22, the major version at 23 and the minor at 24.
TByteBuffer Signature(std::uint8_t major, std::uint8_t minor) {
    TByteBuffer out(kCswSignature.begin(), kCswSignature.end());
    out.insert(out.end(), {kCswSignatureEnd, major, minor});
    return out;
}

// The fields of a version 2 header. The defaults give a 44100 Hz RLE file whose description is
// "test".
struct TV2 {
    std::uint32_t rate = 44100;
    std::uint32_t pulses = 0;
    std::uint8_t compression = cswRle;
    std::uint8_t flags = 0;
    std::string description = "test";
    TByteBuffer extension;
};

// Lays out the 25 signature bytes, then the rate at 25–28, the pulse count at 29–32, then
// compression at 33, flags at 34 and extension length at 35. The description fills 36–51, so the
// header ends at byte 52, followed by the extension and the data.
TByteBuffer Version2(const TV2& v, const TByteBuffer& data) {
    TByteBuffer out = Signature(2, 0);
    U32(out, v.rate);
    U32(out, v.pulses);
    // The extension length is a single byte, so an extension above 255 bytes would be cut to its
    // low byte.
    out.insert(out.end(), {v.compression, v.flags, static_cast<std::uint8_t>(v.extension.size())});
    std::string description = v.description;
    // The description field is exactly 16 bytes: a shorter text is padded with zeros and a longer
    // one is cut.
    description.resize(16, '\0');
    out.insert(out.end(), description.begin(), description.end());
    out.insert(out.end(), v.extension.begin(), v.extension.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Version 1.1 has a 32-byte header: the signature, a 16-bit little-endian rate, compression, flags
// and three zero bytes.
TByteBuffer Version1(std::uint16_t rate, std::uint8_t compression, std::uint8_t flags,
                     const TByteBuffer& data) {
    TByteBuffer out = Signature(1, 1);
    out.insert(out.end(), {static_cast<std::uint8_t>(rate & 0xFF),
                           static_cast<std::uint8_t>(rate >> 8), compression, flags, 0, 0, 0});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Pulse bytes 20, 10, 20, 10, and so on. None of them is zero, so no long-pulse escape occurs and
// the count of bytes equals the count of pulses.
TByteBuffer Pulses(int count) {
    TByteBuffer rle;
    for (int i = 0; i < count; ++i)
        rle.push_back(static_cast<std::uint8_t>(i % 2 ? 10 : 20));
    return rle;
}

std::vector<int> Types(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        types.push_back(file.GetBlockType(i));
    return types;
}

constexpr int kDescription = 250, kLevel = 249, kRecording = 242;

TEST(CswFormat, Version2LoadsAsThreeItemsAndSavesBack) {
    TByteBuffer rle = Pulses(500);
    // A zero byte introduces a 32-bit little-endian length, here 0x000F4240 = 1000000. That makes
    // 500 + 1 = 501 pulses, matching the header.
    rle.insert(rle.end(), {0, 0x40, 0x42, 0x0F, 0}); // one long pulse
    TV2 header;
    header.rate = 22050;
    header.pulses = 501;
    // Flags 1 shows as a high signal level; flags 0 in the version 1.01 case shows as low.
    header.flags = 1;
    header.description = "tape recorder";
    // The extension bytes are skipped on load; the saved file writes an extension length of 0.
    header.extension = {1, 2, 3};
    TByteBuffer bytes = Version2(header, rle);
    TSpectrumFile file;
    TCswLoadResult loaded =
        LoadCSW(&file, bytes, "ABCD0123", false, nullptr, static_cast<std::int64_t>(bytes.size()));
    ASSERT_EQ(loaded.code, TCswResult::Ok);
    EXPECT_EQ(Types(file), (std::vector<int>{btFileType, btFileInfo, btVersionInfo, kDescription,
                                             kLevel, kRecording}));
    EXPECT_EQ(file.GetBlockInfo(2), "2.0");
    EXPECT_EQ(file.GetBlockInfo(3), "\"tape recorder\"");
    EXPECT_EQ(file.GetBlockInfo(4), "Signal level:high");
    EXPECT_EQ(file.GetBlockInfo(5), "Sampling rate:22050;  Pulses:501");
    EXPECT_EQ(file.GetBlockDataCopy(5), rle);
    EXPECT_EQ(file.GetBlockPause(5), -1);

    TByteBuffer out;
    TCswSaveResult saved = SaveCSW(file, out);
    ASSERT_EQ(saved.code, TCswResult::Ok);
    // unconverted stays false because every item in the file has a place in a CSW file.
    EXPECT_FALSE(saved.unconverted);
    ASSERT_GT(out.size(), 52u);
    // Saving always writes version 2.0 with Z-RLE, even though the input was plain RLE.
    EXPECT_EQ(out[23], 2);
    EXPECT_EQ(out[24], 0);
    EXPECT_EQ(out[33], cswZRle);
    EXPECT_EQ(out[35], 0); // no header extension
    TSpectrumFile again;
    ASSERT_EQ(LoadCSW(&again, out, "", false, nullptr, 0).code, TCswResult::Ok);
    // Only the description, level and recording items are compared; the first three file items are
    // not.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(again.GetBlockRecord(i), file.GetBlockRecord(i));
    EXPECT_EQ(again.GetBlockDataCopy(5), rle);
}

TEST(CswFormat, Version101Loads) {
    TByteBuffer rle = Pulses(40);
    TSpectrumFile file;
    ASSERT_EQ(LoadCSW(&file, Version1(22050, cswRle, 0, rle), "", false, nullptr, 0).code,
              TCswResult::Ok);
    EXPECT_EQ(Types(file),
              (std::vector<int>{btFileType, btFileInfo, btVersionInfo, kLevel, kRecording}));
    EXPECT_EQ(file.GetBlockInfo(2), "1.1");
    EXPECT_EQ(file.GetBlockInfo(3), "Signal level:low");
    EXPECT_EQ(file.GetBlockInfo(4), "Sampling rate:22050;  Pulses:40");
    // Saved, it becomes a version 2.0 file with the default description.
    TByteBuffer out;
    ASSERT_EQ(SaveCSW(file, out).code, TCswResult::Ok);
    // A file loaded without a description is saved with the default text, zero-padded to 16 bytes.
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 52),
              std::string("Loom-Works") + std::string(6, '\0'));
}

// With no file to fill, the loader still returns the rate, the count and the RLE bytes in its
// result.
TEST(CswFormat, WithoutABlockFileOnlyTheRecordingComesBack) {
    TByteBuffer rle = Pulses(12);
    TV2 header;
    header.pulses = 12;
    TCswLoadResult loaded = LoadCSW(nullptr, Version2(header, rle), "", false, nullptr, 0);
    EXPECT_EQ(loaded.code, TCswResult::Ok);
    EXPECT_EQ(loaded.samplingRate, 44100);
    EXPECT_EQ(loaded.pulses, 12);
    EXPECT_EQ(loaded.rle, rle);
}

// compressBound gives the worst-case size, so one call always fits; the buffer is then cut to the
// real size.
TByteBuffer ZlibPacked(const TByteBuffer& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    TByteBuffer out(size);
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// size is only an upper bound; the buffer is shrunk to the length uncompress reports.
TByteBuffer Inflated(std::span<const std::uint8_t> packed, std::size_t size) {
    TByteBuffer out(size);
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    out.resize(length);
    return out;
}

TEST(CswFormat, AZrleRecordingIsWrittenAgainInTheStreamItCameIn) {
    TByteBuffer rle = Pulses(3000);
    rle.insert(rle.end(), {0, 0x40, 0x42, 0x0F, 0});
    TByteBuffer packed = ZlibPacked(rle); // level 9: not what our own packing makes
    TV2 header;
    header.compression = cswZRle;
    header.pulses = 3001;
    TByteBuffer trailing{0xAB, 0xCD}; // after the stream's end: not part of the recording
    TByteBuffer stream = packed;
    stream.insert(stream.end(), trailing.begin(), trailing.end());
    TSpectrumFile file;
    // The file is handed the source bytes, and the loader reads the span it returns.
    std::span<const std::uint8_t> bytes = file.AdoptSource(Version2(header, stream));
    ASSERT_EQ(LoadCSW(&file, bytes, "", false, nullptr, 0).code, TCswResult::Ok);
    ASSERT_EQ(file.GetBlockType(5), kRecording);
    // Size and CRC describe the unpacked RLE bytes, not the packed stream.
    TBlockBytes recording = file.GetBlockBytes(5);
    EXPECT_EQ(recording.Size(), rle.size());
    EXPECT_EQ(recording.Crc32(), Crc32(rle));
    EXPECT_EQ(file.GetBlockDataCopy(5), rle);

    TByteBuffer csw;
    ASSERT_EQ(SaveCSW(file, csw).code, TCswResult::Ok);
    // After the 52-byte header the saved file holds exactly the original zlib stream, without the
    // trailing bytes and not repacked.
    EXPECT_EQ(TByteBuffer(csw.begin() + 52, csw.end()), packed);
    TByteBuffer tzx;
    ASSERT_EQ(SaveTZX(file, tzx, nullptr).code, TTzxResult::Ok);
    // The TZX output carries the same packed stream inside its recording block.
    EXPECT_NE(std::search(tzx.begin(), tzx.end(), packed.begin(), packed.end()), tzx.end());
    for (const TByteBuffer* written : {&csw, &tzx}) {
        TSpectrumFile again;
        // LoadFile picks the reader from the name, so each output is read by its own format.
        TLoadOutcome loaded = LoadFile(again, *written, written == &csw ? "a.csw" : "a.tzx", {});
        ASSERT_NE(loaded.type, ftNone) << loaded.message;
        int index = again.FindBlockOfType(0, btCswRecording);
        ASSERT_GE(index, 0);
        EXPECT_EQ(again.GetBlockDataCopy(index), rle);
        EXPECT_EQ(again.GetBlockInfo(index), file.GetBlockInfo(5));
    }

    // Changed pulses are packed afresh.
    TByteBuffer changed = Pulses(10);
    // New data replaces the kept stream, so the next save must compress the changed pulses itself.
    file.SetBlockData(5, changed);
    csw.clear();
    ASSERT_EQ(SaveCSW(file, csw).code, TCswResult::Ok);
    // The bound of 16 extra bytes just leaves room. The inflated data after the header must equal
    // the new pulses.
    EXPECT_EQ(Inflated(std::span(csw).subspan(52), changed.size() + 16), changed);
}

TEST(CswFormat, PulseCountDifferingFromTheHeaderAsks) {
    TV2 header;
    header.pulses = 1000;
    // The data holds 999 pulses against a header claiming 1000.
    TByteBuffer bytes = Version2(header, Pulses(999));
    const struct {
        TPromptAnswer answer;
        TCswResult code;
        bool recording;
    } cases[] = {
        {TPromptAnswer::Yes, TCswResult::Ok, true},
        {TPromptAnswer::No, TCswResult::Declined, false},
        {TPromptAnswer::Cancel, TCswResult::Declined, false},
    };
    for (const auto& c : cases) {
        TSpectrumFile file;
        TFixedPrompt prompt(c.answer);
        // With messages on, the prompt is asked. Yes loads the recording; No and Cancel both give
        // Declined without one, yet the level item is added in all three cases.
        EXPECT_EQ(LoadCSW(&file, bytes, "", true, &prompt, 0).code, c.code);
        EXPECT_EQ(prompt.questions, "There are 999 pulses in the CSW file, but there\n\nshould be "
                                    "1000 instead. Load anyway?\n");
        EXPECT_EQ(file.FindBlockOfType(0, BlockTypeOfNumber(kRecording)) >= 0, c.recording);
        EXPECT_GE(file.FindBlockOfType(0, BlockTypeOfNumber(kLevel)), 0);
    }
    // Declined has an empty message, so nothing more is shown after the user says no.
    EXPECT_EQ(CswMessage(TCswResult::Declined), "");
    // Without messages nobody is asked.
    TSpectrumFile quiet;
    TFixedPrompt prompt(TPromptAnswer::Yes);
    // With messages off, the mismatch is returned as an error without asking.
    EXPECT_EQ(LoadCSW(&quiet, bytes, "", false, &prompt, 0).code, TCswResult::PulseCountMismatch);
    EXPECT_TRUE(prompt.questions.empty());
    TSpectrumFile dispatched;
    // Through LoadFile the mismatch comes back as its message text.
    EXPECT_EQ(LoadFile(dispatched, bytes, "x.csw", TLoadOptions{}).message,
              "Count of pulses does not match to header info!");
}

TEST(CswFormat, BrokenFilesGiveTheirCodes) {
    TByteBuffer rle = Pulses(10);
    TV2 ok;
    ok.pulses = 10;
    TByteBuffer good = Version2(ok, rle);
    TByteBuffer badSignature = good;
    badSignature[0] = 'c';
    TByteBuffer badEnd = good;
    // Byte 22 is the end mark after the signature text.
    badEnd[22] = 0x1B;
    TV2 compression3 = ok;
    compression3.compression = 3;
    // Only the 52-byte header remains, and it claims 200 extension bytes that are not there.
    TByteBuffer lyingExtension(good.begin(), good.begin() + 52);
    lyingExtension[35] = 200;
    TByteBuffer version1 = Version1(44100, cswRle, 0, rle);
    // After the pulse 5 comes a zero, whose 4-byte length has only two bytes left.
    TByteBuffer cutLong = Version2(ok, TByteBuffer{5, 0, 1, 2});
    TByteBuffer garbageZ;
    {
        TV2 z = ok;
        z.compression = cswZRle;
        // Compression says Z-RLE, but the data is not a complete zlib stream.
        garbageZ = Version2(z, TByteBuffer{0x78, 0x9C, 1, 2, 3});
    }
    const struct {
        const char* what;
        TByteBuffer bytes;
        TCswResult code;
        const char* message;
    } cases[] = {
        {"empty", {}, TCswResult::UnexpectedEnd, "Unexpected end of file!"},
        {"24 bytes", TByteBuffer(good.begin(), good.begin() + 24), TCswResult::UnexpectedEnd,
         "Unexpected end of file!"},
        {"wrong text", badSignature, TCswResult::BadSignature, "Bad signature!"},
        {"wrong end mark", badEnd, TCswResult::BadSignature, "Bad signature!"},
        {"version 2 header cut", TByteBuffer(good.begin(), good.begin() + 51),
         TCswResult::UnexpectedEnd, "Unexpected end of file!"},
        {"header extension beyond the end", lyingExtension, TCswResult::UnexpectedEnd,
         "Unexpected end of file!"},
        {"unknown compression", Version2(compression3, rle), TCswResult::IllegalCompression,
         "Illegal compression type!"},
        {"version 1 header cut", TByteBuffer(version1.begin(), version1.begin() + 31),
         TCswResult::UnexpectedEnd, "Unexpected end of file!"},
        {"version 1.01 with Z-RLE", Version1(44100, cswZRle, 0, rle),
         TCswResult::IllegalCompression, "Illegal compression type!"},
        {"long pulse cut short", cutLong, TCswResult::BadPulseData, "Bad pulse data!"},
        {"broken zlib data", garbageZ, TCswResult::UncompressError, "Uncompressing error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        EXPECT_EQ(LoadCSW(&file, c.bytes, "", false, nullptr, 0).code, c.code);
        EXPECT_EQ(CswMessage(c.code), c.message);
        // No failure leaves a recording item behind.
        EXPECT_EQ(file.FindBlockOfType(0, BlockTypeOfNumber(kRecording)), -1);
    }
}

TEST(CswFormat, SavingNeedsLevelAndRecording) {
    const struct {
        const char* what;
        std::function<void(TSpectrumFile&)> fill;
        TCswResult code;
        const char* message;
    } cases[] = {
        {"no level",
         [](TSpectrumFile& f) {
             // The recording's values are the sampling rate and then the pulse count.
             f.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {44100, 3});
         },
         TCswResult::MissingSignalLevel, "Missing set signal level datablock!"},
        {"odd level",
         [](TSpectrumFile& f) {
             // Only "low" and "high" are accepted as levels; any other text is a bad level.
             f.AddItem(BlockTypeOfNumber(kLevel), false, {"medium"});
             f.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {44100, 3});
         },
         TCswResult::BadSignalLevel, "Bad signal level!"},
        {"no recording",
         [](TSpectrumFile& f) { f.AddItem(BlockTypeOfNumber(kLevel), false, {"low"}); },
         TCswResult::MissingRecording, "Missing CSW recording block!"},
        {"recording without pulses",
         [](TSpectrumFile& f) {
             f.AddItem(BlockTypeOfNumber(kLevel), false, {"low"});
             f.AddDataBlock(BlockTypeOfNumber(kRecording), false, {}, -1, {44100, 0});
         },
         TCswResult::MissingPulses, "Missing pulses!"},
        {"negative rate",
         [](TSpectrumFile& f) {
             f.AddItem(BlockTypeOfNumber(kLevel), false, {"low"});
             f.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {-1, 3});
         },
         TCswResult::BadSamplingRate, "Bad sampling rate!"},
        {"rate of zero",
         [](TSpectrumFile& f) {
             f.AddItem(BlockTypeOfNumber(kLevel), false, {"low"});
             f.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {0, 3});
         },
         TCswResult::BadSamplingRate, "Bad sampling rate!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        c.fill(file);
        TByteBuffer out;
        EXPECT_EQ(SaveCSW(file, out).code, c.code);
        EXPECT_EQ(CswMessage(c.code), c.message);
    }
}

// A 20-character description is cut to its first 16 characters, with no terminator.
TEST(CswFormat, DescriptionIsCutToSixteenCharacters) {
    TSpectrumFile file;
    file.AddItem(BlockTypeOfNumber(kDescription), false, {"abcdefghijklmnopqrst"});
    file.AddItem(BlockTypeOfNumber(kLevel), false, {"low"});
    file.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {44100, 3});
    TByteBuffer out;
    ASSERT_EQ(SaveCSW(file, out).code, TCswResult::Ok);
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 52), "abcdefghijklmnop");
}

TEST(CswFormat, FlagsWhatTheFileCannotCarry) {
    const struct {
        const char* what;
        // Block types added after one high level and one recording. Only CSW file items and a
        // description leave unconverted false.
        std::vector<int> extra; // types added after level and recording
        bool unconverted;
    } cases[] = {
        {"file information and description",
         {btFileType, btFileInfo, btVersionInfo, kDescription},
         false},
        {"a tape data block", {btStandardData}, true},
        {"a second recording", {kRecording}, true},
        {"a second level", {kLevel}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        file.AddItem(BlockTypeOfNumber(kLevel), false, {"high"});
        file.AddDataBlock(BlockTypeOfNumber(kRecording), false, Pulses(3), -1, {44100, 3});
        // Each added type gets a block of its own kind: a recording with its rate and count, a
        // level with its text, and any other type a one-byte data block.
        for (int type : c.extra) {
            if (type == kRecording)
                file.AddDataBlock(BlockTypeOfNumber(type), false, Pulses(4), -1, {44100, 4});
            else if (type == kLevel)
                file.AddItem(BlockTypeOfNumber(type), false, {"low"});
            else
                file.AddDataBlock(BlockTypeOfNumber(type), false, TByteBuffer{1}, -1, {"x"});
        }
        TByteBuffer out;
        TCswSaveResult saved = SaveCSW(file, out);
        EXPECT_EQ(saved.code, TCswResult::Ok);
        EXPECT_EQ(saved.unconverted, c.unconverted);
        // Flags byte 34 follows the first level, high (1), even when a second "low" level follows.
        EXPECT_EQ(out[34], 1); // the first level, high
    }
}

TEST(CswFormat, TapListsCannotBecomeCswFiles) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2}, -1);
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveToStream(file, "x.csw", ftNone, prompt);
    // The failed save has type 0. The missing level is reported first, because the file has no
    // level and no recording.
    EXPECT_EQ(saved.type, 0);
    EXPECT_EQ(saved.message, "Missing set signal level datablock!");
}

} // namespace
