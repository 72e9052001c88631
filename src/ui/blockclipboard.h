// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block clipboard on the desktop clipboard: blocks as a meta file under
// the program's own MIME type, so any running instance can paste them.

#include "model/spectrumfile.h"

#include <QObject>
#include <QString>

class TBlockClipboard : public QObject {
    Q_OBJECT
public:
    explicit TBlockClipboard(QObject* parent = nullptr);

    bool HasBlocks() const;
    // Puts the file's blocks on the clipboard; false with the meta file's message.
    bool Copy(const TSpectrumFile& file, QString* error = nullptr);
    // Appends the clipboard's blocks to file with their groups.
    bool Paste(TSpectrumFile& file, QString* error = nullptr);

signals:
    // Paste becomes possible or impossible.
    void availabilityChanged(bool hasBlocks);
};
