// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/diskproperties.h"

#include "formats/disk/commondiskimage.h"

#include <algorithm>
#include <limits>

namespace {

// The angles are whole degrees out of this full circle.
constexpr std::int64_t kFullCircle = 360;
constexpr char kValuePlaceholder[] = "%s";

std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

TCakeSegmentData Segment(const char* text, TByteColor face, TByteColor side, std::int64_t angle,
                         std::int64_t value) {
    return {text, face, side, angle, Decimal(value), true};
}

} // namespace

// The placeholder is searched case-insensitively, and only its first occurrence is replaced. Text
// with an empty value is left as it is. For example, "used entries (%s)" with the value "12"
// becomes "used entries (12)".
std::string SegmentLegendText(const TCakeSegmentData& segment) {
    std::string text = segment.text;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t at = lower.find(kValuePlaceholder);
    if (!segment.displayValue.empty() && at != std::string::npos)
        text.replace(at, 2, segment.displayValue);
    return text;
}

// The result is truncated to whole degrees: a part of 1 out of 3 gives 120. For very large parts,
// dividing first loses the fraction of part / whole.
std::int64_t SegmentAngle(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return 0;
    // part * 360 must not overflow: divide first when part is that large.
    constexpr std::int64_t kSafe = std::numeric_limits<std::int64_t>::max() / kFullCircle;
    if (part > kSafe || part < -kSafe) return part / whole * kFullCircle;
    return part * kFullCircle / whole;
}

TCakeSegmentList DirectorySegments(const Tcommondiskimage& image) {
    using namespace diskcolors;
    std::int64_t entries = image.DirectoryEntries();
    std::int64_t used = entries > 0 ? image.UsedSlotCount() : 0;
    if (entries <= 0) entries = 0;
    std::int64_t usedAngle = SegmentAngle(used, entries);
    // The free angle is the remainder of the circle, so used and free always add up to 360 despite
    // truncation. For example, 10 used out of 64 entries gives 56 and 304 degrees. The total
    // segment takes no angle.
    std::int64_t freeAngle = entries > 0 ? kFullCircle - usedAngle : 0;
    return {Segment("total entries (%s)", kBtnFace, kSilver, 0, entries),
            Segment("used entries (%s)", kBlue, kNavy, usedAngle, used),
            Segment("free entries (%s)", kAqua, kTeal, freeAngle, entries - used)};
}

TCakeSegmentList ImageSegments(const Tcommondiskimage& image) {
    using namespace diskcolors;
    // A capacity of zero or less leaves every value and angle at zero.
    std::int64_t total = image.Capacity();
    std::int64_t files = 0, directory = 0, reserved = 0;
    if (total > 0) {
        files = image.FilesSize(image.BlockSize());
        directory = image.DirectorySize();
        reserved = image.ReservedSize(rskOutsideDirectory);
    } else {
        total = 0;
    }
    // The reserved segment includes the directory bytes. The free value is what remains after
    // reserved, directory and file bytes, and its angle is likewise the rest of the circle.
    std::int64_t reservedAngle = SegmentAngle(reserved + directory, total);
    std::int64_t usedAngle = SegmentAngle(files, total);
    std::int64_t freeAngle = total > 0 ? kFullCircle - reservedAngle - usedAngle : 0;
    return {
        Segment("total image size (%s bytes)", kBtnFace, kSilver, 0, total),
        Segment("reserved+FAT size (%s bytes)", kRed, kMaroon, reservedAngle, reserved + directory),
        Segment("used image size (%s bytes)", kBlue, kNavy, usedAngle, files),
        Segment("free image size (%s bytes)", kAqua, kTeal, freeAngle,
                total - reserved - files - directory)};
}
