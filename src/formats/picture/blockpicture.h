// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A block drawn as a picture: screens of every drawn kind and picture
// blocks whose files a registered decoder can read.

#include "model/spectrumfile.h"
#include "rgbaimage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// The largest decoded picture the program draws; a picture block claiming
// more is not decoded at all.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = 16 * 1024 * 1024;

// Decodes the bytes of a picture file with the given type word ("PNG",
// "GIF", "JPG", "BMP"); nullopt when it cannot. The core has no image codecs:
// the program registers the platform's at start-up.
using TPictureDecoder =
    std::function<std::optional<TRgbaImage>(std::span<const std::uint8_t>, std::string_view)>;
void SetPictureDecoder(TPictureDecoder decoder);
bool HasPictureDecoder();

// Whether a decoded picture is one the program draws: more than one pixel
// in each direction and within the size cap.
bool IsDrawablePictureSize(std::int64_t width, std::int64_t height);

// The screen a block is drawn as: its bytes after skip and expand (with a
// following ULAplus palette block appended where the type takes one) and
// whether they are read as MLT colours. nullopt for a block that is no
// screen of a kind the renderer draws.
struct TBlockScreen {
    TByteBuffer bytes;
    bool isMlt = false;
};
std::optional<TBlockScreen> BlockScreen(const TSpectrumFile& file, int index);

// Whether BlockPicture may draw a block of this type at all (whether it
// does depends on the length and content).
bool IsPictureBlockType(TBlockTypeId type);

// The picture of block index (its bytes after skip and expand) in its own
// size; nullopt when the block is nothing that can be drawn.
std::optional<TRgbaImage> BlockPicture(const TSpectrumFile& file, int index);

// Draws the block into target: with fullSize the target becomes the picture,
// otherwise the picture is fitted into the target's size. Returns false and
// leaves target unchanged when the block cannot be drawn.
bool RenderBlockPicture(TRgbaImage& target, const TSpectrumFile& file, int index, bool fullSize);
