// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scaling/scalingstyle.h"

#include "shell/displayscaling.h"

#include <cmath>

TScalingStyle::TScalingStyle(TIconScaling scaling) : scaling_(scaling) {}

// Answers only the metrics listed here, from the current display size's table. Any widget laid out
// under this style picks them up. Every other metric, and all drawing, stays with the proxied
// platform style.
int TScalingStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const TDisplaySizes& sizes = DisplaySizesOf(scaling_);
    switch (metric) {
    case PM_ToolBarIconSize:
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_TabBarIconSize:
    case PM_ListViewIconSize:
        return sizes.iconSize;
    case PM_ScrollBarExtent:
        return ScrollBarExtent(scaling_);
    case PM_SliderThickness:
        return SliderThickness(scaling_);
    case PM_SliderLength:
        return SliderThumbLength(scaling_);
    // Check boxes and radio buttons scale the platform's own indicator size instead of taking a
    // fixed one. A 13-pixel indicator at factor 1.5 gives lround(19.5) = 20, because lround rounds
    // halves away from zero.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // The platform's check marks are drawn for the small size.
        return static_cast<int>(std::lround(QProxyStyle::pixelMetric(metric, option, widget) * sizes.scaleFactor));
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
