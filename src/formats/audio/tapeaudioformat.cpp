// SPDX-License-Identifier: GPL-3.0-or-later
// Tape audio files: the container through libsndfile (audiostream), the
// signal through the PZX writer's pulses (tapesignal) and the ROM loader
// decoder (edgefinder, pulsedecoder).

#include "tapeaudioformat.h"

#include "audiostream.h"
#include "edgefinder.h"
#include "formats/tape/pzxformat.h"
#include "model/blocktypes.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "pulsedecoder.h"
#include "tapesignal.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// A full-scale square wave clips on some players; this leaves headroom.
constexpr std::int16_t kSquareWaveAmplitude = 24000;
// In the CSW RLE stream, a byte from 1 to 255 is a pulse length in samples. A zero byte is
// followed by a 32-bit little-endian length.
constexpr std::uint8_t kLongRleEntry = 0;
constexpr std::uint32_t kLargestShortRle = 255;
// Silence before the first block, as on a real tape: audio2tape, for one,
// misses a block whose pilot starts with the recording.
constexpr std::int64_t kLeadInTStates = kTapeClockHz / 5;
// A WAV file's sizes are 32-bit: no more sample bytes than that.
constexpr std::int64_t kMostSampleBytes = 0x7FFFFFFF;
// The audio is built in memory: no tape plays longer than the longest
// cassette (two hours), while a few bytes of generalized data can ask for
// hundreds of hours.
constexpr std::int64_t kLongestTapeSeconds = 2 * 60 * 60;

// Compares bytes with the text as unsigned chars. Input too short for the text at offset gives
// false rather than reading past the end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    if (bytes.size() < offset + text.size()) return false;
    return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// A non-data stretch as CSW RLE bytes, together with the pulse count the block records.
struct TRecordedPulses {
    TByteBuffer rle;
    std::int64_t pulses = 0;
};

// Half-waves as a CSW RLE stream: each rounded to whole samples so that the
// rounding error does not add up.
TByteBuffer RleOf(const std::vector<double>& halfWaves, std::int64_t& pulses) {
    TByteBuffer rle;
    rle.reserve(halfWaves.size());
    double time = 0;
    std::int64_t written = 0;
    pulses = 0;
    for (double halfWave : halfWaves) {
        time += halfWave;
        // Rounds the running total rather than each half-wave, so errors never accumulate.
        // Example: three half-waves of 10.4 samples reach 10.4, 20.8 and 31.2, rounding to 10, 21
        // and 31, which gives lengths 10, 11 and 10.
        std::int64_t samples = std::llround(time) - written;
        // A half-wave that does not reach the next whole sample is merged into the following one
        // and is not counted as a pulse.
        if (samples <= 0) continue;
        written += samples;
        // Clamped to 32 bits. Example: 300 samples become 0, 0x2C, 0x01, 0, 0.
        auto length = static_cast<std::uint32_t>(std::min<std::int64_t>(samples, UINT32_MAX));
        if (length <= kLargestShortRle) {
            rle.push_back(static_cast<std::uint8_t>(length));
        } else {
            rle.push_back(kLongRleEntry);
            for (int shift = 0; shift < 32; shift += 8)
                rle.push_back(static_cast<std::uint8_t>(length >> shift));
        }
        ++pulses;
    }
    return rle;
}

} // namespace

namespace {

// Ok and Stopped have empty texts: a success or a stop by the user shows no message.
constexpr TCodeMessages<TTapeAudioResult> kTapeAudioMessages({
    {TTapeAudioResult::Ok, ""},
    {TTapeAudioResult::Stopped, ""},
    {TTapeAudioResult::NotAudio, "The file is not an audio recording that can be read."},
    {TTapeAudioResult::NoSignal, "No tape signal was found in the recording."},
    {TTapeAudioResult::WriteError, "The audio file could not be written."},
    {TTapeAudioResult::BadSampleRate,
     "Tape audio can be written at 22050, 44100, 48000 or 96000 Hz only."},
    {TTapeAudioResult::BadSampleSize,
     "Tape audio can be written with 8 or 16 bits per sample only."},
    {TTapeAudioResult::NothingToWrite, "None of the blocks can be saved in this file type!"},
    {TTapeAudioResult::BadPulses, "The pulses of the blocks could not be built."},
    {TTapeAudioResult::TooLong, "The tape plays too long for an audio file."},
});

} // namespace

std::string TapeAudioMessage(TTapeAudioResult code) {
    return std::string(kTapeAudioMessages[code]);
}

bool IsAudioSampleRate(std::int64_t rate) {
    return std::find(kAudioSampleRates.begin(), kAudioSampleRates.end(), rate) !=
           kAudioSampleRates.end();
}

// Example: {3} gives "The checksum of block 3 is wrong." and {3, 7} gives "The checksums of blocks
// 3, 7 are wrong." An empty list gives an empty string, which callers treat as no message.
std::string BadChecksumMessage(const std::vector<int>& blockNumbers) {
    if (blockNumbers.empty()) return {};
    std::string text = blockNumbers.size() == 1 ? "The checksum of block " : "The checksums of blocks ";
    for (std::size_t i = 0; i < blockNumbers.size(); ++i) {
        if (i > 0) text += ", ";
        text += DecimalText(blockNumbers[i]);
    }
    text += blockNumbers.size() == 1 ? " is wrong." : " are wrong.";
    return text;
}

std::string RepairedMessage(const std::vector<int>& blockNumbers) {
    if (blockNumbers.empty()) return {};
    std::string text = blockNumbers.size() == 1 ? "Block " : "Blocks ";
    for (std::size_t i = 0; i < blockNumbers.size(); ++i) {
        if (i > 0) text += ", ";
        text += DecimalText(blockNumbers[i]);
    }
    text += blockNumbers.size() == 1 ? " was" : " were";
    text += " repaired: the checksum holds only after changing bits the recording left in doubt.";
    return text;
}

// RIFF at offset 0 with WAVE at offset 8, past the 4-byte RIFF size, or the fLaC signature at the
// start.
bool LooksLikeTapeAudio(std::span<const std::uint8_t> bytes) {
    return (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) ||
           StartsWith(bytes, 0, "fLaC");
}

// Decodes the audio through the callback, finds edges, splits the signal into data and non-data
// stretches, and only then appends items to the file. NotAudio, Stopped and NoSignal all return
// before anything is added, so a failed load leaves the file as it was.
TTapeAudioLoad LoadTapeAudio(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                             std::string_view crcText, std::int64_t fileSize,
                             TProgress* progress) {
    TTapeAudioLoad result;
    std::optional<TEdgeFinder> edges;
    TAudioReadResult read = ReadAudioSamples(
        bytes,
        [&](std::span<const float> samples, std::int64_t rate) {
            // The edge finder is built at the first batch of samples, with the rate the decoder
            // reports. A recording with no samples leaves it empty, so no stretches are found and
            // the load ends in NoSignal.
            if (!edges) edges.emplace(rate);
            edges->Add(samples);
        },
        progress);
    if (!read.opened) {
        result.code = TTapeAudioResult::NotAudio;
        result.detail = read.error;
        return result;
    }
    if (read.stopped) {
        result.code = TTapeAudioResult::Stopped;
        return result;
    }
    result.sampleRate = read.sampleRate;
    result.frames = read.frames;
    result.truncated = read.truncated;
    std::vector<TDecodedStretch> stretches;
    if (edges) {
        edges->Finish();
        stretches = DecodeTapeSignal(edges->HalfWaves(), read.sampleRate, edges->EdgeLevels());
    }
    // Recordings become samples first: one shorter than a sample holds no
    // pulse, and a recording of nothing but those has no signal.
    std::vector<TRecordedPulses> recorded(stretches.size());
    bool anyBlock = false;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (!stretches[i].isData) {
            recorded[i].rle = RleOf(stretches[i].halfWaves, recorded[i].pulses);
            // The half-waves are no longer needed once encoded, and freeing them keeps a long
            // recording's memory down.
            stretches[i].halfWaves = {};
        }
        anyBlock = anyBlock || stretches[i].isData || recorded[i].pulses > 0;
    }
    if (!anyBlock) {
        result.code = TTapeAudioResult::NoSignal;
        return result;
    }
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftWav, crcText, true, fileSize);
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        TDecodedStretch& stretch = stretches[i];
        if (stretch.isData) {
            // A standard block's bytes, flag and checksum included, XOR to zero. Fewer than two
            // bytes count as a bad checksum.
            bool sound = stretch.bytes.size() >= 2 && XorOf(stretch.bytes) == 0;
            int number = AddStandardTapeBlock(file, stretch.bytes, stretch.pauseMs);
            // Count() - 1 is the block this stretch has just appended.
            file.SetBlockOrigin(file.Count() - 1, std::move(stretch.origin));
            // A stretch with non-standard timing also records its pilot, sync and bit lengths, the
            // pilot count and the used bits.
            if (!stretch.standard) {
                const TTapeTiming& t = stretch.timing;
                file.AddItem(btTurboDataAddition, true,
                             {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotCount, t.usedBits},
                             stretch.pauseMs);
            }
            if (!sound) result.badChecksumBlocks.push_back(number);
            // Soundness is checked after the timing item is added, on the last block in the file.
            if (BlockSoundness(file, file.Count() - 1) == TBlockSoundness::Repaired)
                result.repairedBlocks.push_back(number);
        } else if (recorded[i].pulses > 0) {
            file.AddDataBlock(btCswRecording, false, std::move(recorded[i].rle), stretch.pauseMs,
                              {read.sampleRate, recorded[i].pulses});
            file.SetBlockOrigin(file.Count() - 1, std::move(stretch.origin));
        }
    }
    return result;
}

// The rate and the sample size are checked before anything is built. The pulses come from the PZX
// writer and are then played as a square wave into out, which WriteTapeAudioFile clears on any
// result but Ok.
TTapeAudioSave SaveTapeAudio(const TSpectrumFile& file, TByteBuffer& out, std::int64_t sampleRate,
                             int bitsPerSample, bool flac, TProgress* progress) {
    TTapeAudioSave result;
    if (!IsAudioSampleRate(sampleRate)) {
        result.code = TTapeAudioResult::BadSampleRate;
        return result;
    }
    if (bitsPerSample != 8 && bitsPerSample != 16) {
        result.code = TTapeAudioResult::BadSampleSize;
        return result;
    }
    TByteBuffer pzx;
    TPzxSaveResult pulses = SavePZX(file, pzx, progress, false, nullptr);
    result.unconverted = pulses.unconverted;
    if (pulses.code != TPzxResult::Ok) {
        result.code = TTapeAudioResult::BadPulses;
        result.detail = PzxMessage(pulses.code);
        return result;
    }
    TAudioWriter writer(out, sampleRate, bitsPerSample,
                        flac ? TAudioContainer::Flac : TAudioContainer::Wav);
    TSquareWave wave(sampleRate, kSquareWaveAmplitude,
                     [&](std::span<const std::int16_t> samples) { writer.Write(samples); });
    // The limit is whichever is smaller: the 32-bit WAV size in samples, or two hours. Example: 16
    // bits at 44100 Hz gives min(1073741823, 317520000), so 317520000 samples.
    wave.SetMaxSamples(
        std::min(kMostSampleBytes / (bitsPerSample / 8), kLongestTapeSeconds * sampleRate));
    // The tape starts with a fifth of a second of tape clock at the low level.
    wave.Hold(kLeadInTStates, false);
    TPzxLevels levels(pzx);
    std::int64_t tStates = 0;
    bool high = false;
    // Whether any sample is at the high level: without one the recording is
    // silence (pauses only, or pulses shorter than a sample), which reads
    // back as no tape at all.
    bool heard = false;
    // Past the longest tape nothing more is written: stop there.
    while (!wave.Overflowed() && levels.Next(tStates, high)) {
        std::int64_t before = wave.SamplesWritten();
        wave.Hold(tStates, high);
        // Only a high level that produced at least one sample counts as heard.
        heard = heard || (high && wave.SamplesWritten() > before);
    }
    // Read before Flush, so a damaged PZX stream is reported as BadPulses ahead of an overflow or
    // silence.
    bool played = !levels.Failed();
    wave.Flush();
    if (!played) {
        result.code = TTapeAudioResult::BadPulses;
        return result;
    }
    if (wave.Overflowed()) {
        result.code = TTapeAudioResult::TooLong;
        return result;
    }
    if (!heard) {
        result.code = TTapeAudioResult::NothingToWrite;
        return result;
    }
    // The container is closed only when every earlier check has passed, and only then can a
    // WriteError be reported.
    if (!writer.Close()) {
        result.code = TTapeAudioResult::WriteError;
        result.detail = writer.Error();
    }
    return result;
}

TFormatResult ReadTapeAudioFile(TSpectrumFile& file, const TReadRequest& request) {
    TTapeAudioLoad loaded =
        LoadTapeAudio(file, request.bytes, request.crcText, request.fileSize, request.progress);
    TFormatResult result;
    result.code = loaded.code;
    result.ok = loaded.code == TTapeAudioResult::Ok;
    result.message = TapeAudioMessage(loaded.code);
    result.detail = loaded.detail;
    if (result.ok) {
        std::string bad = BadChecksumMessage(loaded.badChecksumBlocks);
        std::string repaired = RepairedMessage(loaded.repairedBlocks);
        // When both messages exist they are joined by CRLF. Otherwise the one that is present, or
        // nothing, becomes the message.
        result.message = bad.empty() || repaired.empty() ? bad + repaired : bad + "\r\n" + repaired;
    }
    return result;
}

TFormatResult WriteTapeAudioFile(const TSpectrumFile& file, TByteBuffer& out,
                                 const TWriteRequest& request) {
    // A request's zero or negative rate or bit count falls back to 44100 Hz and 16 bits. Any other
    // value is still checked by SaveTapeAudio.
    std::int64_t rate =
        request.audioSampleRate > 0 ? request.audioSampleRate : kDefaultAudioSampleRate;
    int bits = request.audioBitsPerSample > 0 ? request.audioBitsPerSample : kDefaultAudioBits;
    // Only the extension "flac" selects FLAC; any other name is written as WAV.
    bool flac = ExtensionOfName(request.fileName) == "flac";
    TTapeAudioSave saved = SaveTapeAudio(file, out, rate, bits, flac, request.progress);
    TFormatResult result;
    result.code = saved.code;
    result.ok = saved.code == TTapeAudioResult::Ok;
    result.message = TapeAudioMessage(saved.code);
    result.detail = saved.detail;
    result.notConvertible = saved.unconverted;
    // Leaves no partial audio in out when saving fails.
    if (!result.ok) out.clear();
    return result;
}
