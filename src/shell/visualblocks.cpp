// SPDX-License-Identifier: GPL-3.0-or-later
#include "visualblocks.h"

#include "formats/picture/blockpicture.h"
#include "model/spectrummemory.h"

#include <algorithm>

#include <cmath>

namespace {

// A set counts as empty only when none of the kBlockTypeCount type numbers is in it, so every type
// is asked before the answer is true.
bool IsEmptyTypeSet(const TBlockTypeSet& types) {
    for (int type = 0; type < kBlockTypeCount; ++type)
        if (types.Contains(BlockTypeOfNumber(type))) return false;
    return true;
}

} // namespace

// An index outside the list gives false before any getter is asked. The screen size is checked
// both as the expanded and as the stored length, so a packed block that expands to a screen counts
// as visual.
bool IsVisualBlock(const TSpectrumFile& file, int index, const TBlockTypeSet& visualTypes) {
    if (index < 0 || index >= file.Count()) return false;
    return file.GetBlockExpand(index) == kScreenSize || file.GetBlockLength(index) == kScreenSize ||
           visualTypes.Contains(file.GetBlockType(index));
}

std::vector<int> VisualBlockIndices(const TSpectrumFile& file, const TBlockTypeSet& visualTypes) {
    std::vector<int> indices;
    for (int i = 0; i < file.Count(); ++i)
        if (IsVisualBlock(file, i, visualTypes)) indices.push_back(i);
    return indices;
}

// The type test runs first and BlockPicture must then actually draw the block, so a picture-type
// block whose data cannot be drawn is left out; each candidate is rendered once here.
std::vector<int> PictureBlockIndices(const TSpectrumFile& file) {
    std::vector<int> indices;
    for (int i = 0; i < file.Count(); ++i)
        if (IsPictureBlockType(file.GetBlockType(i)) && BlockPicture(file, i)) indices.push_back(i);
    return indices;
}

std::string VisualItemCaption(const TSpectrumFile& file, int index) {
    return file.GetBlockNumberText(index) + " " + file.GetBlockName(index);
}

// An index outside the list is refused even when typeSet is empty. Unlike IsVisualBlock, only the
// stored length is compared with the screen size, not the expanded one.
bool IsAcceptableBlock(const TSpectrumFile& file, int index, const TBlockTypeSet& typeSet) {
    if (index < 0 || index >= file.Count()) return false;
    return IsEmptyTypeSet(typeSet) || typeSet.Contains(file.GetBlockType(index)) ||
           file.GetBlockLength(index) == kScreenSize;
}

// Each size is rounded to the nearest pixel: at factor 1.5 the icon becomes 180 by 144 and the
// spacing 24 by 30.
TVisualViewSizes SelectDialogViewSizes(double factor) {
    auto scaled = [factor](int size) { return static_cast<int>(std::lround(size * factor)); };
    return {scaled(kVisualIconWidth), scaled(kVisualIconHeight), scaled(kSelectDialogSpacingWidth),
            scaled(kSelectDialogSpacingHeight)};
}

// Integer halving drops the odd pixel: a 64-wide picture in a 120-wide cell gets x = 28. A picture
// larger than its cell gets 0, so its top left stays visible.
TCellOffset CentredOffset(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight) {
    int x = (cellWidth - pictureWidth) / 2;
    int y = (cellHeight - pictureHeight) / 2;
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

// Any size of zero or below returns the picture's own size, negatives made 0. Room 600 by 400 for
// 256 by 192: fit is min(2.34, 2.08), floored to 2, giving 512 by 384; room 128 by 100 gives 0.5,
// so 128 by 96.
TShownSize FittedPictureSize(int roomWidth, int roomHeight, int pictureWidth, int pictureHeight) {
    if (roomWidth <= 0 || roomHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {std::max(pictureWidth, 0), std::max(pictureHeight, 0)};
    const double fit = std::min(static_cast<double>(roomWidth) / pictureWidth,
                                static_cast<double>(roomHeight) / pictureHeight);
    const double scale = fit >= 1.0 ? std::floor(fit) : fit;
    return {std::max(1, static_cast<int>(pictureWidth * scale)),
            std::max(1, static_cast<int>(pictureHeight * scale))};
}

// A maximum of 0 becomes a divisor of 1 so Percent never divides by zero; the stop flag is cleared
// so a stop from an earlier run does not carry over.
void TProgressState::Start(std::int64_t maximum, bool allowStop) {
    divisor_ = maximum == 0 ? 1 : maximum;
    allowStop_ = allowStop;
    stopped_ = false;
}

// Multiplying before dividing keeps integer precision: position 37 of 200 gives 3700 / 200 = 18.
// Positions past the maximum are not clamped.
int TProgressState::Percent(std::int64_t position) const {
    return static_cast<int>(position * 100 / divisor_);
}

std::string TProgressState::Caption(const std::string& title, std::int64_t position) const {
    return title + " (" + std::to_string(Percent(position)) + " %)";
}
