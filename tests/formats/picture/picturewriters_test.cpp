// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP, GIF and JPEG writers: every file read back by ImageMagick, an
// independent decoder, and compared with the image it was made from (exactly
// for BMP and GIF, within JPEG's loss for JPEG).

#include "formats/picture/bmpwriter.h"
#include "formats/picture/gifwriter.h"
#include "formats/picture/jpegwriter.h"
#include "formats/picture/screenrender.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The reference picture as a PPM file, which ImageMagick reads without a codec of ours.
void WritePpm(const fs::path& path, const TRgbaImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    for (std::uint32_t pixel : image.pixels)
        for (std::uint32_t channel : {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)})
            out.put(static_cast<char>(channel));
}

TRgbaImage Pattern(int width, int height, int colours) {
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = static_cast<std::uint32_t>((x * 7 + y * 13) % colours);
            image.At(x, y) = kOpaque | PackRgb(c & 0xFF, (c >> 8) * 128, c * 37);
        }
    return image;
}

TRgbaImage NoiseScreen() {
    TByteBuffer screen(6912);
    std::uint32_t seed = 5;
    for (std::uint8_t& byte : screen) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return RenderScreen(screen, skStandard, TULAColorPalette().Colors());
}

struct TImageCase {
    const char* name;
    TRgbaImage image;
};

std::vector<TImageCase> Images() {
    return {
        {"one pixel", Pattern(1, 1, 1)},
        {"two colours, odd size", Pattern(13, 7, 2)},
        {"256 colours", Pattern(64, 64, 256)},
        {"wide line", Pattern(300, 1, 5)},
        {"noise screen", NoiseScreen()},
    };
}

// Pixels that differ between two pictures ("0" for equal ones).
std::string DifferingPixels(const fs::path& a, const fs::path& b) {
    TPeerRun run = RunPeer("compare -metric AE " + Quoted(a) + " " + Quoted(b) + " null: 2>&1");
    return run.output;
}

class PictureWriters : public ::testing::Test {
  protected:
    void SetUp() override { REQUIRE_PEER("compare"); }
    // Writes the encoded file and the reference; the file's format as ImageMagick names it.
    std::string Write(const TImageCase& c, const std::vector<std::uint8_t>& encoded,
                      const char* extension) {
        file = scratch / (std::string("out.") + extension);
        reference = scratch / "reference.ppm";
        WriteBytes(file, encoded);
        WritePpm(reference, c.image);
        return RunPeer("identify -format '%m %w %h' " + Quoted(file) + " 2>&1").output;
    }
    static std::string Size(const TImageCase& c) {
        return std::to_string(c.image.width) + " " + std::to_string(c.image.height);
    }
    TScratchFolder scratch;
    fs::path file;
    fs::path reference;
};

TEST_F(PictureWriters, BmpAndGifAreExact) {
    struct TWriter {
        const char* extension;
        const char* format;
        std::function<std::optional<std::vector<std::uint8_t>>(const TRgbaImage&)> encode;
    };
    // ImageMagick names a BITMAPINFOHEADER bitmap BMP3.
    const TWriter writers[] = {{"bmp", "BMP3", EncodeBmp}, {"gif", "GIF", EncodeGif}};
    for (const TWriter& writer : writers)
        for (const TImageCase& c : Images()) {
            SCOPED_TRACE(std::string(writer.extension) + ": " + c.name);
            std::optional<std::vector<std::uint8_t>> encoded = writer.encode(c.image);
            ASSERT_TRUE(encoded);
            EXPECT_EQ(Write(c, *encoded, writer.extension), std::string(writer.format) + " " + Size(c));
            EXPECT_EQ(DifferingPixels(file, reference), "0");
        }
}

TEST_F(PictureWriters, JpegIsCloseToThePicture) {
    for (const TImageCase& c : Images()) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<std::uint8_t>> encoded = EncodeJpeg(c.image);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(Write(c, *encoded, "jpg"), "JPEG " + Size(c));
        // Peak signal-to-noise ratio in dB ("inf" for identical pictures).
        TPeerRun run = RunPeer("compare -metric PSNR " + Quoted(file) + " " + Quoted(reference) +
                               " null: 2>&1");
        const double psnr = run.output == "inf" ? 1000 : std::stod(run.output);
        EXPECT_GT(psnr, 28) << run.output;
    }
    // A lower quality gives a smaller file of the same picture.
    const TRgbaImage screen = NoiseScreen();
    EXPECT_LT(EncodeJpeg(screen, 50)->size(), EncodeJpeg(screen, 95)->size());
}

TEST(PictureWritersRefuse, WhatTheFormatsCannotHold) {
    EXPECT_FALSE(EncodeBmp(TRgbaImage()));
    EXPECT_FALSE(EncodeGif(TRgbaImage()));
    EXPECT_FALSE(EncodeJpeg(TRgbaImage()));
    EXPECT_FALSE(EncodeGif(Pattern(64, 64, 257))) << "GIF holds at most 256 colours";
    EXPECT_TRUE(EncodeGif(Pattern(64, 64, 256)));
    EXPECT_FALSE(EncodeGif(TRgbaImage(70000, 1)));
    EXPECT_FALSE(EncodeJpeg(TRgbaImage(70000, 1)));
    // The same picture always gives the same file.
    EXPECT_EQ(EncodeGif(NoiseScreen()), EncodeGif(NoiseScreen()));
}

} // namespace
