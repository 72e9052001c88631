// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/loadsave.h"

#include "model/crc32.h"
#include "model/textnumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveToStream, UnwritableTypes) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2}, -1);
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome z80 = SaveToStream(file, "/tmp/x.z80", ftNone, prompt);
    EXPECT_EQ(z80.type, 0);
    EXPECT_TRUE(z80.bytes.empty());
    EXPECT_EQ(z80.message, "*.z80-files cannot be saved directly! Try saving to another file format.");
    EXPECT_EQ(SaveToStream(file, "noext", ftNone, prompt).type, 0);
}

TEST(SaveToStream, KnownTypeWinsOverSharedExtension) {
    // An MGT/+D image opened from a .dsk name is written as such, not as a +3 disk.
    EXPECT_EQ(SaveTypeOf("disk.dsk", ftImg), ftImg);
    EXPECT_EQ(SaveTypeOf("disk.dsk", ftNone), ftDsk);
    EXPECT_EQ(SaveTypeOf("tape.tap", ftWarajevo), ftWarajevo);
    // A type the name does not fit is not used.
    EXPECT_EQ(SaveTypeOf("x.lmf", ftImg), ftLmf);
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2}, -1);
    TFixedPrompt prompt(TPromptAnswer::Yes);
    EXPECT_EQ(SaveToStream(file, "x.lmf", ftImg, prompt).type, ftLmf);
}

TEST(LoadFile, NoReader) {
    for (const char* name : {"font.chr", "font.ch8", "font.ch6", "font.ch4", "font.fzx", "x.unknown", "x.mdr"}) {
        TSpectrumFile file;
        TLoadOutcome outcome = LoadFile(file, TByteBuffer(100, 1), name, TLoadOptions{});
        EXPECT_EQ(outcome.type, 0) << name;
        EXPECT_EQ(file.Count(), 0) << name;
        EXPECT_FALSE(outcome.message.empty()) << name;
    }
}

// Bytes read without their CRC (a mapped file) get it from the load: the
// FILE INFO item carries the whole file's CRC, also when the file is named
// wrongly and read by a second reader, and when it is loaded after blocks
// already in the list.
TEST(LoadFile, TheFileInfoCarriesTheWholeFilesCrc) {
    TByteBuffer tap;
    for (int record = 0; record < 100; ++record) {
        constexpr int kSize = 600;
        tap.push_back(kSize & 0xFF);
        tap.push_back(kSize >> 8);
        for (int i = 0; i < kSize; ++i) tap.push_back(static_cast<std::uint8_t>(i * 7 + record));
    }
    std::string crc = "CRC:" + HexText(Crc32(tap), 8);
    for (const char* name : {"large.tap", "large.tzx"}) {
        TSpectrumFile file;
        file.AddItem(btText, false, {"  Text", "already there"});
        TLoadOutcome outcome = LoadFile(file, tap, name, TLoadOptions{});
        ASSERT_EQ(outcome.type, ftTap) << name << ": " << outcome.message;
        int infos = 0;
        for (int i = 0; i < file.Count(); ++i) {
            if (file.GetBlockType(i) != btFileInfo) continue;
            ++infos;
            EXPECT_NE(file.GetBlockInfo(i).find(crc), std::string::npos) << file.GetBlockInfo(i);
        }
        EXPECT_EQ(infos, 1) << name;
        EXPECT_EQ(file.Count(), 1 + 2 + 100) << name;
    }
}

} // namespace
