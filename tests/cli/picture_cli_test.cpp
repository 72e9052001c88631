// SPDX-License-Identifier: GPL-3.0-or-later
// tapeloom-cli render and export: screens drawn as PNG pictures compared with
// ImageMagick against pictures this test draws on its own, blocks written out
// as their stored bytes, and screens exported as pictures equal to render's.

#include "cli/clicommands.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;
using TRgb = std::array<int, 3>;

// The colour table: BRIGHT 0 and BRIGHT 1, colours 0-7.
constexpr TRgb kColours[2][8] = {
    {{0, 0, 0},
     {0, 0, 160},
     {220, 0, 0},
     {228, 0, 180},
     {0, 212, 0},
     {0, 212, 212},
     {208, 208, 0},
     {200, 200, 200}},
    {{0, 0, 0},
     {0, 0, 172},
     {240, 0, 0},
     {252, 0, 220},
     {0, 240, 0},
     {0, 252, 252},
     {252, 252, 0},
     {252, 252, 252}},
};

// The screen's pixel byte for line y and column byte x.
std::size_t PixelAddress(int y, int x) {
    int third = y / 64, line = y % 8, row = (y / 8) % 8;
    return static_cast<std::size_t>(third * 2048 + line * 256 + row * 32 + x);
}

TRgb UlaPlus(std::uint8_t colour) {
    return {((colour >> 2) & 7) << 5, ((colour >> 5) & 7) << 5, (colour & 3) << 6};
}

// A PPM picture of a screen: colour byte per cell from the layout of its kind.
void WritePpm(const fs::path& path, const TBytes& screen, bool mlt) {
    bool palette = screen.size() == 6976 || screen.size() == 12352;
    std::size_t paletteAt = screen.size() - 64;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n256 192\n255\n";
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t pixels = screen[PixelAddress(y, x)];
            std::uint8_t attribute =
                mlt ? screen[6144 + y * 32 + x] : screen[6144 + (y / 8) * 32 + x];
            int bright = (attribute >> 6) & 1, flash = attribute >> 7;
            for (int bit = 7; bit >= 0; --bit) {
                bool ink = (pixels >> bit) & 1;
                int colour = ink ? attribute & 7 : (attribute >> 3) & 7;
                TRgb rgb = kColours[bright][colour];
                if (palette) {
                    int clut = flash * 2 + bright;
                    rgb = UlaPlus(screen[paletteAt + clut * 16 + (ink ? 0 : 8) + colour]);
                }
                for (int c : rgb)
                    out.put(static_cast<char>(c));
            }
        }
}

TBytes Noise(std::size_t size, std::uint32_t seed) {
    TBytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

class CliPicture : public ::testing::Test {
  protected:
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }
    // The row of the first block after the file information items.
    static constexpr const char* kScreenRow = "2";

    TScratchFolder scratch;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliPicture, RenderedScreensEqualIndependentPictures) {
    REQUIRE_PEER("compare");
    struct Case {
        std::string name;
        TBytes bytes;
        bool mlt;
    };
    std::vector<Case> cases = {
        {"noise.scr", Noise(6912, 1), false},
        {"ulaplus.scr", Noise(6976, 2), false},
        {"timex.mlt", Noise(12288, 3), true},
    };
    fs::path shared = fs::path(TAPELOOM_SHARED_TESTDATA) / "scr";
    std::size_t sharedScreens = 0;
    if (fs::is_directory(shared))
        for (const auto& entry : fs::directory_iterator(shared))
            if (entry.path().extension() == ".scr") {
                cases.push_back({entry.path().filename().string(), ReadBytes(entry.path()), false});
                ++sharedScreens;
            }
    REQUIRE_SAMPLES(sharedScreens > 0, "shared SCR files");
    for (const Case& c : cases) {
        fs::path input = scratch / c.name;
        WriteBytes(input, c.bytes);
        fs::path png = scratch / (c.name + ".png");
        fs::path ppm = scratch / (c.name + ".ppm");
        ASSERT_EQ(Run({"render", input.string(), kScreenRow, png.string()}), 0)
            << c.name << err.str();
        WritePpm(ppm, c.bytes, c.mlt);
        TPeerRun compared =
            RunPeer("compare -metric AE " + Quoted(png) + " " + Quoted(ppm) + " null: 2>&1");
        EXPECT_EQ(compared.exitCode, 0) << c.name << ": " << compared.output;
        EXPECT_EQ(compared.output, "0") << c.name;
    }
}

TEST_F(CliPicture, RenderFailures) {
    fs::path input = scratch / "x.ifli";
    WriteBytes(input, TBytes(9216, 1));
    EXPECT_EQ(Run({"render", input.string(), kScreenRow, (scratch / "x.png").string()}), 1);
    EXPECT_NE(err.str().find("cannot be drawn"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(scratch / "x.png"));
    EXPECT_EQ(Run({"render", input.string(), "9", (scratch / "x.png").string()}), 2);
    EXPECT_EQ(Run({"render", input.string()}), 2);
}

TEST_F(CliPicture, ExportWritesStoredBytesOfOfferedKinds) {
    TBytes screen = Noise(6912, 7);
    fs::path input = scratch / "in.scr";
    WriteBytes(input, screen);
    for (const char* name : {"out.scr", "out.bin"}) {
        fs::path target = scratch / name;
        ASSERT_EQ(Run({"export", input.string(), kScreenRow, target.string()}), 0) << err.str();
        EXPECT_EQ(ReadBytes(target), screen) << name;
    }
    // A screen is no map: the one picture kind not offered for it.
    EXPECT_EQ(Run({"export", input.string(), kScreenRow, (scratch / "out.kot").string()}), 2);
    EXPECT_NE(err.str().find("cannot be exported as"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(scratch / "out.kot"));
    EXPECT_EQ(Run({"export", input.string(), kScreenRow, (scratch / "out.tap").string()}), 2);

    // A PNG file is a picture block: exported as PNG unchanged, not as SCR.
    TBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0, 'I', 'E', 'N', 'D'};
    fs::path picture = scratch / "in.png";
    WriteBytes(picture, png);
    ASSERT_EQ(Run({"export", picture.string(), kScreenRow, (scratch / "copy.png").string()}), 0)
        << err.str();
    EXPECT_EQ(ReadBytes(scratch / "copy.png"), png);
    EXPECT_EQ(Run({"export", picture.string(), kScreenRow, (scratch / "copy.scr").string()}), 2);
}

TEST_F(CliPicture, ExportedScreenPicturesAreTheRenderedScreen) {
    REQUIRE_PEER("compare");
    // Every screen kind the renderer draws, exported as each picture kind,
    // read back by ImageMagick and compared with render's PNG of the row.
    struct Case {
        std::string name;
        TBytes bytes;
    };
    const Case cases[] = {
        {"noise.scr", Noise(6912, 21)},
        {"ulaplus.scr", Noise(6976, 22)},
        {"hicolour.scr", Noise(12288, 23)},
        {"timex.mlt", Noise(12352, 24)},
        {"pixels.scr", Noise(6144, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path input = scratch / c.name;
        WriteBytes(input, c.bytes);
        fs::path rendered = scratch / "rendered.png";
        ASSERT_EQ(Run({"render", input.string(), kScreenRow, rendered.string()}), 0) << err.str();
        for (const char* kind : {"png", "gif", "bmp"}) {
            fs::path exported = scratch / (std::string("exported.") + kind);
            ASSERT_EQ(Run({"export", input.string(), kScreenRow, exported.string()}), 0)
                << kind << ": " << err.str();
            TPeerRun compared = RunPeer("compare -metric AE " + Quoted(exported) + " " +
                                        Quoted(rendered) + " null: 2>&1");
            EXPECT_EQ(compared.output, "0") << kind;
        }
        // JPEG loses a little, and only a little.
        fs::path jpeg = scratch / "exported.jpg";
        ASSERT_EQ(Run({"export", input.string(), kScreenRow, jpeg.string()}), 0) << err.str();
        TPeerRun psnr =
            RunPeer("compare -metric PSNR " + Quoted(jpeg) + " " + Quoted(rendered) + " null: 2>&1");
        EXPECT_GT(psnr.output == "inf" ? 1000 : std::stod(psnr.output), 28) << psnr.output;
        // The KOL text of the screen, opened and drawn again, is the same picture.
        fs::path kol = scratch / "exported.kol";
        ASSERT_EQ(Run({"export", input.string(), kScreenRow, kol.string()}), 0) << err.str();
        if (c.name != "pixels.scr") { // a KOL picture without colours is not drawn
            fs::path again = scratch / "again.png";
            ASSERT_EQ(Run({"render", kol.string(), kScreenRow, again.string()}), 0) << err.str();
            TPeerRun compared = RunPeer("compare -metric AE " + Quoted(again) + " " +
                                        Quoted(rendered) + " null: 2>&1");
            EXPECT_EQ(compared.output, "0");
        }
    }
    // The export of a PNG is the bytes render writes, byte for byte.
    fs::path input = scratch / "noise.scr";
    ASSERT_EQ(Run({"render", input.string(), kScreenRow, (scratch / "r.png").string()}), 0);
    ASSERT_EQ(Run({"export", input.string(), kScreenRow, (scratch / "e.png").string()}), 0);
    EXPECT_EQ(ReadBytes(scratch / "e.png"), ReadBytes(scratch / "r.png"));
}

TEST_F(CliPicture, KolPicturesFromScreensRenderAsTheScreen) {
    REQUIRE_PEER("compare");
    // A screen converted to KOL text and the KOL file drawn must equal an
    // independent picture of the screen; the KOL file exports unchanged.
    for (bool mlt : {false, true}) {
        TBytes screen = Noise(mlt ? 12288 : 6912, mlt ? 11 : 12);
        fs::path input = scratch / (mlt ? "in.mlt" : "in.scr");
        WriteBytes(input, screen);
        fs::path kol = scratch / "pic.kol";
        ASSERT_EQ(Run({"convert", input.string(), kol.string()}), 0) << err.str();
        fs::path png = scratch / "pic.png";
        fs::path ppm = scratch / "pic.ppm";
        ASSERT_EQ(Run({"render", kol.string(), kScreenRow, png.string()}), 0) << err.str();
        WritePpm(ppm, screen, mlt);
        TPeerRun compared =
            RunPeer("compare -metric AE " + Quoted(png) + " " + Quoted(ppm) + " null: 2>&1");
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
        EXPECT_EQ(compared.output, "0");

        fs::path copy = scratch / "copy.kol";
        ASSERT_EQ(Run({"export", kol.string(), kScreenRow, copy.string()}), 0) << err.str();
        EXPECT_EQ(ReadBytes(copy), ReadBytes(kol));
        EXPECT_EQ(Run({"export", kol.string(), kScreenRow, (scratch / "copy.kot").string()}), 2);
    }
}

TEST_F(CliPicture, KotMapsAndCharacterMapsRender) {
    // A 16x8 base of black paper with an 8x8 element of blue ink placed at (8,0).
    std::string base = "Kolorist image\r\n\r\n";
    for (int y = 0; y < 8; ++y)
        base += "0000000000000000\r\n";
    base += "\r\n07 07\r\n";
    std::string element = "Kolorist image\r\n\r\n";
    for (int y = 0; y < 8; ++y)
        element += "11111111\r\n";
    element += "\r\n01\r\n";
    std::string map = "[Base KOL picture]\r\n" + base + "[Map positions]\r\n(8,0)\r\n" +
                      "[Map KOL picture]\r\n" + element;
    fs::path kot = scratch / "map.kot";
    WriteBytes(kot, TBytes(map.begin(), map.end()));
    // Rows: the base, the position list, the element.
    fs::path png = scratch / "element.png";
    ASSERT_EQ(Run({"render", kot.string(), "4", png.string()}), 0) << err.str();
    EXPECT_TRUE(fs::exists(png));
    EXPECT_EQ(Run({"render", kot.string(), "3", png.string()}), 1);
    fs::path again = scratch / "again.kot";
    ASSERT_EQ(Run({"convert", kot.string(), again.string()}), 0) << err.str();
    ASSERT_EQ(Run({"list", again.string()}), 0) << err.str();
    EXPECT_NE(out.str().find("map position list\t(8,0)"), std::string::npos) << out.str();

    // A SEV picture of one 8x8 frame renders through the command line too.
    TBytes sev = {'S', 'e', 'v', 0, 0, 8, 1, 0, 0, 0, 8, 0, 8, 0};
    TBytes cell(9, 0xFF);
    cell[8] = 0x0A; // ink red, paper blue
    sev.insert(sev.end(), cell.begin(), cell.end());
    fs::path sevFile = scratch / "pic.sev";
    WriteBytes(sevFile, sev);
    ASSERT_EQ(Run({"render", sevFile.string(), "3", png.string()}), 0) << err.str();
    fs::path ppm = scratch / "cell.ppm";
    {
        std::ofstream ppmOut(ppm, std::ios::binary);
        ppmOut << "P6\n8 8\n255\n";
        for (int i = 0; i < 64; ++i)
            ppmOut << static_cast<char>(220) << static_cast<char>(0) << static_cast<char>(0);
    }
    REQUIRE_PEER("compare");
    TPeerRun compared =
        RunPeer("compare -metric AE " + Quoted(png) + " " + Quoted(ppm) + " null: 2>&1");
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
    EXPECT_EQ(compared.output, "0");
}

} // namespace
