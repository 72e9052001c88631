// SPDX-License-Identifier: GPL-3.0-or-later
// File managers' thumbnails: the load stops at the first picture, snapshots
// show the screen their port 7FFDh value displays, and pictures are fitted
// into the asked size by block averages or repeated pixels.

#include "formats/loadsave.h"
#include "formats/picture/blockpicture.h"
#include "formats/picture/screenrender.h"
#include "formats/picture/ulapalette.h"
#include "formats/snapshot/rampages.h"
#include "model/spectrummemory.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "shell/thumbnail.h"
#include "support/peertools.h"
#include "support/sampletapes.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace sampletapes;

// Z80 version 2/3 header: the last value written to port 7FFDh.
constexpr std::size_t kZ80Port7FFDOffset = 35;
constexpr std::uint8_t kShadowScreenBit = 0x08;

std::string Write(const fs::path& path, const TByteBuffer& bytes) {
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(path.string(), bytes, error)) << error;
    return path.string();
}

void Open(TSpectrumFile& file, const std::string& path) {
    TOpenResult opened = OpenFileIntoList(file, path, TOptions{}, true, {}, nullptr, false);
    EXPECT_NE(opened.type, ftNone) << path << ": " << opened.message;
}

// The first block the whole list draws, as `render` draws it.
std::optional<TRgbaImage> FirstPictureOfWholeList(const std::string& path) {
    TSpectrumFile file;
    Open(file, path);
    for (int index = 0; index < file.Count(); ++index)
        if (std::optional<TRgbaImage> picture = BlockPicture(file, index)) return picture;
    return std::nullopt;
}

TRgbaImage ScreenOf(std::span<const std::uint8_t> bytes) {
    return RenderScreen(bytes.first(kScreenSize), skStandard, SharedPalette().Colors());
}

void ExpectSamePicture(const std::optional<TRgbaImage>& actual, const TRgbaImage& expected) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_EQ(actual->width, expected.width);
    EXPECT_EQ(actual->height, expected.height);
    EXPECT_TRUE(actual->pixels == expected.pixels);
}

// A tape whose loading screen comes first and thousands of blocks follow is
// read only up to the block after the screen; its picture is the one the
// whole list shows.
TEST(ThumbnailPicture, StopsReadingTheTapeAfterItsFirstScreen) {
    TScratchFolder scratch;
    TByteBuffer tape = ProgramScreenAndCode();
    for (int i = 0; i < 5000; ++i)
        AddRecord(tape, 255, TByteBuffer(100, static_cast<std::uint8_t>(i)));
    std::string path = Write(scratch / "long.tap", tape);

    TThumbnailSource source = LoadThumbnailPicture(path);
    ASSERT_TRUE(source.picture.has_value()) << source.message;
    EXPECT_TRUE(source.stoppedEarly);
    TSpectrumFile whole;
    Open(whole, path);
    const int wholeCount = whole.Count();
    EXPECT_GT(wholeCount, 5000);
    EXPECT_LT(source.blocksRead, 12) << "of " << wholeCount;
    std::optional<TRgbaImage> wholePicture = FirstPictureOfWholeList(path);
    ASSERT_TRUE(wholePicture.has_value());
    ExpectSamePicture(source.picture, *wholePicture);
    ExpectSamePicture(source.picture, ScreenOf(StripeScreen()));
}

// The screen as the tape's last block: nothing follows it to stop at.
TEST(ThumbnailPicture, FindsAScreenAtTheEndOfTheTape) {
    TScratchFolder scratch;
    TByteBuffer tape;
    AddRecord(tape, 0, Header(3, "title", kScreenSize, kScreenAddress, 32768));
    AddRecord(tape, 255, StripeScreen());
    std::string path = Write(scratch / "screen.tap", tape);
    TThumbnailSource source = LoadThumbnailPicture(path);
    EXPECT_FALSE(source.stoppedEarly);
    ExpectSamePicture(source.picture, ScreenOf(StripeScreen()));
}

// No picture, or no readable file: nothing, with the reason.
TEST(ThumbnailPicture, GivesNothingWithoutAPicture) {
    TScratchFolder scratch;
    TByteBuffer program;
    TByteBuffer body = BasicProgram();
    AddRecord(program, 0,
              Header(0, "hello", static_cast<int>(body.size()), 10, static_cast<int>(body.size())));
    AddRecord(program, 255, body);
    const TByteBuffer lying = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x10, 0xFF, 0xFF};
    for (const auto& [name, bytes] : {std::pair<const char*, TByteBuffer>{"program.tap", program},
                                      {"lying.tzx", lying},
                                      {"empty.scr", {}}}) {
        TThumbnailSource source = LoadThumbnailPicture(Write(scratch / name, bytes));
        EXPECT_FALSE(source.picture.has_value()) << name;
        EXPECT_FALSE(source.message.empty()) << name;
    }
    TThumbnailSource missing = LoadThumbnailPicture((scratch / "missing.tap").string());
    EXPECT_FALSE(missing.picture.has_value());
    EXPECT_FALSE(missing.message.empty());
}

// A snapshot shows the screen the machine displays: RAM page 7 only when a
// 128K's port 7FFDh value has bit 3 set; a 48K has no second screen.
TEST(ThumbnailPicture, ShowsTheScreenTheSnapshotDisplays) {
    const fs::path corpus = fs::path(TAPELOOM_SHARED_TESTDATA) / "z80";
    REQUIRE_SAMPLES(fs::exists(corpus / "synth_v2_128k.z80") &&
                        fs::exists(corpus / "synth_v2_48k.z80"),
                    "z80/synth_v2_128k.z80, z80/synth_v2_48k.z80");
    TScratchFolder scratch;
    struct TCase {
        const char* sample;
        bool shadowBit;
        int shownPage; // -1: the 48K memory block
    };
    const TCase cases[] = {
        {"synth_v2_128k.z80", false, 5},
        {"synth_v2_128k.z80", true, 7},
        {"synth_v2_48k.z80", true, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + (c.shadowBit ? " with bit 3" : " without bit 3"));
        TByteBuffer bytes = ReadBytes(corpus / c.sample);
        ASSERT_GT(bytes.size(), kZ80Port7FFDOffset);
        if (c.shadowBit)
            bytes[kZ80Port7FFDOffset] |= kShadowScreenBit;
        else
            bytes[kZ80Port7FFDOffset] &= static_cast<std::uint8_t>(~kShadowScreenBit);
        std::string path = Write(scratch / c.sample, bytes);

        TSpectrumFile whole;
        Open(whole, path);
        std::span<const std::uint8_t> memory;
        if (c.shownPage >= 0) {
            int page = FindRamPage(whole, c.shownPage);
            ASSERT_GE(page, 0);
            memory = whole.GetBlockData(page);
        } else {
            int block = whole.FindBlockOfType(0, btStandardData);
            ASSERT_GE(block, 0);
            memory = whole.GetBlockData(block);
        }
        ASSERT_GE(memory.size(), static_cast<std::size_t>(kScreenSize));
        TRgbaImage expected = ScreenOf(memory);
        ExpectSamePicture(LoadThumbnailPicture(path).picture, expected);
        ExpectSamePicture(ListThumbnailPicture(whole), expected);
    }
}

// The longer side becomes the size; shrinking averages each block of pixels,
// growing repeats each pixel.
TEST(ThumbnailPicture, FitsTheLongerSideIntoTheSize) {
    TRgbaImage checker(256, 192);
    for (int y = 0; y < checker.height; ++y)
        for (int x = 0; x < checker.width; ++x)
            checker.At(x, y) = kOpaque | ((x + y) % 2 ? PackRgb(200, 100, 0) : PackRgb(0, 0, 50));
    struct TCase {
        int width, height, size, fittedWidth, fittedHeight;
    };
    for (const TCase& c : {TCase{256, 192, 128, 128, 96}, TCase{256, 192, 256, 256, 192},
                           TCase{256, 192, 512, 512, 384}, TCase{256, 192, 1024, 1024, 768},
                           TCase{8, 16, 128, 64, 128}, TCase{300, 7, 16, 16, 1}}) {
        TRgbaImage picture(c.width, c.height);
        TRgbaImage fitted = FitThumbnail(picture, c.size);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height << " at " << c.size;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height << " at " << c.size;
    }
    TRgbaImage half = FitThumbnail(checker, 128);
    for (std::uint32_t pixel : half.pixels) {
        // (200 + 0) / 2, (100 + 0) / 2, (0 + 50) / 2, rounded down.
        EXPECT_NEAR(static_cast<int>(RedOf(pixel)), 100, 1);
        EXPECT_NEAR(static_cast<int>(GreenOf(pixel)), 50, 1);
        EXPECT_NEAR(static_cast<int>(BlueOf(pixel)), 25, 1);
    }
    TRgbaImage quadruple = FitThumbnail(checker, 1024);
    for (int y = 0; y < quadruple.height; ++y)
        for (int x = 0; x < quadruple.width; ++x)
            ASSERT_EQ(quadruple.At(x, y), checker.At(x / 4, y / 4)) << x << "," << y;
}

} // namespace
