// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The views of the preview panel: a picture scaled to the panel, and a
// virtual hex and text dump whose lines are made only when shown.

#include "model/spectrumfile.h"

#include <QAbstractListModel>
#include <QImage>
#include <QWidget>

// A picture scaled to fit, in whole steps while it fits at least once, so
// that Spectrum pixels stay square and sharp.
class TPreviewPicture : public QWidget {
    Q_OBJECT
  public:
    explicit TPreviewPicture(QWidget* parent = nullptr);
    void SetImage(QImage image);
    const QImage& Image() const { return image_; }
    // Where the picture is drawn in the widget.
    QRect PictureRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

// One row per 16 bytes; the bytes are shared with the block, not copied.
class TDumpModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TDumpModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void SetBytes(TBlockBytes bytes);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    TBlockBytes bytes_;
};
