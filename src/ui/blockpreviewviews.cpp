// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockpreviewviews.h"

#include "shell/blockpreview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TPreviewPicture::TPreviewPicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPreviewPicture::SetImage(QImage image) {
    image_ = std::move(image);
    update();
}

// The fit is the smaller of the width and height ratios, and from 1 upward it is rounded down to a
// whole factor. For example, a 256×192 image in a 600×400 widget gives fit = min(2.34, 2.08) =
// 2.08 and scale 2, so it is shown at 512×384 from (44, 4). Below 1 the fraction is kept, and each
// side is at least 1 pixel.
QRect TPreviewPicture::PictureRect() const {
    if (image_.isNull()) return {};
    QSize room = size();
    double fit = std::min(static_cast<double>(room.width()) / image_.width(),
                          static_cast<double>(room.height()) / image_.height());
    double scale = fit >= 1.0 ? std::floor(fit) : fit;
    QSize shown(std::max(1, static_cast<int>(image_.width() * scale)),
                std::max(1, static_cast<int>(image_.height() * scale)));
    return QRect(QPoint((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2),
                 shown);
}

void TPreviewPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole widget is filled first, so the margins around the centred picture, and a widget
    // with no image, show the window colour.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (image_.isNull()) return;
    QRect target = PictureRect();
    // Enlarged pictures keep hard pixel edges; reduced ones are smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < image_.width());
    painter.drawImage(target, image_);
}

void TDumpModel::SetBytes(TBlockBytes bytes) {
    // The model is reset rather than changed, because the row count follows the byte count and may
    // change.
    beginResetModel();
    bytes_ = std::move(bytes);
    endResetModel();
}

int TDumpModel::rowCount(const QModelIndex& parent) const {
    // DumpLineCount turns the byte count into the row count; a flat list has no children, so any
    // valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(DumpLineCount(bytes_.Size()));
}

QVariant TDumpModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Each line's text is built only when the view asks for that row, from the row number and the
    // shared bytes.
    return QString::fromLatin1(
        DumpLine(bytes_.Span(), static_cast<std::size_t>(index.row())).c_str());
}
