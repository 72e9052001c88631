// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's style at a display size: icons, scroll bars, sliders and
// check marks take the sizes of that display size; everything else is the
// platform style's.

#include "shell/options.h"

#include <QProxyStyle>

class TScalingStyle : public QProxyStyle {
    Q_OBJECT
  public:
    explicit TScalingStyle(TIconScaling scaling);
    TIconScaling IconScaling() const { return scaling_; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

  private:
    TIconScaling scaling_;
};
