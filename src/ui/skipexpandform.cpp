// SPDX-License-Identifier: GPL-3.0-or-later
#include "skipexpandform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The drawing's geometry: bars from x 10 to width - 20, the stored one from
// y 50 to 90, the placed one from height - 90 to height - 50.
constexpr int kBarLeft = 10;
constexpr int kBarRightMargin = 20;
constexpr int kTopBarTop = 50;
constexpr int kTopBarBottom = 90;
constexpr int kBottomBarTopMargin = 90;
constexpr int kBottomBarBottomMargin = 50;
// Tick n marks address n × 1024. Ticks 0, 16, 32 and so on are 8 pixels long; the rest are 4.
constexpr int kTickStep = 1024;
constexpr int kLongTickEvery = 16;
constexpr int kShortTick = 4;
constexpr int kLongTick = 8;
constexpr int kArrowHead = 5;
// A region narrower than this still gets two pixels, so a run of a single byte stays visible.
constexpr int kMinRegionWidth = 2;
// The minimum size keeps this height but allows half this width.
constexpr QSize kPreferredSize(560, 250);

const QColor kBarColour(0xa0, 0xa0, 0xa0);

// A bar's pixel box. X maps an address to a column between left and right through
// SkipExpandAddressX.
struct TBar {
    int top;
    int bottom;
    int left;
    int right;
    int X(long long address) const { return SkipExpandAddressX(address, left, right); }
};

void DrawTicks(QPainter& painter, const TBar& bar) {
    painter.setPen(Qt::black);
    // The loop runs one step past the last tick so the scale's end is marked too. That address is
    // passed to X as kHighestAddress, then pinned to right + 1, just past the bar's last column.
    for (int address = 0, n = 0; address <= kAddressSpace; address += kTickStep, ++n) {
        int x = bar.X(address == kAddressSpace ? kHighestAddress : address);
        if (address == kAddressSpace) x = bar.right + 1;
        int length = n % kLongTickEvery == 0 ? kLongTick : kShortTick;
        painter.drawLine(x, bar.top, x, bar.top + length);
    }
}

// A region runs from first up to end, exclusive. An end beyond kHighestAddress maps to right + 1.
// QRect's corners are inclusive, hence right - 1. With left 100 and X(end) 101, the width of 1 is
// raised to 2, giving columns 100 and 101.
QRect RegionRect(const TBar& bar, const TSkipExpandRegion& region) {
    int left = bar.X(region.first);
    int right = region.end > kHighestAddress ? bar.right + 1 : bar.X(region.end);
    if (right - left < kMinRegionWidth) right = left + kMinRegionWidth;
    return QRect(QPoint(left, bar.top), QPoint(right - 1, bar.bottom - 1));
}

// The count inside a region when it fits there; false when it does not.
bool DrawCountInside(QPainter& painter, const QRect& area, int count) {
    const QString text = QString::number(count);
    QRect box = painter.fontMetrics().boundingRect(text);
    // The count is shown only when the region leaves at least 4 pixels to spare beyond the text's
    // width.
    if (box.width() + 4 > area.width()) return false;
    box.moveCenter(area.center());
    painter.drawText(box, Qt::AlignCenter, text);
    return true;
}

// A label under its region; labels of narrow neighbours go a line lower
// rather than over each other.
void DrawLabel(QPainter& painter, const QRect& region, const QString& text,
               std::vector<QRect>& labels) {
    QFontMetrics metrics = painter.fontMetrics();
    // The box starts 3 pixels under the region, is 4 pixels wider than the text, and is centred on
    // the region.
    QRect box(0, region.bottom() + 3, metrics.horizontalAdvance(text) + 4, metrics.height());
    box.moveLeft(region.center().x() - box.width() / 2);
    // Labels near the ends of the scale stay inside the drawing.
    const int widest = painter.device()->width() - 2;
    box.moveLeft(std::max(2, std::min(box.left(), widest - box.width())));
    // Repeats until a whole pass finds no overlap, because moving below one label can land on
    // another. Each move puts the box strictly lower than before, since an overlapping label's
    // bottom is at or below the box's top, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& used : labels)
            if (used.intersects(box)) {
                box.moveTop(used.bottom() + 1);
                moved = true;
            }
    }
    // Remembered so later labels on the same bar avoid this one. paintEvent clears the list
    // between the two bars.
    labels.push_back(box);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

// Cut regions are silver with a red cross. Zeroes are yellow, and data is an outlined box. When
// the byte count does not fit inside, it goes into the label in brackets, for example "zeroes
// (3)".
void DrawRegion(QPainter& painter, const TBar& bar, const TSkipExpandRegion& region,
                const QString& dataLabel, std::vector<QRect>& labels) {
    const QRect rect = RegionRect(bar, region);
    QString label;
    bool countShown = false;
    switch (region.kind) {
    case TSkipExpandRegionKind::Cut:
        painter.fillRect(rect, TSkipExpandPaintBox::CutColour());
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.topRight());
        label = QStringLiteral("cut");
        countShown = true; // cut bytes are counted by the others
        break;
    case TSkipExpandRegionKind::Zeroes:
        painter.fillRect(rect, TSkipExpandPaintBox::ZeroesColour());
        painter.setPen(Qt::black);
        countShown = DrawCountInside(painter, rect, region.Count());
        label = QStringLiteral("zeroes");
        break;
    case TSkipExpandRegionKind::Data:
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        countShown = DrawCountInside(painter, rect, region.Count());
        label = dataLabel;
        break;
    }
    if (!countShown) label += QStringLiteral(" (%1)").arg(region.Count());
    DrawLabel(painter, rect, label, labels);
}

// The head is a filled triangle with sides kArrowHead pixels long, at ±0.4 radians from the shaft,
// with its point at to.
void DrawArrow(QPainter& painter, QPoint from, QPoint to) {
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to.x() - kArrowHead * std::cos(angle - 0.4),
                to.y() - kArrowHead * std::sin(angle - 0.4));
    head.lineTo(to.x() - kArrowHead * std::cos(angle + 0.4),
                to.y() - kArrowHead * std::sin(angle + 0.4));
    head.closeSubpath();
    painter.fillPath(head, Qt::black);
}

} // namespace

TSkipExpandPaintBox::TSkipExpandPaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Paintbox1"));
    setMinimumSize(kPreferredSize.width() / 2, kPreferredSize.height());
    setAutoFillBackground(false);
}

QSize TSkipExpandPaintBox::sizeHint() const {
    return kPreferredSize;
}

QColor TSkipExpandPaintBox::CutColour() {
    return QColor(0xc0, 0xc0, 0xc0); // silver
}

QColor TSkipExpandPaintBox::ZeroesColour() {
    return QColor(0xff, 0xff, 0x00);
}

// hasStart says whether a start address is set; only then is the start drawn above the scale.
// update() only schedules the repaint.
void TSkipExpandPaintBox::SetLayout(const TSkipExpandLayout& layout, bool hasStart) {
    layout_ = layout;
    hasStart_ = hasStart;
    update();
}

// Both bars are worked out from the widget's size on every paint, so resizing stretches the scale.
// The order is bar backgrounds and ticks first, then regions over them, then arrows, cut lines and
// the texts on top.
void TSkipExpandPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int right = width() - kBarRightMargin;
    const TBar top{kTopBarTop, kTopBarBottom, kBarLeft, right};
    const TBar bottom{height() - kBottomBarTopMargin, height() - kBottomBarBottomMargin, kBarLeft,
                      right};
    for (const TBar& bar : {top, bottom}) {
        painter.fillRect(QRect(QPoint(bar.left, bar.top), QPoint(bar.right, bar.bottom - 1)),
                         kBarColour);
        DrawTicks(painter, bar);
    }
    // The labels of each bar avoid only each other, never those of the other bar.
    std::vector<QRect> labels;
    for (const TSkipExpandRegion& region : StoredBarRegions(layout_))
        DrawRegion(painter, top, region, QStringLiteral("original block"), labels);
    labels.clear();
    for (const TSkipExpandRegion& region : PlacedBarRegions(layout_))
        DrawRegion(painter, bottom, region, QStringLiteral("effective block"), labels);

    // Two arrows lead the first and last kept byte from their stored place to their placed place,
    // which begins zeroesFront bytes later. With start 100, kept 50 and zeroesFront 10, they go
    // from 100 to 110 and from 149 to 159.
    if (layout_.kept > 0) {
        const int firstKept = layout_.start;
        const int lastKept = layout_.start + layout_.kept - 1;
        const int placedFirst = layout_.start + layout_.zeroesFront;
        DrawArrow(painter, QPoint(top.X(firstKept), top.bottom),
                  QPoint(bottom.X(placedFirst), bottom.top));
        DrawArrow(painter, QPoint(top.X(lastKept), top.bottom),
                  QPoint(bottom.X(placedFirst + layout_.kept - 1), bottom.top));
    }
    // The boundaries where bytes were cut off.
    painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
    // The dotted lines cross both bars at the stored addresses where the kept bytes begin and end.
    if (layout_.cutStart > 0)
        painter.drawLine(top.X(layout_.start), top.top, top.X(layout_.start), bottom.bottom);
    if (layout_.cutEnd > 0) {
        const int end = layout_.start + layout_.kept;
        painter.drawLine(top.X(end), top.top, top.X(end), bottom.bottom);
    }

    // The ends of the scale and the start address above the top bar.
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText with a point places the text's baseline there, 4 pixels above the top bar.
    const int textBottom = top.top - 4;
    painter.setPen(Qt::black);
    painter.drawText(top.left, textBottom, QStringLiteral("0"));
    const QString highest = QString::number(kHighestAddress);
    // The highest address is right-aligned so that it ends at the bar's last column.
    painter.drawText(top.right - metrics.horizontalAdvance(highest) + 1, textBottom, highest);
    // The start goes one text line above the scale's ends, centred on its address, with a red line
    // down to the bar. A start of 0 is skipped because "0" is already drawn at the left end.
    if (hasStart_ && layout_.start > 0) {
        const QString start = QString::number(layout_.start);
        const int x = top.X(layout_.start);
        const int textTop = textBottom - metrics.height() - 2;
        painter.drawText(x - metrics.horizontalAdvance(start) / 2, textTop, start);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(x, textTop + 2, x, top.top);
    }
}

Tskipexpandform::Tskipexpandform(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("skipexpandform"));
    setWindowTitle(QStringLiteral("Edit datablock address settings..."));
    // Keeps the dialog above other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        // Each edit accepts one character more than kSkipExpandFieldLength. editor_.EditField then
        // decides which text is kept.
        edit->setMaxLength(static_cast<int>(kSkipExpandFieldLength) + 1);
        return edit;
    };
    startAddressEdit_ = makeEdit("StartAddressEdit");
    skipEdit_ = makeEdit("SkipEdit");
    expandEdit_ = makeEdit("ExpandEdit");
    skipEdit_->setText(QStringLiteral("0"));
    paintbox1_ = new TSkipExpandPaintBox(this);

    okbutton_ = new QPushButton(QStringLiteral("OK"), this);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    okbutton_->setDefault(true);
    cancelbutton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbutton_->setObjectName(QStringLiteral("cancelbutton"));
    connect(okbutton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbutton_, &QPushButton::clicked, this, &QDialog::reject);

    connect(startAddressEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        FieldEdited(TSkipExpandField::Start, startAddressEdit_, text);
    });
    connect(skipEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { FieldEdited(TSkipExpandField::Skip, skipEdit_, text); });
    connect(expandEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        FieldEdited(TSkipExpandField::Expand, expandEdit_, text);
    });

    auto* fields = new QFormLayout;
    auto addRow = [&](const char* caption, QLineEdit* edit) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        fields->addRow(label, edit);
    };
    addRow("Start address:", startAddressEdit_);
    addRow("Skipping value:", skipEdit_);
    addRow("Expanding value:", expandEdit_);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okbutton_);
    buttons->addWidget(cancelbutton_);
    buttons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(paintbox1_, 1);
    // Brings the edits and the drawing in line with editor_ from the start; this replaces the "0"
    // above whenever the editor's skip text differs.
    ShowValues();
}

// The parameters come in as start, expand, skip, but the editor takes start, skip, expand. The
// length is set before the values.
void Tskipexpandform::SetValues(int length, int start, int expand, int skip) {
    editor_.SetLength(length);
    editor_.SetValues(start, skip, expand);
    ShowValues();
}

void Tskipexpandform::ShowValues() {
    // A text is written only when it differs, so a field the user is typing in is left alone. A
    // rewritten field puts its caret at the end. The start counts as set when it is not
    // kNoSkipExpandValue.
    auto show = [](QLineEdit* edit, const std::string& text) {
        QString shown = QString::fromStdString(text);
        if (edit->text() != shown) {
            edit->setText(shown);
            edit->setCursorPosition(static_cast<int>(shown.size()));
        }
    };
    show(startAddressEdit_, editor_.Text(TSkipExpandField::Start));
    show(skipEdit_, editor_.Text(TSkipExpandField::Skip));
    show(expandEdit_, editor_.Text(TSkipExpandField::Expand));
    paintbox1_->SetLayout(editor_.Layout(), editor_.Start() != kNoSkipExpandValue);
}

// Connected to textEdited, which fires only on user input. The setText calls in ShowValues
// therefore do not come back here. The editor may rewrite the text, and this function checks
// whether it did.
void Tskipexpandform::FieldEdited(TSkipExpandField field, QLineEdit* edit, const QString& text) {
    const int caret = edit->cursorPosition();
    editor_.EditField(field, text.toStdString());
    const QString kept = QString::fromStdString(editor_.Text(field));
    if (kept == text) {
        // Untouched text keeps the caret where the user put it.
        ShowValues();
        edit->setCursorPosition(caret);
        return;
    }
    ShowValues(); // a changed text puts the caret at its end
}

// Shows the values passed in, with focus on the start address. On OK the editor's current values
// are written back. On cancel the arguments are left unchanged and false is returned.
bool Tskipexpandform::EditSkipExpand(int length, int& start, int& expand, int& skip) {
    SetValues(length, start, expand, skip);
    startAddressEdit_->setFocus();
    if (exec() != QDialog::Accepted) return false;
    start = editor_.Start();
    expand = editor_.Expand();
    skip = editor_.Skip();
    return true;
}
