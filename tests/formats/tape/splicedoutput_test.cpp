// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/loadsave.h"
#include "formats/tape/tapformat.h"
#include "formats/tape/taperecord.h"
#include "formats/tape/tzxwriter.h"
#include "model/explode.h"
#include "model/splicedoutput.h"
#include "shell/fileio.h"

#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// A tape read from its bytes (so its blocks share them), its screen and code
// once more inside a group that becomes a META BLOCK, and turbo timing on the
// last record.
void LoadSample(TSpectrumFile& file, const TByteBuffer& tap) {
    file.AdoptSource(tap);
    ASSERT_EQ(LoadTAP(file, file.Source().Span(), "", nullptr, 0), TTapeRecordResult::Ok);
    file.AddItem(btGroupStart, false, {"again"});
    for (int row = 3; row <= 6; ++row) {
        file.AddItem(btNone, false, {});
        file.CopyBlockTo(file, row, file.Count() - 1);
    }
    file.AddItem(btGroupEnd, false, {});
    TBlockSelection selection;
    ASSERT_TRUE(ImplodeGroupRange(file, selection, file.Count() - 1));
}

// Writers that take large block data by reference write the same file as
// writers copying everything, META BLOCK content (made only for the write) included.
TEST(SplicedOutput, GivesTheBytesACopyGives) {
    TByteBuffer tap = sampletapes::ProgramScreenAndCode();
    TSpectrumFile file;
    LoadSample(file, tap);
    ASSERT_EQ(file.GetBlockType(file.Count() - 1), btMetaBlock);

    TByteBuffer copied, buffer;
    TSplicedOutput splices;
    ASSERT_EQ(SaveTZX(file, copied, nullptr).code, TTzxResult::Ok);
    ASSERT_EQ(SaveTZX(file, buffer, nullptr, &splices).code, TTzxResult::Ok);
    EXPECT_EQ(splices.SplicedSize(), 2u * 6912 + 300); // the screen twice, the code once
    EXPECT_EQ(buffer.size() + splices.SplicedSize(), copied.size());
    EXPECT_EQ(splices.Joined(buffer), copied);

    TByteBuffer tapCopied, tapBuffer;
    TSplicedOutput tapSplices;
    ASSERT_EQ(SaveTAP(file, tapCopied, nullptr).code, TTapeRecordResult::Ok);
    ASSERT_EQ(SaveTAP(file, tapBuffer, nullptr, &tapSplices).code, TTapeRecordResult::Ok);
    EXPECT_FALSE(tapSplices.Empty());
    EXPECT_EQ(tapSplices.Joined(tapBuffer), tapCopied);

    // Through the save and the pieces' file write: the same file on disk.
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveToStream(file, "out.tzx", ftNone, prompt, nullptr, {}, true);
    ASSERT_EQ(saved.type, ftTzx);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("tapeloom-spliced-" + std::to_string(::getpid()) + ".tzx")).string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, saved.splices.Pieces(saved.bytes), error)) << error;
    EXPECT_EQ(ReadWholeFile(path).bytes.Copy(), copied);
    std::filesystem::remove(path);
}

// Many pieces, empty ones and pieces larger than one write among them, reach
// the file in order.
TEST(SplicedOutput, PiecesAreWrittenInOrder) {
    std::vector<TByteBuffer> stores;
    for (std::size_t k = 0; k < 3000; ++k) {
        std::size_t size = k % 7 == 0 ? 0 : (k % 500 == 1 ? (3u << 20) + k : k % 300);
        TByteBuffer bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(k + i / 3);
        stores.push_back(std::move(bytes));
    }
    std::vector<std::span<const std::uint8_t>> pieces;
    TByteBuffer whole;
    for (const TByteBuffer& bytes : stores) {
        pieces.push_back(bytes);
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("tapeloom-pieces-" + std::to_string(::getpid()))).string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, pieces, error)) << error;
    EXPECT_EQ(ReadWholeFile(path).bytes.Copy(), whole);
    std::filesystem::remove(path);
}

} // namespace
