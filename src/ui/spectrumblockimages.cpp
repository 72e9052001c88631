#include "spectrumblockimages.h"

#include "model/blocktypes.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A colour per family of block types, so that headers, data, snapshot items,
// tape control items and pictures are told apart at a glance.
QColor FamilyColour(int type) {
    auto in = [type](int first, int last) { return type >= first && type <= last; };
    if (type == btMetaBlock) return QColor(0xE0, 0xB0, 0x20);
    if (in(1, 8) || type == 75 || in(127, 141) || in(160, 167) || in(257, 274))
        return QColor(0x30, 0x60, 0xC0);
    if (in(9, 23) || type == 142 || type == 143) return QColor(0x30, 0x90, 0x40);
    if (in(24, 31) || in(67, 124) || in(172, 241) || type == 277 || type == 278 || type == 281)
        return QColor(0xD0, 0x70, 0x20);
    if (in(32, 52) || in(242, 255)) return QColor(0x80, 0x40, 0xA0);
    if (type == 64 || type == 65 || in(154, 156) || in(279, 288) || type == 293)
        return QColor(0xC0, 0x30, 0x30);
    if (in(53, 56) || type == 62 || type == 112 || type == 125 || type == 126 || in(144, 151))
        return QColor(0x70, 0x70, 0x70);
    return QColor(0x20, 0x90, 0x90);
}

} // namespace

TSpectrumBlockImages::TSpectrumBlockImages() : icons_(kBlockTypeCount) {}

int TSpectrumBlockImages::IconSize() const {
    switch (scaling_) {
    case ics_medium: return 24;
    case ics_large: return 32;
    default: return 16;
    }
}

void TSpectrumBlockImages::SetIconScaling(TIconScaling scaling) {
    if (scaling == scaling_) return;
    scaling_ = scaling;
    icons_ = QVector<QIcon>(kBlockTypeCount);
}

QIcon TSpectrumBlockImages::Icon(int blockType) const {
    if (!IsValidBlockType(blockType)) return {};
    QIcon& icon = icons_[blockType];
    if (icon.isNull()) {
        int size = IconSize();
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = FamilyColour(blockType);
        if (!BlockTypeHasFormat(blockType)) colour.setAlpha(60);
        painter.setBrush(colour);
        painter.setPen(colour.darker(140));
        double margin = size / 8.0;
        painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin),
                                size / 6.0, size / 6.0);
        icon = QIcon(pixmap);
    }
    return icon;
}
