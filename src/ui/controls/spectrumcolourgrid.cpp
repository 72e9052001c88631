// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrumcolourgrid.h"

#include "editors/paletteeditor.h"
#include "formats/picture/rgbaimage.h"
#include "formats/picture/ulapalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr int kColumns = 9; // the letter column and eight colours
constexpr int kRows = 2;
constexpr int kSwatchInset = 2; // the swatch is the button less 4 pixels each way
// The shape the grid was designed with: 9 square-ish buttons by 2.
constexpr int kDesignWidth = 270;
constexpr int kDesignHeight = 60;
constexpr int kMinimumWidth = 180;

// True for 0 to kColoursPerRow - 1 only; the setters turn any other value into -1, which leaves no
// button of that row down.
bool ValidColour(int colour) {
    return colour >= 0 && colour < kColoursPerRow;
}

} // namespace

TSpectrumColourGrid::TSpectrumColourGrid(QWidget* parent) : QWidget(parent) {
    // The grid grows in width, and height-for-width keeps the 270 by 60 shape in any layout that
    // asks for it.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The widget leaves pixels unpainted (flat buttons that are up, gaps around the letters), so
    // Qt must clear the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TSpectrumColourGrid::SetClut(int clut) {
    // An out-of-range CLUT is ignored, and setting the current CLUT again skips the repaint.
    if (clut < 0 || clut >= kUlaPlusClutCount || clut == clut_) return;
    clut_ = clut;
    update();
}

void TSpectrumColourGrid::SetInkColour(int colour) {
    inkColour_ = ValidColour(colour) ? colour : -1;
    update();
}

void TSpectrumColourGrid::SetPaperColour(int colour) {
    paperColour_ = ValidColour(colour) ? colour : -1;
    update();
}

void TSpectrumColourGrid::SetFlat(bool on) {
    flat_ = on;
    update();
}

int TSpectrumColourGrid::heightForWidth(int width) const {
    // The height keeps the design ratio with integer division, which rounds down: a width of 180
    // gives 180 * 60 / 270 = 40.
    return width * kDesignHeight / kDesignWidth;
}

QSize TSpectrumColourGrid::sizeHint() const {
    return {kDesignWidth, kDesignHeight};
}

QSize TSpectrumColourGrid::minimumSizeHint() const {
    return {kMinimumWidth, heightForWidth(kMinimumWidth)};
}

QRect TSpectrumColourGrid::ButtonRect(int colour, bool paper) const {
    // Column 0 holds the row letters, so colour 0 sits in column 1.
    const int column = colour + 1;
    // Each edge is computed from the full width rather than by adding a fixed step, so rounding
    // never leaves a gap or overlap: a width of 270 gives colour 0 the span 30 to 60.
    const int left = width() * column / kColumns;
    const int right = width() * (column + 1) / kColumns;
    // Row 0 is ink and row 1 is paper, matching the "I" and "P" letters.
    const int row = paper ? 1 : 0;
    const int top = height() * row / kRows;
    const int bottom = height() * (row + 1) / kRows;
    return {left, top, right - left, bottom - top};
}

void TSpectrumColourGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The row letters, half the client height, centred in their column.
    QFont letters(QStringLiteral("Arial"));
    // The letter size is half the height, but never below 1 pixel, even on a collapsed widget.
    letters.setPixelSize(std::max(1, height() / kRows));
    painter.setFont(letters);
    painter.setPen(palette().color(QPalette::WindowText));
    const int letterWidth = width() / kColumns;
    painter.drawText(QRect(0, 0, letterWidth, height() / kRows), Qt::AlignCenter,
                     QStringLiteral("I"));
    painter.drawText(QRect(0, height() / kRows, letterWidth, height() - height() / kRows),
                     Qt::AlignCenter, QStringLiteral("P"));

    const TULAColorPalette& shared = SharedPalette();
    const QColor disabledSwatch = palette().color(QPalette::Disabled, QPalette::Mid);
    for (bool paper : {false, true}) {
        for (int colour = 0; colour < kColoursPerRow; ++colour) {
            const QRect rect = ButtonRect(colour, paper);
            // A row colour of -1 matches no button, so that row is drawn all up.
            const bool down = colour == (paper ? paperColour_ : inkColour_);
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = rect;
            if (down)
                option.state |= QStyle::State_Sunken | QStyle::State_On;
            else
                option.state |= QStyle::State_Raised;
            if (flat_) option.features |= QStyleOptionButton::Flat;
            // In flat mode only the down button gets a bevel; the others show just their swatch.
            if (!flat_ || down)
                style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
            // The swatch is read from the shared palette on each paint, so Repaint is enough to
            // follow palette edits.
            const std::uint32_t rgb = shared.GetColor(PaletteEntryOf(clut_, colour, paper));
            const QColor swatch =
                isEnabled() ? QColor(static_cast<int>(RedOf(rgb)), static_cast<int>(GreenOf(rgb)),
                                     static_cast<int>(BlueOf(rgb)))
                            : disabledSwatch;
            QRect inner = rect.adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
            // The swatch moves one pixel right and down, so it follows the sunken bevel of a down
            // button.
            if (down) inner.translate(1, 1);
            painter.fillRect(inner, swatch);
            if (down) {
                // A down button is marked clearly whatever the swatch colour.
                painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
                painter.drawRect(inner.adjusted(1, 1, -1, -1));
            }
        }
    }
}

void TSpectrumColourGrid::ClickButton(int colour, bool paper) {
    if (!ValidColour(colour)) return;
    int& row = paper ? paperColour_ : inkColour_;
    // Clicking the button that is already down releases it only when AllowAllUp is on; otherwise
    // it stays down. In both cases the callback still fires.
    if (row == colour) {
        if (allowAllUp_) row = -1;
    } else {
        row = colour;
    }
    update();
    // The callback runs after the row state and repaint request, so it reads the new InkColour and
    // PaperColour.
    if (OnColourClick) OnColourClick(*this, colour, paper);
}

void TSpectrumColourGrid::mousePressEvent(QMouseEvent* event) {
    // Only left clicks on an enabled grid count. A point in the letter column or between rects
    // matches no button and does nothing.
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    const QPoint at = event->position().toPoint();
    for (bool paper : {false, true})
        for (int colour = 0; colour < kColoursPerRow; ++colour)
            if (ButtonRect(colour, paper).contains(at)) {
                ClickButton(colour, paper);
                return;
            }
}

void TSpectrumColourGrid::changeEvent(QEvent* event) {
    // Disabling or enabling the grid switches every swatch to or from the disabled colour, so it
    // needs a repaint.
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}
