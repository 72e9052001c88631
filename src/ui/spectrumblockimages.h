// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One icon per block type (294), drawn at the size of the display scaling.

#include "shell/options.h"

#include <QIcon>
#include <QVector>

class TSpectrumBlockImages {
  public:
    TSpectrumBlockImages();
    QIcon Icon(int blockType) const;
    TIconScaling IconScaling() const { return scaling_; }
    void SetIconScaling(TIconScaling scaling);
    int IconSize() const;

  private:
    TIconScaling scaling_ = ics_small;
    mutable QVector<QIcon> icons_;
};
