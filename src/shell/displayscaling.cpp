// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/displayscaling.h"

#include <cmath>

namespace {

// Three display sizes indexed by TIconScaling, from which every function here derives its lengths;
// a scaling outside the table falls back to the small row.
constexpr TDisplaySizes kSizes[] = {
    {16, 13, 1.0, 20}, // small
    {24, 19, 1.5, 30}, // medium
    {32, 24, 2.0, 40}, // large
};
constexpr int kRescalableListSizes[] = {16, 24, 32, 48, 64};
// Room around the status bar's text.
constexpr int kStatusBarMargin = 8;

} // namespace

const TDisplaySizes& DisplaySizesOf(TIconScaling scaling) {
    int index = static_cast<int>(scaling);
    if (index < 0 || index > static_cast<int>(ics_large)) index = ics_small;
    return kSizes[index];
}

// The ratio of scale factors, rounded to nearest: 10 from small to large is 10 × 2.0 = 20, and 10
// from medium to small is 6.67, giving 7.
int ScaledLength(int length, TIconScaling from, TIconScaling to) {
    double ratio = DisplaySizesOf(to).scaleFactor / DisplaySizesOf(from).scaleFactor;
    return static_cast<int>(std::lround(length * ratio));
}

int RescaledImageListSize(int size, TIconScaling from, TIconScaling to) {
    bool rescalable = false;
    for (int listSize : kRescalableListSizes)
        rescalable = rescalable || listSize == size;
    if (!rescalable) return size;
    // Multiplying before dividing keeps integer precision: 16 from small to medium is 16 × 24 / 16
    // = 24.
    return size * DisplaySizesOf(to).iconSize / DisplaySizesOf(from).iconSize;
}

int StatusBarHeight(TIconScaling scaling) {
    return DisplaySizesOf(scaling).fontHeight + kStatusBarMargin;
}

int ScrollBarExtent(TIconScaling scaling) {
    return DisplaySizesOf(scaling).iconSize;
}

int SliderThickness(TIconScaling scaling) {
    return 2 * DisplaySizesOf(scaling).iconSize;
}

int SliderThumbLength(TIconScaling scaling) {
    return DisplaySizesOf(scaling).thumbLength;
}

// A screen of 1920 and a window of 800 give 560.
int CentredOrigin(int screenLength, int windowLength) {
    return windowLength > screenLength ? 0 : (screenLength - windowLength) / 2;
}
