// SPDX-License-Identifier: GPL-3.0-or-later
// Several takes of one tape made into one list: blocks lined up across takes
// that miss or add blocks, each kept from a take where its checksum holds,
// voted and marked where none holds; and the same from real recordings with
// a dropout in a different block of each, which also keep a handle to their
// recording that reads back the samples written.

#include "shell/takemerge.h"

#include "formats/audio/tapeaudioformat.h"
#include "formats/tape/tapformat.h"
#include "model/blockorigin.h"
#include "model/blocktypes.h"
#include "model/recordingsource.h"
#include "model/tapeheader.h"
#include "shell/blocksignal.h"
#include "shell/openfile.h"
#include "shell/options.h"
#include "support/recordedtakes.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace recordedtakes;

TByteBuffer Damaged(TByteBuffer record, std::vector<std::size_t> at) {
    // Changes of different bits, so that two of them never cancel in the checksum.
    std::uint8_t change = 1;
    for (std::size_t i : at) {
        record[i] ^= change;
        change = static_cast<std::uint8_t>(change << 1);
    }
    return record;
}

TByteBuffer TapOf(const TSpectrumFile& file) {
    TByteBuffer out;
    SaveTAP(file, out, nullptr);
    return out;
}

TByteBuffer TapOf(const std::vector<TByteBuffer>& records) {
    TSpectrumFile file;
    AddRecords(file, records);
    return TapOf(file);
}

struct TMerged {
    TTakeMerge merge;
    TSpectrumFile list;
};

void Merge(const std::vector<const TSpectrumFile*>& takes, TMerged& merged) {
    std::vector<std::vector<TTakeRecord>> records;
    for (const TSpectrumFile* take : takes)
        records.push_back(TakeRecords(*take));
    merged.merge = MergeTakes(records);
    AddMergedBlocks(merged.list, merged.merge, takes);
}

TEST(TakeMerge, TwoTakesDamagedInDifferentBlocksMergeIntoTheSoundTape) {
    std::vector<TByteBuffer> tape = TapeRecords();
    TSpectrumFile first, second;
    AddRecords(first, {tape[0], Damaged(tape[1], {40}), tape[2], tape[3]});
    AddRecords(second, {tape[0], tape[1], tape[2], Damaged(tape[3], {7, 150})});
    TMerged merged;
    Merge({&first, &second}, merged);
    ASSERT_EQ(merged.merge.blocks.size(), 4u);
    EXPECT_TRUE(merged.merge.AllSound());
    EXPECT_EQ(merged.merge.blocks[1].take, 1);
    EXPECT_EQ(merged.merge.blocks[3].take, 0);
    EXPECT_EQ(MergedSourceText(merged.merge.blocks[1]), "take 2");
    EXPECT_EQ(TapOf(merged.list), TapOf(tape));
    for (int row = 0; row < merged.list.Count(); ++row) {
        EXPECT_EQ(BlockSoundness(merged.list, row), TBlockSoundness::Sound) << row;
        ASSERT_NE(merged.list.GetBlockOrigin(row), nullptr);
        EXPECT_EQ(merged.list.GetBlockOrigin(row)->take,
                  merged.merge.blocks[static_cast<std::size_t>(row)].take);
    }
}

TEST(TakeMerge, ABlockBadInEveryTakeIsVotedAndMarkedNeverSound) {
    std::vector<TByteBuffer> tape = TapeRecords();
    // Three takes, each wrong somewhere else in block 2: every byte has a majority.
    TSpectrumFile a, b, c;
    AddRecords(a, {tape[0], Damaged(tape[1], {10}), tape[2], tape[3]});
    AddRecords(b, {tape[0], Damaged(tape[1], {20, 21}), tape[2], tape[3]});
    AddRecords(c, {tape[0], Damaged(tape[1], {290}), tape[2], tape[3]});
    TMerged majority;
    Merge({&a, &b, &c}, majority);
    ASSERT_EQ(majority.merge.blocks.size(), 4u);
    const TMergedBlock& voted = majority.merge.blocks[1];
    EXPECT_EQ(voted.status, TMergedStatus::Voted);
    EXPECT_EQ(voted.take, -1);
    EXPECT_EQ(voted.bytes, tape[1]);
    EXPECT_TRUE(voted.checksumHolds);
    EXPECT_EQ(voted.disputed, 4);
    EXPECT_EQ(voted.firstDisputed, 10);
    EXPECT_EQ(MergedSourceText(voted), "vote of takes 1, 2, 3");
    EXPECT_FALSE(majority.merge.AllSound());
    // Right bytes by vote, yet marked voted in the list, not sound.
    EXPECT_EQ(TapOf(majority.list), TapOf(tape));
    EXPECT_EQ(BlockSoundness(majority.list, 1), TBlockSoundness::Voted);
    EXPECT_EQ(majority.list.GetBlockOrigin(1)->firstFailingByte, 10);

    // Two takes that disagree: no majority, the checksum fails, still voted.
    TMerged tie;
    Merge({&a, &b}, tie);
    ASSERT_EQ(tie.merge.blocks.size(), 4u);
    EXPECT_EQ(tie.merge.blocks[1].status, TMergedStatus::Voted);
    EXPECT_FALSE(tie.merge.blocks[1].checksumHolds);
    EXPECT_EQ(BlockSoundness(tie.list, 1), TBlockSoundness::Voted);
    EXPECT_TRUE(BrokenChecksumTypes().Contains(tie.list.GetBlockType(1)));

    // Ties whose one choice makes the checksum hold are settled by it: the
    // right bytes, and still voted.
    TSpectrumFile d;
    TByteBuffer other = tape[1];
    other[200] ^= 0x40;
    AddRecords(d, {tape[0], other, tape[2], tape[3]});
    TMerged settled;
    Merge({&a, &d}, settled);
    ASSERT_EQ(settled.merge.blocks.size(), 4u);
    EXPECT_EQ(settled.merge.blocks[1].bytes, tape[1]);
    EXPECT_TRUE(settled.merge.blocks[1].checksumHolds);
    EXPECT_EQ(settled.merge.blocks[1].status, TMergedStatus::Voted);
    EXPECT_EQ(BlockSoundness(settled.list, 1), TBlockSoundness::Voted);
}

TEST(TakeMerge, TakesMissingOrAddingBlocksAreLinedUp) {
    std::vector<TByteBuffer> tape = TapeRecords();
    TByteBuffer stray = Damaged(StandardTapeBlock(0xFF, PseudoRandomBytes(30, 9)), {3});
    // The first take lost the second header to a dropout; the second read a
    // stray block of noise and has the first data damaged.
    TSpectrumFile first, second;
    AddRecords(first, {tape[0], tape[1], tape[3]});
    AddRecords(second, {tape[0], Damaged(tape[1], {100}), stray, tape[2], tape[3]});
    TMerged merged;
    Merge({&first, &second}, merged);
    ASSERT_EQ(merged.merge.blocks.size(), 5u);
    EXPECT_EQ(merged.merge.blocks[1].take, 0);
    EXPECT_EQ(merged.merge.blocks[1].bytes, tape[1]);
    EXPECT_EQ(merged.merge.blocks[2].bytes, stray);
    EXPECT_EQ(merged.merge.blocks[2].status, TMergedStatus::Voted);
    EXPECT_EQ(merged.merge.blocks[2].rows, (std::vector<int>{-1, 2}));
    EXPECT_EQ(merged.merge.blocks[3].take, 1);
    EXPECT_EQ(merged.merge.blocks[3].bytes, tape[2]);
    EXPECT_EQ(merged.merge.blocks[4].bytes, tape[3]);
    EXPECT_EQ(merged.merge.blocks[4].rows, (std::vector<int>{2, 4}));
}

TEST(TakeMerge, DifferentSoundBlocksAreNeverTakenForOne) {
    // Two sound headers that differ only in their name are two files.
    TSpectrumFile first, second;
    AddRecords(first, {HeaderRecord("one", 300)});
    AddRecords(second, {HeaderRecord("onf", 300)});
    TMerged merged;
    Merge({&first, &second}, merged);
    ASSERT_EQ(merged.merge.blocks.size(), 2u);
    EXPECT_TRUE(merged.merge.AllSound());
    EXPECT_EQ(MergedBlockName(merged.merge.blocks[0]), "header \"one\"");
}

TEST(TakeMerge, ATruncatedReadIsVotedToTheAnnouncedLength) {
    std::vector<TByteBuffer> tape = TapeRecords();
    TByteBuffer cut(tape[1].begin(), tape[1].begin() + 120);
    TByteBuffer wrong = Damaged(tape[1], {200});
    TSpectrumFile first, second;
    AddRecords(first, {tape[0], cut});
    AddRecords(second, {tape[0], wrong});
    TMerged merged;
    Merge({&first, &second}, merged);
    ASSERT_EQ(merged.merge.blocks.size(), 2u);
    EXPECT_EQ(merged.merge.blocks[1].bytes.size(), tape[1].size());
    EXPECT_EQ(merged.merge.blocks[1].status, TMergedStatus::Voted);
}

// Recordings written from the tape, each with a dropout in the middle of a
// different data block.
class TakeMergeRecordings : public testing::Test {
  protected:
    void SetUp() override {
        TSpectrumFile tape;
        AddRecords(tape, TapeRecords());
        tap_ = TapOf(tape);
        wav_ = TapeWav();
        spans_ = DataSpans(wav_);
    }

    std::string Load(const TByteBuffer& bytes, const std::string& name, TSpectrumFile& file) {
        std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        TOpenResult opened = OpenFileIntoList(file, path, TOptions{}, false);
        EXPECT_NE(opened.type, ftNone) << opened.message;
        return path;
    }

    TScratchFolder folder_;
    TByteBuffer wav_;
    TByteBuffer tap_;
    std::vector<TSampleSpan> spans_;
};

TEST_F(TakeMergeRecordings, DropoutsInDifferentBlocksMergeIntoTheSoundTape) {
    ASSERT_EQ(spans_.size(), 4u)
        << "the clean recording reads as the four blocks with their samples";
    TSpectrumFile first, second;
    Load(WithDropouts(wav_, {1}), "take1.wav", first);
    Load(WithDropouts(wav_, {3}), "take2.wav", second);
    EXPECT_NE(TapOf(first), tap_);
    EXPECT_NE(TapOf(second), tap_);
    TMerged merged;
    Merge({&first, &second}, merged);
    EXPECT_TRUE(merged.merge.AllSound());
    EXPECT_EQ(TapOf(merged.list), tap_);
    // Each block keeps the signal of the take it came from.
    int fromSecond = 0;
    for (int row = 0; row < merged.list.Count(); ++row) {
        const TBlockOrigin* origin = merged.list.GetBlockOrigin(row);
        if (!origin || !TapeBlockTypes().Contains(merged.list.GetBlockType(row))) continue;
        ASSERT_TRUE(origin->take.has_value());
        if (*origin->take != 1) continue;
        ++fromSecond;
        ASSERT_NE(origin->recording, nullptr);
        EXPECT_EQ(origin->recording->Path(), (folder_ / "take2.wav").string());
    }
    EXPECT_EQ(fromSecond, 1);
}

int FirstWithSignal(const TSpectrumFile& file) {
    for (int row = 0; row < file.Count(); ++row)
        if (HasBlockSignal(file.GetBlockOrigin(row))) return row;
    return -1;
}

TEST_F(TakeMergeRecordings, BlocksKeepAHandleThatReadsTheirSamples) {
    TSpectrumFile file;
    Load(wav_, "again.wav", file);
    std::shared_ptr<const TRecordingSource> recording;
    TSampleSpan data;
    for (int row = 0; row < file.Count() && !recording; ++row)
        if (const TBlockOrigin* origin = file.GetBlockOrigin(row); origin && origin->data.Known()) {
            recording = origin->recording;
            data = origin->data;
        }
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->SampleRate(), kRate);
    EXPECT_EQ(recording->Frames(), static_cast<std::int64_t>((wav_.size() - kWavHeader) / 2));
    std::vector<float> samples(500);
    ASSERT_EQ(recording->Read(data.first, samples), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::size_t at = kWavHeader + (static_cast<std::size_t>(data.first) + i) * 2;
        auto written = static_cast<std::int16_t>(wav_[at] | (wav_[at + 1] << 8));
        ASSERT_FLOAT_EQ(samples[i], static_cast<float>(written) / 32768.0f) << i;
    }
    // The preview's columns: each the lowest and highest of its samples, the
    // square wave's two levels in a column holding several pulses.
    TSignalWindow window = BlockSignalWindow(*file.GetBlockOrigin(FirstWithSignal(file)));
    EXPECT_LE(window.first, data.first);
    std::vector<TSignalColumn> columns = SignalEnvelope(*recording, {data.first, data.last}, 20);
    ASSERT_EQ(columns.size(), 20u);
    for (const TSignalColumn& column : columns) {
        ASSERT_TRUE(column.heard);
        EXPECT_NEAR(column.high, 24000.0f / 32768.0f, 1e-3);
        EXPECT_NEAR(column.low, -24000.0f / 32768.0f, 1e-3);
    }
    // Past the end nothing; a file changed since gives nothing rather than other samples.
    EXPECT_EQ(recording->Read(recording->Frames(), samples), 0u);
    std::ofstream((folder_ / "again.wav").string(), std::ios::binary | std::ios::app) << "more";
    EXPECT_EQ(recording->Read(data.first, samples), 0u);
}

} // namespace
