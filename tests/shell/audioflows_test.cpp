// SPDX-License-Identifier: GPL-3.0-or-later
// Tapes as audio through the document: the options decide the rate and sample
// size written, and a long read reports progress and can be stopped.

#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/tapeheader.h"
#include "shell/documentflows.h"
#include "shell/fileio.h"
#include "support/scriptedhost.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Counts what the read reports and asks to stop once stopAt is passed.
class TRecordingProgress : public TProgress {
  public:
    // The log is owned by the host and reached by reference from each reporter, so its counts
    // outlive every TRecordingProgress and the test reads them after Open returns.
    struct TLog {
        std::int64_t maximum = 0;
        std::int64_t lastPosition = -1;
        int positions = 0;
        std::int64_t stopAt = -1; // -1: never stops
        bool stopAsked = false;
    };
    explicit TRecordingProgress(TLog& log) : log_(log) {}
    void SetMaximum(std::int64_t maximum) override { log_.maximum = maximum; }
    // Only positive positions are recorded, so a report of zero at the start neither counts as a
    // step nor moves lastPosition.
    void SetPosition(std::int64_t position) override {
        if (position > 0) {
            log_.lastPosition = position;
            ++log_.positions;
        }
    }
    // Asks to stop once the last recorded position reaches stopAt; with stopAt 1, the first
    // positive report already stops. stopAsked stays true once set. The const method may still
    // write because log_ is a reference.
    bool Stopped() const override {
        bool stop = log_.stopAt >= 0 && log_.lastPosition >= log_.stopAt;
        log_.stopAsked = log_.stopAsked || stop;
        return stop;
    }

  private:
    TLog& log_;
};

class TProgressHost : public TScriptedHost {
  public:
    // Each load gets a fresh reporter, but all of them write into the same log, so counts add up
    // across loads.
    std::unique_ptr<TProgress> LoadProgress(const std::string&) override {
        return std::make_unique<TRecordingProgress>(log);
    }
    TRecordingProgress::TLog log;
};

class AudioFlows : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = scratch_.Path();
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // A program header and a 3,000-byte data block: about 15 seconds of sound.
    static void AddTape(TSpectrumFile& tape) {
        // Type 3 and a ten-character space-padded name are followed by little-endian words: 0xB8,
        // 0x0B gives 0x0BB8, which is 3000, and 0x00, 0x80 gives 0x8000, which is 32768.
        TByteBuffer header{3, 's', 'o', 'u', 'n', 'd', ' ', ' ', ' ', ' ', ' ',
                           0xB8, 0x0B, 0x00, 0x80, 0x00, 0x80}; // CODE, 3000 bytes at 32768
        AddStandardTapeBlock(tape, StandardTapeBlock(0x00, header), -1);
        TByteBuffer data;
        // i * 7 is cut to its low byte, so the 3000 bytes vary instead of repeating one value.
        for (int i = 0; i < 3000; ++i)
            data.push_back(static_cast<std::uint8_t>(i * 7));
        AddStandardTapeBlock(tape, StandardTapeBlock(0xFF, data), -1);
    }
    void LoadTape() {
        TSpectrumFile tape;
        AddTape(tape);
        // Each call replaces the document's whole list, so every save case starts from the same
        // two blocks.
        document.File().ReplaceContent(tape);
    }

    std::string WriteWav(const std::string& name) {
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSpectrumFile tape;
        AddTape(tape);
        // No type is given, and the outcome is still expected to be WAV; the prompt answers Yes to
        // any question the save asks.
        TSaveOutcome saved = SaveToStream(tape, name, ftNone, yes);
        EXPECT_EQ(saved.type, ftWav) << saved.message;
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(Path(name), saved.bytes, error)) << error;
        return Path(name);
    }

    // Reads a little-endian 32-bit value. The top byte is cast before the shift by 24 so its high
    // bit never lands in a signed int; 44100 is stored as 0x44, 0xAC, 0x00, 0x00.
    static std::uint32_t U32At(const TByteBuffer& bytes, std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }

    TScratchFolder scratch_;
    fs::path folder;
    TSettings settings;
    TProgressHost host;
    TDocument document{settings, host};
    TBlockSelection selection;
};

TEST_F(AudioFlows, SavingWritesTheRateAndSampleSizeOfTheOptions) {
    struct Case {
        int rate;
        int bits;
    };
    // The options are changed before each save, and the written header is expected to follow them.
    for (Case c : {Case{22050, 8}, Case{44100, 16}, Case{96000, 16}, Case{48000, 8}}) {
        settings.Options.AudioSampleRate = c.rate;
        settings.Options.AudioBitsPerSample = c.bits;
        LoadTape();
        std::string path = Path("out.wav");
        ASSERT_TRUE(document.SaveToFile(path, ftWav)) << c.rate;
        TFileReadResult written = ReadWholeFile(path);
        ASSERT_TRUE(written.ok);
        TByteBuffer wav(written.bytes.Span().begin(), written.bytes.Span().end());
        ASSERT_GE(wav.size(), 44u);
        // The fmt chunk of a plain PCM WAV: rate at 24, bits per sample at 34.
        EXPECT_EQ(U32At(wav, 24), static_cast<std::uint32_t>(c.rate));
        // Only the low byte of the 16-bit field is compared, which is enough for 8 and 16.
        EXPECT_EQ(wav[34], c.bits);
        // And it reads back into the same two tape blocks.
        TSpectrumFile back;
        ASSERT_EQ(LoadFile(back, wav, "out.wav", {}).type, ftWav) << c.rate << ' ' << c.bits;
        std::vector<TByteBuffer> blocks;
        for (int row = 0; row < back.Count(); ++row)
            if (!FileInformationTypes().Contains(back.GetBlockType(row))) {
                std::span<const std::uint8_t> data = back.GetBlockData(row);
                blocks.emplace_back(data.begin(), data.end());
            }
        ASSERT_EQ(blocks.size(), 2u) << c.rate << ' ' << c.bits;
        EXPECT_EQ(blocks[1].size(), 3000u);
        // Removing out.bak too clears any backup the save may leave, so the next case starts from
        // an empty folder.
        fs::remove(path);
        fs::remove(Path("out.bak"));
    }
}

// A complete read must set a positive maximum, record more than ten positive positions, end
// exactly at the maximum and leave no message.
TEST_F(AudioFlows, AReadReportsProgressUpToTheEnd) {
    std::string path = WriteWav("tape.wav");
    ASSERT_TRUE(document.Open(path, true, selection));
    EXPECT_GT(host.log.maximum, 0);
    EXPECT_GT(host.log.positions, 10);
    EXPECT_EQ(host.log.lastPosition, host.log.maximum);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AudioFlows, AStoppedReadLeavesTheListAsItWasWithoutAWord) {
    std::string path = WriteWav("tape.wav");
    LoadTape();
    document.File().SetModified(false);
    const int before = document.File().Count();
    // With stopAt 1 the first positive report asks to stop. Open then fails, the list keeps its
    // block count, no message or question reaches the host and the recent-files list stays empty.
    host.log.stopAt = 1;
    EXPECT_FALSE(document.Open(path, true, selection));
    EXPECT_TRUE(host.log.stopAsked);
    EXPECT_EQ(document.File().Count(), before);
    EXPECT_TRUE(host.messages.empty());
    // No recovery of the blocks read so far is offered either.
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(settings.LastUsedFiles.empty());
}

} // namespace
