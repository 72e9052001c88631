// SPDX-License-Identifier: GPL-3.0-or-later
// The picture fixtures open as their formats, every block they give is
// drawn, and saved again as the same format they are byte for byte the file.

#include "formats/loadsave.h"
#include "formats/picture/blockpicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

TByteBuffer ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PictureFixtures, OpenDrawAndSaveBackUnchanged) {
    struct Case {
        const char* name;
        int type;
        int drawnBlocks; // blocks that draw as pictures
    };
    const Case cases[] = {
        {"synth_frames.sev", ftSev, 4},
        {"synth_font.chx", ftChx, 3},
        {"synth_picture.kol", ftKol, 1},
        {"synth_map.kot", ftKot, 2},
    };
    for (const Case& c : cases) {
        fs::path path = fs::path(TAPELOOM_TEST_DATA) / "picture" / c.name;
        TByteBuffer bytes = ReadAll(path);
        ASSERT_FALSE(bytes.empty()) << path;
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, c.name, TLoadOptions{});
        ASSERT_EQ(loaded.type, c.type) << c.name << ": " << loaded.message;
        int drawn = 0;
        for (int i = 0; i < file.Count(); ++i) {
            TRgbaImage thumbnail(120, 96, 0);
            if (RenderBlockPicture(thumbnail, file, i, false)) ++drawn;
        }
        EXPECT_EQ(drawn, c.drawnBlocks) << c.name;
        TFixedPrompt prompt(TPromptAnswer::No);
        TSaveOutcome saved = SaveToStream(file, c.name, ftNone, prompt);
        ASSERT_EQ(saved.type, c.type) << c.name << ": " << saved.message;
        EXPECT_EQ(saved.bytes, bytes) << c.name;
    }
}

} // namespace
