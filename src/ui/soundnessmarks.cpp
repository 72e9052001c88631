// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundnessmarks.h"

#include "model/blockorigin.h"
#include "model/spectrumfile.h"
#include "shell/blocksoundness.h"

#include <QBrush>
#include <QColor>
#include <QString>

namespace {

// Light tints that keep the list's text readable: amber for repaired, blue
// for voted, red for failing.
const QColor kRepairedTint(255, 226, 160);
const QColor kVotedTint(200, 220, 255);
const QColor kFailingTint(255, 190, 190);

} // namespace

QVariant SoundnessCell(const TSpectrumFile& file, int row, int role) {
    if (role != Qt::BackgroundRole && role != Qt::ToolTipRole) return {};
    // Only blocks read from a recording: lists of other files look as ever.
    if (!file.GetBlockOrigin(row)) return {};
    TBlockSoundness status = BlockSoundness(file, row);
    if (status == TBlockSoundness::Sound) return {};
    if (role == Qt::ToolTipRole) {
        std::string text = BlockSoundnessText(file, row);
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    switch (status) {
    case TBlockSoundness::Repaired:
        return QBrush(kRepairedTint);
    case TBlockSoundness::Voted:
        return QBrush(kVotedTint);
    default:
        return QBrush(kFailingTint);
    }
}
