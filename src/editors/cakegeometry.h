// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The geometry of the 3D pie chart: rim points from a table of whole-degree
// cosines and sines, the top ellipse, the front side band and each segment's
// wedge and side polygon. Kept apart from the window so the segment maths
// can be checked without drawing.

#include <cstdint>
#include <vector>

struct TCakePoint {
    int x = 0;
    int y = 0;
    bool operator==(const TCakePoint&) const = default;
};
using TCakePolygon = std::vector<TCakePoint>;

// The part of the control the cake occupies once the legend is laid out.
struct TCakeFrame {
    int width = 0;
    int height = 0;
    int legendHeight = 0;
    int heightPercent = 0;
};

class TCakeGeometry {
  public:
    static constexpr int kFullCircle = 360;
    static constexpr int kSideFrom = 90; // the front half of the rim, seen from above
    static constexpr int kSideTo = 270;

    explicit TCakeGeometry(const TCakeFrame& frame);

    double Depth() const { return depth_; }
    double RadiusX() const { return rx_; }
    double RadiusY() const { return ry_; }
    TCakePoint Centre() const;
    // Angle k in whole degrees clockwise from the top, taken modulo 360
    // (negative angles too).
    TCakePoint TopRim(std::int64_t k) const;
    TCakePoint BottomRim(std::int64_t k) const;

    TCakePolygon TopEllipse() const;
    TCakePolygon SideBand() const;
    // Empty when the angle is not positive. Angles are capped at one full
    // turn so a huge value cannot make a huge polygon.
    TCakePolygon Wedge(std::int64_t start, std::int64_t angle) const;
    // The visible part of a segment's side: start and end clamped to the
    // front half; empty when nothing of it is in front.
    TCakePolygon Side(std::int64_t start, std::int64_t angle) const;

  private:
    double depth_ = 0;
    double rx_ = 0;
    double ry_ = 0;
};
