// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture the loader templates put in the middle third of their loading
// screen: concentric diamonds, drawn here rather than carried as a file.

#include "model/spectrumfile.h"

// One third of the display file: 8 character rows of 8 pixel lines.
inline constexpr int kScreenThirdSize = 2048;

// The third's 2048 bytes in display-file order.
TByteBuffer PictureThird();
