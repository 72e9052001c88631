// SPDX-License-Identifier: GPL-3.0-or-later
// Audio recordings come from anywhere: reading any bytes through libsndfile
// and the tape signal decoder must be safe and bounded, and the same bytes
// taken as raw 8-bit samples must decode safely too, so that the decoder is
// reached even by inputs that no audio container accepts.

#include "formats/audio/edgefinder.h"
#include "formats/audio/pulsedecoder.h"
#include "formats/audio/tapeaudioformat.h"
#include "model/tapeheader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::int64_t kRawSampleRate = 22050;
constexpr float kByteCentre = 128.0f;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TSpectrumFile file;
    TTapeAudioLoad loaded = LoadTapeAudio(file, bytes, "", static_cast<std::int64_t>(size), nullptr);
    if (loaded.code != TTapeAudioResult::Ok && file.Count() != 0) std::abort();

    std::vector<float> samples(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        samples[i] = (static_cast<float>(bytes[i]) - kByteCentre) / kByteCentre;
    TEdgeFinder edges(kRawSampleRate);
    edges.Add(samples);
    edges.Finish();
    std::vector<TDecodedStretch> stretches =
        DecodeTapeSignal(edges.HalfWaves(), kRawSampleRate, edges.EdgeLevels());
    for (const TDecodedStretch& stretch : stretches) {
        if (stretch.isData ? stretch.bytes.empty() : stretch.halfWaves.empty()) std::abort();
        // A repair never leaves a block whose checksum still fails.
        if (stretch.origin.status == TBlockSoundness::Repaired && XorOf(stretch.bytes) != 0)
            std::abort();
    }
    return 0;
}
