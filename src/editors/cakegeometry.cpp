// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/cakegeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kPercent = 100;

struct TUnitPoint {
    double cosine = 0;
    double sine = 0;
};

// cos and sin of (i - 90) degrees, so index 0 is the top of the circle.
const std::array<TUnitPoint, TCakeGeometry::kFullCircle + 1>& AngleTable() {
    // The table is built on the first call and has 361 entries. TableIndex never returns 360, so
    // the last entry only repeats entry 0.
    static const auto table = [] {
        std::array<TUnitPoint, TCakeGeometry::kFullCircle + 1> values{};
        for (int i = 0; i <= TCakeGeometry::kFullCircle; ++i) {
            // Moving 90 degrees back puts angle 0 at the top (y = ry - ry = 0). Because screen y
            // grows downward, angle 90 lands on the right, so angles run clockwise.
            double radians = (i - 90) * std::numbers::pi / 180.0;
            values[static_cast<std::size_t>(i)] = {std::cos(radians), std::sin(radians)};
        }
        return values;
    }();
    return table;
}

std::size_t TableIndex(std::int64_t k) {
    // The % operator keeps the sign of k, so -30 first gives -30 and is moved up to 330.
    std::int64_t index = k % TCakeGeometry::kFullCircle;
    if (index < 0) index += TCakeGeometry::kFullCircle;
    return static_cast<std::size_t>(index);
}

int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

TCakeGeometry::TCakeGeometry(const TCakeFrame& frame) {
    // Example: height 200, legend 40 and 25% give available 160 and depth 40. Then ry = (200 - 40
    // - 40) / 2 - 1 = 59, and a width of 300 gives rx = 149, so the centre is (149, 59).
    double available = frame.height - frame.legendHeight;
    depth_ = available * frame.heightPercent / kPercent;
    rx_ = frame.width / 2.0 - 1;
    ry_ = (frame.height - depth_ - frame.legendHeight) / 2.0 - 1;
}

TCakePoint TCakeGeometry::Centre() const {
    return {Rounded(rx_), Rounded(ry_)};
}

TCakePoint TCakeGeometry::TopRim(std::int64_t k) const {
    const TUnitPoint& unit = AngleTable()[TableIndex(k)];
    return {Rounded(rx_ + rx_ * unit.cosine), Rounded(ry_ + ry_ * unit.sine)};
}

TCakePoint TCakeGeometry::BottomRim(std::int64_t k) const {
    const TUnitPoint& unit = AngleTable()[TableIndex(k)];
    return {Rounded(rx_ + rx_ * unit.cosine), Rounded(ry_ + ry_ * unit.sine + depth_)};
}

TCakePolygon TCakeGeometry::TopEllipse() const {
    TCakePolygon points;
    for (int k = 0; k < kFullCircle; ++k)
        points.push_back(TopRim(k));
    return points;
}

TCakePolygon TCakeGeometry::SideBand() const {
    return Side(kSideFrom, kSideTo - kSideFrom);
}

TCakePolygon TCakeGeometry::Wedge(std::int64_t start, std::int64_t angle) const {
    TCakePolygon points;
    if (angle <= 0) return points;
    // Both ends are included, so a wedge has angle + 1 rim points and is closed by the centre.
    angle = std::min<std::int64_t>(angle, kFullCircle);
    for (std::int64_t k = start; k <= start + angle; ++k)
        points.push_back(TopRim(k));
    points.push_back(Centre());
    return points;
}

TCakePolygon TCakeGeometry::Side(std::int64_t start, std::int64_t angle) const {
    TCakePolygon points;
    // Example: start 200 and angle 100 give a = 200 and b = 270, so points run from 200 to 270 on
    // the top rim and back on the bottom rim. Start 300 gives a = b = 270, which is empty.
    std::int64_t a = std::clamp<std::int64_t>(start, kSideFrom, kSideTo);
    // Saturating so that a huge angle cannot overflow the end.
    std::int64_t end = angle > 0 && start > INT64_MAX - angle ? INT64_MAX : start + angle;
    std::int64_t b = std::clamp<std::int64_t>(end, kSideFrom, kSideTo);
    if (b <= a) return points;
    for (std::int64_t k = a; k <= b; ++k)
        points.push_back(TopRim(k));
    for (std::int64_t k = b; k >= a; --k)
        points.push_back(BottomRim(k));
    return points;
}
