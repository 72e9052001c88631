// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three display sizes every window is scaled to at start-up, and the
// sizes that follow from them. Windows are laid out for the small size.

#include "shell/options.h"

struct TDisplaySizes {
    int iconSize;       // pixels of toolbar, list and button icons
    int fontHeight;     // character height in pixels
    double scaleFactor; // against the small size
    int thumbLength;    // slider thumb length
};

const TDisplaySizes& DisplaySizesOf(TIconScaling scaling);

// A length laid out for size from, at size to (rounded).
int ScaledLength(int length, TIconScaling from, TIconScaling to);

// The size of a square image list of size pixels when the display changes
// from one size to another: only lists of 16, 24, 32, 48 or 64 pixels
// follow, in the ratio of the icon sizes; others keep their size.
int RescaledImageListSize(int size, TIconScaling from, TIconScaling to);

// Sizes of controls at a display size.
int StatusBarHeight(TIconScaling scaling);
int ScrollBarExtent(TIconScaling scaling);
int SliderThickness(TIconScaling scaling); // across a horizontal slider
int SliderThumbLength(TIconScaling scaling);

// Where a window of windowLength starts on a screen of screenLength: centred,
// or at the screen's edge when it does not fit.
int CentredOrigin(int screenLength, int windowLength);
