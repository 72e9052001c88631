// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the disk properties dialog shows: the directory-slot pie and the
// image-bytes pie, as segments with their legend text, colours, angle and
// value.

#include "editors/byteeditormodel.h"

#include <cstdint>
#include <string>
#include <vector>

class Tcommondiskimage;

struct TCakeSegmentData {
    std::string text;
    TByteColor faceColor;
    TByteColor sideColor;
    std::int64_t angle = 0;
    std::string displayValue;
    bool showLegend = true;
};
using TCakeSegmentList = std::vector<TCakeSegmentData>;

// "total entries (%s)" with its value in place of "%s".
std::string SegmentLegendText(const TCakeSegmentData& segment);

// Segment angle of part out of whole, in whole degrees; 0 when whole is
// not positive. 64-bit and clamped, so large images cannot overflow.
std::int64_t SegmentAngle(std::int64_t part, std::int64_t whole);

TCakeSegmentList DirectorySegments(const Tcommondiskimage& image);
TCakeSegmentList ImageSegments(const Tcommondiskimage& image);

namespace diskcolors {
inline constexpr TByteColor kBtnFace{0xF0, 0xF0, 0xF0};
inline constexpr TByteColor kSilver{0xC0, 0xC0, 0xC0};
inline constexpr TByteColor kGray{0x80, 0x80, 0x80};
inline constexpr TByteColor kBlue{0x00, 0x00, 0xFF};
inline constexpr TByteColor kNavy{0x00, 0x00, 0x80};
inline constexpr TByteColor kAqua{0x00, 0xFF, 0xFF};
inline constexpr TByteColor kTeal{0x00, 0x80, 0x80};
inline constexpr TByteColor kRed{0xFF, 0x00, 0x00};
inline constexpr TByteColor kMaroon{0x80, 0x00, 0x00};
inline constexpr TByteColor kPurple{0x80, 0x00, 0x80};
inline constexpr TByteColor kYellow{0xFF, 0xFF, 0x00};
inline constexpr TByteColor kWhite{0xFF, 0xFF, 0xFF};
inline constexpr TByteColor kBlack{0x00, 0x00, 0x00};
} // namespace diskcolors
