// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings of one small tape for the tests of merging takes and of the
// signal under a block: the tape (two files, each a header and its data) as
// a 16-bit mono WAV, and copies of it with a dropout (a stretch of silence)
// in the middle of the data of one block, as a worn cassette has them.

#include "formats/audio/tapeaudioformat.h"
#include "formats/loadsave.h"
#include "model/blockorigin.h"
#include "model/blocktypes.h"
#include "model/tapeheader.h"
#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace recordedtakes {

inline constexpr std::int64_t kRate = 44100;
inline constexpr std::size_t kWavHeader = 44; // 16-bit mono PCM as we write it
inline constexpr std::int64_t kDropoutFrames = kRate / 50;

using sampletapes::PseudoRandomBytes;

inline TByteBuffer HeaderRecord(const std::string& name, std::size_t length) {
    TByteBuffer header = {3, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0x80, 0, 0};
    std::copy(name.begin(), name.end(), header.begin() + 1);
    header[11] = static_cast<std::uint8_t>(length);
    header[12] = static_cast<std::uint8_t>(length >> 8);
    return StandardTapeBlock(0x00, header);
}

// Two files: header "one" with 300 bytes, header "two" with 200 bytes.
inline std::vector<TByteBuffer> TapeRecords() {
    return {HeaderRecord("one", 300), StandardTapeBlock(0xFF, PseudoRandomBytes(300, 1)),
            HeaderRecord("two", 200), StandardTapeBlock(0xFF, PseudoRandomBytes(200, 2))};
}

inline void AddRecords(TSpectrumFile& file, const std::vector<TByteBuffer>& records) {
    for (const TByteBuffer& record : records)
        AddStandardTapeBlock(file, record, 1000);
}

inline TByteBuffer TapeWav() {
    TSpectrumFile tape;
    AddRecords(tape, TapeRecords());
    TByteBuffer wav;
    TTapeAudioSave saved = SaveTapeAudio(tape, wav, kRate, 16, false, nullptr);
    EXPECT_EQ(saved.code, TTapeAudioResult::Ok);
    return wav;
}

// The data stretches of the tape blocks of a recording, in order.
inline std::vector<TSampleSpan> DataSpans(const TByteBuffer& wav) {
    TSpectrumFile file;
    LoadFile(file, wav, "tape.wav", TLoadOptions{}, nullptr, false, nullptr);
    std::vector<TSampleSpan> spans;
    for (int row = 0; row < file.Count(); ++row)
        if (const TBlockOrigin* origin = file.GetBlockOrigin(row); origin && origin->data.Known())
            if (TapeBlockTypes().Contains(file.GetBlockType(row))) spans.push_back(origin->data);
    return spans;
}

// wav with the middle of the data of each tape block named silenced (at
// offset frames from the middle).
inline TByteBuffer WithDropouts(const TByteBuffer& wav, const std::vector<std::size_t>& blocks,
                                std::int64_t offset = 0) {
    TByteBuffer damaged = wav;
    std::vector<TSampleSpan> spans = DataSpans(wav);
    for (std::size_t block : blocks) {
        const TSampleSpan& span = spans.at(block);
        std::int64_t middle = (span.first + span.last) / 2 + offset;
        for (std::int64_t frame = middle; frame < middle + kDropoutFrames; ++frame) {
            std::size_t at = kWavHeader + static_cast<std::size_t>(frame) * 2;
            damaged.at(at) = 0;
            damaged.at(at + 1) = 0;
        }
    }
    return damaged;
}

} // namespace recordedtakes
