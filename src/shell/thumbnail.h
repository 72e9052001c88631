// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture a file manager shows for one of our files: the first screen
// of a tape or disk, the screen a snapshot displays, or a picture file's own
// picture; drawn as the program draws the block (without the border), then
// fitted into a square of the asked size.
//
// The load stops as soon as the picture's block is read, so a long tape
// whose loading screen comes first costs no more than its first blocks.

#include "formats/picture/rgbaimage.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <string>

// The sizes file managers ask for are 128, 256, 512 and 1024.
inline constexpr int kMinThumbnailSize = 16;
inline constexpr int kMaxThumbnailSize = 1024;
// What a thumbnail's load may build (unless the environment sets the load
// budget): a first screen needs a few blocks, not the machine's memory.
inline constexpr std::uint64_t kThumbnailLoadBudget = std::uint64_t{256} << 20;

struct TThumbnailSource {
    std::optional<TRgbaImage> picture; // nothing: the file has no picture
    std::string message;               // why there is none
    int blocksRead = 0;                // list rows when the load ended
    bool stoppedEarly = false;         // the load stopped once the picture was read
};

// Loads path as the Open action does (post-load steps included, without
// messages or questions), stopping once the picture's block and the block
// after it are read, and draws the picture.
TThumbnailSource LoadThumbnailPicture(const std::string& path);

// The picture of a loaded list: the screen in RAM page 7 when a 128K-type
// snapshot's port 7FFDh value selects it, otherwise the first block that can
// be drawn. Nothing when no block can.
std::optional<TRgbaImage> ListThumbnailPicture(const TSpectrumFile& file);

// picture scaled so that its longer side is size and the aspect is kept:
// block averages when it shrinks, whole pixels repeated when it grows.
TRgbaImage FitThumbnail(const TRgbaImage& picture, int size);
