// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the block list sets apart blocks read from a recording that are not
// sound as read: a tinted row and a tooltip for repaired, voted and failing
// blocks; sound blocks and blocks from other files look as ever.

#include <QVariant>

class TSpectrumFile;

// The cell's value for the background and tooltip roles; an empty QVariant
// for other roles and for blocks with nothing to set apart.
QVariant SoundnessCell(const TSpectrumFile& file, int row, int role);
