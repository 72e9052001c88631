// SPDX-License-Identifier: GPL-3.0-or-later
// Tape playback: playing every block gives, sample for sample, what the tape
// audio writer records after its lead-in; each block starts where the blocks
// before it end on the tape's clock; positions map to the sounding block at
// the boundaries; a block that plays for years gives its first samples at
// once; and lists without a signal play nothing.

#include "formats/audio/tapeplayback.h"

#include "formats/audio/audiostream.h"
#include "formats/audio/tapeaudioformat.h"
#include "formats/audio/tapesignal.h"
#include "formats/loadsave.h"
#include "formats/tape/pzxformat.h"
#include "model/blocktypes.h"
#include "model/explode.h"
#include "model/tapeheader.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tape audio writer starts with a fifth of a second of low level, a whole
// number of samples at every rate it writes.
std::int64_t WriterLeadInSamples(std::int64_t rate) {
    return rate / 5;
}

std::vector<std::int16_t> WrittenSamples(const TSpectrumFile& file, std::int64_t rate) {
    TByteBuffer wav;
    TTapeAudioSave saved = SaveTapeAudio(file, wav, rate, 16, false, nullptr);
    EXPECT_EQ(saved.code, TTapeAudioResult::Ok)
        << TapeAudioMessage(saved.code) << ' ' << saved.detail;
    std::vector<std::int16_t> samples;
    TAudioReadResult read = ReadAudioSamples(
        wav,
        [&](std::span<const float> chunk, std::int64_t) {
            for (float value : chunk)
                samples.push_back(static_cast<std::int16_t>(std::lround(value * 32768.0f)));
        },
        nullptr);
    EXPECT_TRUE(read.opened) << read.error;
    EXPECT_EQ(read.sampleRate, rate);
    return samples;
}

// Everything a playback gives, read in pieces of an odd size so that reads
// cross block ends.
std::vector<std::int16_t> PlayedSamples(TTapePlayback& playback) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> piece(4099);
    while (std::size_t count = playback.Read(piece))
        all.insert(all.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
    return all;
}

std::vector<int> AllBlocks(const TSpectrumFile& file) {
    std::vector<int> blocks;
    for (int i = 0; i < file.Count(); ++i)
        blocks.push_back(i);
    return blocks;
}

// The T-states of one group played alone.
std::int64_t GroupTStates(const TSpectrumFile& file, int first) {
    TBlockGroup group = file.GetBlockGroup(first);
    TByteBuffer pzx;
    TPzxSignalState state;
    EXPECT_EQ(SavePzxRange(file, first, group.isMulti ? group.last : first, pzx, state).code,
              TPzxResult::Ok);
    std::int64_t total = 0;
    EXPECT_TRUE(PlayPzxPulses(pzx, [&](std::int64_t length, bool) { total += length; }));
    return total;
}

void AddStandardPair(TSpectrumFile& file, int pause) {
    TByteBuffer header = {3,   'p', 'l', 'a', 'y', ' ',  ' ', ' ', ' ',
                          ' ', ' ', 40,  0,   0,   0x80, 0,   0};
    AddStandardTapeBlock(file, StandardTapeBlock(0x00, header), pause);
    TByteBuffer data(40);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 5);
    AddStandardTapeBlock(file, StandardTapeBlock(0xFF, data), pause);
}

struct TTapeCase {
    const char* name;
    std::function<void(TSpectrumFile&)> build;
};

// Names the case in test output instead of its bytes.
void PrintTo(const TTapeCase& tape, std::ostream* out) { *out << tape.name; }

void LoadShared(TSpectrumFile& file, const char* relative) {
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / relative;
    ASSERT_TRUE(fs::exists(path)) << path;
    TLoadOutcome loaded = LoadFile(file, ReadBytes(path), path.filename().string(), TLoadOptions{});
    ASSERT_GT(file.Count(), 0) << path << ": " << loaded.message;
}

const TTapeCase kTapes[] = {
    {"StandardBlocks", [](TSpectrumFile& f) { AddStandardPair(f, 1000); }},
    // An odd tone leaves the level high: the pulse text after it goes on from
    // there, in its own group as on the whole tape.
    {"ToneThenPulsesCarryTheLevel",
     [](TSpectrumFile& f) {
         f.AddItem(btText, false, {"custom loader"});
         f.AddItem(btPureTone, false, {3, 2168});
         f.AddItem(btPulseTextSequence, false, {"667, 735"});
         f.AddItem(btPureTone, false, {5, 1000});
         f.AddItem(btSetSignalLevel, false, {"high"});
         f.AddItem(btPulseTextSequence, false, {"300 *3, 500"});
         AddStandardPair(f, 0);
         f.AddItem(btTapePause, false, {250});
     }},
    {"AllTzxBlocks", [](TSpectrumFile& f) { LoadShared(f, "tzx/synth_allblocks.tzx"); }},
    {"GeneralizedData", [](TSpectrumFile& f) { LoadShared(f, "tzx/synth_gdb.tzx"); }},
    {"ConvertedTape", [](TSpectrumFile& f) { LoadShared(f, "tzx/peer_tapeconv_with_screen.tzx"); }},
};

class TapePlaybackSamples : public testing::TestWithParam<std::tuple<TTapeCase, std::int64_t>> {};

TEST_P(TapePlaybackSamples, EqualTheWrittenTapeAudioAfterItsLeadIn) {
    const auto& [tape, rate] = GetParam();
    TSpectrumFile file;
    tape.build(file);
    if (HasFatalFailure()) return;
    std::vector<std::int16_t> written = WrittenSamples(file, rate);
    std::int64_t leadIn = WriterLeadInSamples(rate);
    ASSERT_GT(static_cast<std::int64_t>(written.size()), leadIn);
    for (std::int64_t i = 0; i < leadIn; ++i)
        ASSERT_EQ(written[static_cast<std::size_t>(i)], -kPlaybackAmplitude) << i;
    written.erase(written.begin(), written.begin() + leadIn);

    TTapePlayback playback(file, AllBlocks(file), rate);
    std::vector<std::int16_t> played = PlayedSamples(playback);
    ASSERT_EQ(played.size(), written.size());
    EXPECT_TRUE(played == written);
    EXPECT_TRUE(playback.AtEnd());
    EXPECT_EQ(playback.Position(), static_cast<std::int64_t>(played.size()));

    // Each block starts at the first sample at or after the time the blocks
    // before it take, and a position maps to the block sounding there.
    const std::vector<TPlaybackBlockStart>& starts = playback.Starts();
    ASSERT_FALSE(starts.empty());
    std::int64_t before = 0;
    int previous = -1;
    for (const TPlaybackBlockStart& start : starts) {
        std::int64_t expected = (before * rate + kTapeClockHz - 1) / kTapeClockHz;
        EXPECT_EQ(start.sample, expected) << "block " << start.block;
        EXPECT_EQ(playback.BlockAt(start.sample), start.block);
        EXPECT_EQ(playback.BlockAt(start.sample - 1), previous);
        before += GroupTStates(file, start.block);
        previous = start.block;
    }
    EXPECT_EQ(playback.BlockAt(static_cast<std::int64_t>(played.size()) + 1000), previous);
}

INSTANTIATE_TEST_SUITE_P(Tapes, TapePlaybackSamples,
                         testing::Combine(testing::ValuesIn(kTapes),
                                          testing::Values(std::int64_t{22050}, std::int64_t{44100},
                                                          std::int64_t{48000})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(TapePlayback, PlaysOnlyTheBlocksAskedForWithGroupsWhole) {
    TSpectrumFile file;
    AddStandardPair(file, 1000);
    file.AddItem(btText, false, {"between"});
    AddStandardPair(file, 1000);
    // Blocks out of order, repeated, out of range and a text without signal.
    TTapePlayback playback(file, {4, 1, 2, 1, 9, -3}, 44100);
    std::vector<std::int16_t> played = PlayedSamples(playback);
    std::vector<int> blocks;
    for (const TPlaybackBlockStart& start : playback.Starts())
        blocks.push_back(start.block);
    EXPECT_EQ(blocks, (std::vector<int>{1, 4}));
    std::int64_t expected = 0;
    for (int block : {1, 4})
        expected += GroupTStates(file, block);
    EXPECT_EQ(static_cast<std::int64_t>(played.size()),
              (expected * 44100 + kTapeClockHz - 1) / kTapeClockHz);

    // A copy of the same blocks plays the same, whatever then happens to the list.
    TSpectrumFile scratch;
    std::vector<int> origins = CopyPlaybackBlocks(file, {4, 1, 2, 1, 9, -3}, scratch);
    EXPECT_EQ(origins, (std::vector<int>{1, 2, 4}));
    file.DeleteBlock(4);
    TTapePlayback copied(scratch, AllBlocks(scratch), 44100);
    EXPECT_TRUE(PlayedSamples(copied) == played);
    std::vector<int> copiedBlocks;
    for (const TPlaybackBlockStart& start : copied.Starts())
        copiedBlocks.push_back(origins[static_cast<std::size_t>(start.block)]);
    EXPECT_EQ(copiedBlocks, blocks);
}

TEST(TapePlayback, ListsWithoutSignalPlayNothing) {
    TSpectrumFile texts;
    texts.AddItem(btText, false, {"only words"});
    texts.AddItem(btGroupStart, false, {"side A"});
    texts.AddItem(btGroupEnd, false, {});
    TSpectrumFile empty;
    for (const TSpectrumFile* file : {&texts, &empty}) {
        EXPECT_FALSE(HasPlayableSignal(*file));
        TTapePlayback playback(*file, AllBlocks(*file), 44100);
        std::vector<std::int16_t> piece(100, 7);
        EXPECT_EQ(playback.Read(piece), 0u);
        EXPECT_TRUE(playback.AtEnd());
        EXPECT_TRUE(playback.Starts().empty());
        EXPECT_EQ(playback.BlockAt(0), -1);
    }
    TSpectrumFile tape;
    AddStandardPair(tape, 1000);
    TTapePlayback nothingChosen(tape, {}, 44100);
    EXPECT_TRUE(nothingChosen.AtEnd());
    texts.AddItem(btPureTone, false, {10, 2168});
    EXPECT_TRUE(HasPlayableSignal(texts));
}

// Thousands of blocks without a signal (a snapshot's pages, a disk's files)
// are judged a type at a time, but a signal after them is still found, and a
// silent block of a type that can sound does not silence the others.
TEST(TapePlayback, ASignalAfterManySilentBlocksIsFound) {
    TSpectrumFile file;
    for (int i = 0; i < 500; ++i)
        file.AddDataBlock(btRamPage0, false, TByteBuffer(16, 1), -1);
    file.AddItem(btText, false, {"x"});
    EXPECT_FALSE(HasPlayableSignal(file));
    file.AddItem(btPureTone, false, {0, 2168}); // a tone of no pulses
    EXPECT_FALSE(HasPlayableSignal(file));
    file.AddDataBlock(btRamPage0, false, TByteBuffer(16, 1), -1);
    file.AddItem(btPureTone, false, {10, 2168});
    EXPECT_TRUE(HasPlayableSignal(file));
}

// A META BLOCK (a TZX group as loaded) plays the blocks it holds; one holding
// nothing to play does not silence the next, which holds a tone.
TEST(TapePlayback, MetaBlocksPlayTheBlocksTheyHold) {
    TSpectrumFile file;
    file.AddItem(btGroupStart, false, {"silent"});
    file.AddItem(btJumpToBlock, false, {3});
    file.AddItem(btGroupEnd, false, {});
    file.AddItem(btGroupStart, false, {"tone"});
    file.AddItem(btPureTone, false, {10, 2168});
    file.AddItem(btGroupEnd, false, {});
    TTapePlayback asGroups(file, AllBlocks(file), 44100);
    auto expected = PlayedSamples(asGroups);
    ASSERT_FALSE(expected.empty());

    TBlockSelection selection;
    ASSERT_TRUE(ImplodeGroupRange(file, selection, file.Count() - 1));
    ASSERT_TRUE(ImplodeGroupRange(file, selection, 0));
    ASSERT_EQ(file.Count(), 2);
    EXPECT_TRUE(HasPlayableSignal(file));
    TTapePlayback asMetaBlocks(file, AllBlocks(file), 44100);
    EXPECT_TRUE(PlayedSamples(asMetaBlocks) == expected);
}

TEST(TapePlayback, ABlockThatPlaysForYearsStartsAtOnceAndGoesOn) {
    // Two thousand million pulses of ten minutes each: made as they are read,
    // never all at once.
    TSpectrumFile file;
    file.AddItem(btPulseTextSequence, false, {"2147483647*2147483647"});
    AddStandardPair(file, 1000);
    TTapePlayback playback(file, AllBlocks(file), 44100);
    std::vector<std::int16_t> piece(100000);
    for (int read = 0; read < 3; ++read) {
        ASSERT_EQ(playback.Read(piece), piece.size());
        EXPECT_TRUE(std::all_of(piece.begin(), piece.end(),
                                [](std::int16_t value) { return value == -kPlaybackAmplitude; }));
    }
    EXPECT_FALSE(playback.AtEnd());
    ASSERT_EQ(playback.Starts().size(), 1u);
    EXPECT_EQ(playback.BlockAt(playback.Position()), 0);
}

TEST(TapePlayback, SelectionOfSeveralBlocksElseFromTheCurrentToTheEnd) {
    struct TCase {
        int current;
        std::vector<int> selected;
        std::vector<int> expected;
    };
    const TCase cases[] = {
        {2, {2}, {2, 3, 4}}, {0, {}, {0, 1, 2, 3, 4}}, {-1, {}, {0, 1, 2, 3, 4}},
        {1, {3, 1}, {3, 1}}, {1, {1, 7, 4}, {1, 4}},   {5, {}, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlaybackBlocks(5, c.current, c.selected), c.expected) << c.current;
}

} // namespace
