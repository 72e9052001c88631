// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockwaveview.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The vertical gap in pixels between the overview strip and the close-look strip.
constexpr int kStripGap = 6;
constexpr int kPreferredHeight = 220;
// The overview takes this share of the height, the close look the rest.
constexpr double kOverviewShare = 0.5;

// One marked part of a block's signal: its sample span, the label drawn on its band and the band's
// colour.
struct TPart {
    const TSampleSpan* span;
    const char* name;
    QColor colour;
};

} // namespace

TBlockWaveView::TBlockWaveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewSignal"));
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The view stays hidden until ShowOrigin gets an origin that has a signal.
    hide();
}

// The pages get stretch 1 and the view none, so the view keeps the height of its size hint and the
// pages take what is left. The parent owns the returned widget.
QWidget* TBlockWaveView::Under(QWidget* pages, TBlockWaveView* view, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(pages, 1);
    column->addWidget(view);
    return body;
}

QSize TBlockWaveView::sizeHint() const {
    return {400, kPreferredHeight};
}

void TBlockWaveView::ShowOrigin(const TBlockOrigin* origin, std::int64_t bytesOnTape) {
    // The origin is copied only when HasBlockSignal accepts it; otherwise it is reset, which hides
    // the view and makes paintEvent draw only the background.
    if (HasBlockSignal(origin))
        origin_ = *origin;
    else
        origin_.reset();
    bytesOnTape_ = bytesOnTape;
    // Cached columns belong to the block shown before, so they are dropped before the next paint
    // reads them.
    drawn_.clear();
    setVisible(origin_.has_value());
    update();
}

TSignalWindow TBlockWaveView::Overview() const {
    return origin_ ? BlockSignalWindow(*origin_) : TSignalWindow{};
}

TSignalWindow TBlockWaveView::Detail() const {
    return origin_ ? BlockSignalDetail(*origin_, bytesOnTape_) : TSignalWindow{};
}

void TBlockWaveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x22, 0x26));
    if (!origin_) return;
    // At the preferred height of 220, (220 - 6) × 0.5 = 107 pixels go to the overview, and the
    // detail starts at 113 and is 107 high.
    int overviewHeight = static_cast<int>((height() - kStripGap) * kOverviewShare);
    QRect overview(0, 0, width(), overviewHeight);
    QRect detail(0, overviewHeight + kStripGap, width(), height() - overviewHeight - kStripGap);
    // A sample rate of zero or less shows 0 s, which avoids dividing by zero.
    double seconds = origin_->sampleRate > 0 ? static_cast<double>(Overview().Frames()) /
                                                   static_cast<double>(origin_->sampleRate)
                                             : 0;
    DrawStrip(painter, overview, Overview(), QStringLiteral("Block: %1 s").arg(seconds, 0, 'f', 2));
    DrawStrip(painter, detail, Detail(),
              origin_->firstFailingByte >= 0
                  ? QStringLiteral("First byte in doubt: %1").arg(origin_->firstFailingByte)
                  : QStringLiteral("Sync and first bytes"));
}

// A cached entry is used only if the window's first frame, last frame and the column count all
// match. A resize that changes the width therefore reads the recording again.
const std::vector<TSignalColumn>& TBlockWaveView::ColumnsOf(TSignalWindow window, int width) {
    for (const TDrawnColumns& drawn : drawn_)
        if (drawn.window.first == window.first && drawn.window.last == window.last &&
            static_cast<int>(drawn.columns.size()) == width)
            return drawn.columns;
    // Two stretches are drawn; what a resize left behind goes.
    constexpr std::size_t kKeptStretches = 2;
    // At most two entries are kept. On a miss the oldest one is erased before the new one is
    // added.
    if (drawn_.size() >= kKeptStretches) drawn_.erase(drawn_.begin());
    drawn_.push_back({window, SignalEnvelope(*origin_->recording, window, width)});
    // The returned reference points into drawn_ and stays valid only until a later miss changes
    // the vector.
    return drawn_.back().columns;
}

void TBlockWaveView::DrawStrip(QPainter& painter, const QRect& area, TSignalWindow window,
                               const QString& title) {
    // An empty window or a zero-width area draws nothing; this also keeps xOf from dividing by
    // zero frames.
    if (window.Empty() || area.width() <= 0) return;
    painter.save();
    painter.setClipRect(area);
    const double frames = static_cast<double>(window.Frames());
    // xOf maps a frame linearly onto the strip: with a 1000-frame window over 500 pixels, frame
    // first + 300 lands at left + 150.
    auto xOf = [&](std::int64_t frame) {
        return area.left() +
               static_cast<int>(static_cast<double>(frame - window.first) * area.width() / frames);
    };
    // The band lambda clips a span to the window and fills it at least 2 pixels wide. It returns
    // the filled box, or a null rect when the span lies wholly outside the window.
    auto band = [&](std::int64_t first, std::int64_t last, const QColor& colour) {
        if (last < window.first || first > window.last) return QRect();
        int left = xOf(std::max(first, window.first));
        // last + 1 makes the band reach the right edge of its last frame rather than its left
        // edge.
        int right = std::max(left + 2, xOf(std::min(last, window.last) + 1));
        QRect box(left, area.top(), right - left, area.height());
        painter.fillRect(box, colour);
        return box;
    };
    const TPart parts[] = {{&origin_->pilot, "pilot", QColor(0x2E, 0x4A, 0x7A)},
                           {&origin_->sync, "sync", QColor(0x8A, 0x5A, 0x10)},
                           {&origin_->data, "data", QColor(0x2C, 0x5E, 0x34)}};
    painter.setFont(font());
    QFontMetrics metrics(font());
    // Boxes start null. A part that is unknown, or lies outside the window, keeps a null box and
    // gets no label.
    QRect boxes[std::size(parts)];
    for (std::size_t i = 0; i < std::size(parts); ++i)
        if (parts[i].span->Known())
            boxes[i] = band(parts[i].span->first, parts[i].span->last, parts[i].colour);
    // All bands are filled before any label is drawn, so a label placed just right of a narrow
    // band is not painted over by the next band.
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        if (boxes[i].isNull()) continue;
        QString name = QString::fromLatin1(parts[i].name);
        // A name goes at the foot of a band with room for it; a narrow band's
        // (the sync's, seen from afar) at the top, just after it.
        if (boxes[i].width() > metrics.horizontalAdvance(name) + 6)
            painter.drawText(boxes[i].left() + 3, area.bottom() - 4, name);
        else
            painter.drawText(boxes[i].right() + 3, area.top() + metrics.ascent() + 2, name);
    }
    // The doubtful byte's band is as wide as one byte's frames on tape, and at least one frame.
    std::int64_t byteFrames = FramesPerByte(*origin_, bytesOnTape_);
    if (origin_->firstFailingByteSample >= 0) {
        QRect doubt =
            band(origin_->firstFailingByteSample,
                 origin_->firstFailingByteSample + std::max<std::int64_t>(byteFrames, 1) - 1,
                 QColor(0xC0, 0x20, 0x20, 190));
        if (!doubt.isNull()) {
            // A brighter bar, at least 2 pixels wide, marks where the doubtful byte starts inside
            // its red band.
            painter.fillRect(
                QRect(doubt.left(), area.top(), std::max(2, doubt.width()), area.height()),
                QColor(0xE0, 0x30, 0x30, 200));
        }
    }
    // The samples, lowest to highest per column.
    const std::vector<TSignalColumn>& envelope = ColumnsOf(window, area.width());
    const int middle = area.top() + area.height() / 2;
    // With integer halving, a level of 1 reaches 2 pixels below the strip's top and a level of -1
    // reaches 2 pixels above its bottom.
    const double scale = (area.height() / 2 - 2);
    painter.setPen(QColor(0xF0, 0xF0, 0x90));
    for (int x = 0; x < static_cast<int>(envelope.size()); ++x) {
        const TSignalColumn& column = envelope[static_cast<std::size_t>(x)];
        // A column that heard no samples is left blank.
        if (!column.heard) continue;
        // The high value is subtracted from the middle because screen y grows downward, so higher
        // samples are drawn higher.
        int top = middle - static_cast<int>(column.high * scale);
        int bottom = middle - static_cast<int>(column.low * scale);
        painter.drawLine(area.left() + x, top, area.left() + x, bottom);
    }
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    // The title is drawn after the bands and samples, so it stays readable on top of them.
    painter.drawText(area.left() + 4, area.top() + metrics.ascent() + 2, title);
    painter.setPen(QColor(0x60, 0x60, 0x68));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // Restoring the painter drops this strip's clip rectangle before the next strip is drawn.
    painter.restore();
}
