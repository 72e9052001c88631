// SPDX-License-Identifier: GPL-3.0-or-later
#include "cakediagram.h"

#include "editors/cakegeometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace {

QPolygon ToPolygon(const TCakePolygon& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const TCakePoint& point : points)
        polygon << QPoint(point.x, point.y);
    return polygon;
}

// Shapes that the geometry returns empty are skipped. The pen is black, so each filled shape gets
// a black outline.
void Fill(QPainter& painter, const TCakePolygon& points, const QColor& color) {
    if (points.empty()) return;
    painter.setBrush(color);
    painter.drawPolygon(ToPolygon(points));
}

// The segment goes through TCakeSegmentData so that its line comes from SegmentLegendText; the
// leading space separates the text from the colour square.
QString LegendLine(const TSegment& segment) {
    TCakeSegmentData data;
    data.text = segment.Text.toStdString();
    data.displayValue = segment.DisplayValue.toStdString();
    return QStringLiteral(" ") + QString::fromStdString(SegmentLegendText(data));
}

} // namespace

QColor ToQColor(const TByteColor& color) {
    return QColor(color.red, color.green, color.blue);
}

TCakeDiagram::TCakeDiagram(QWidget* parent) : QWidget(parent) {}

void TCakeDiagram::SetCakeHeightPercent(int percent) {
    cakeHeightPercent_ = percent;
    update();
}
void TCakeDiagram::SetFaceColor(const QColor& color) {
    faceColor_ = color;
    update();
}
void TCakeDiagram::SetSideColor(const QColor& color) {
    sideColor_ = color;
    update();
}
void TCakeDiagram::SetLegend(bool legend) {
    legend_ = legend;
    update();
}
void TCakeDiagram::SetSegments(std::vector<TSegment> segments) {
    segments_ = std::move(segments);
    update();
}

// Converts each entry's byte colours and Latin-1 strings in list order, then repaints through the
// vector overload.
void TCakeDiagram::SetSegments(const TCakeSegmentList& segments) {
    std::vector<TSegment> list;
    for (const TCakeSegmentData& data : segments)
        list.push_back({ToQColor(data.faceColor), ToQColor(data.sideColor), data.angle,
                        QString::fromLatin1(data.text.c_str()),
                        QString::fromLatin1(data.displayValue.c_str()), data.showLegend});
    SetSegments(std::move(list));
}

QImage TCakeDiagram::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(Qt::black);

    int legendHeight = 0;
    if (legend_) {
        QFontMetrics metrics(font());
        int h = metrics.height();
        int widest = 0;
        // A row is its text's advance plus an h-wide square. For example, 80 px of text with h =
        // 14 gives 94, and the widest row is used to centre the whole block.
        for (const TSegment& segment : segments_)
            if (segment.ShowLegend)
                widest = std::max(widest, metrics.horizontalAdvance(LegendLine(segment)) + h);
        int x0 = (width() - widest) / 2;
        int y = height();
        // Rows stack upward from the bottom edge, so walking backwards leaves the first segment on
        // top. Each row takes h + 1 pixels, and legendHeight sums them: three shown rows at h = 14
        // give 45.
        for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
            if (!it->ShowLegend) continue;
            y -= h + 1;
            legendHeight += h + 1;
            painter.fillRect(x0, y, h, h, it->FaceColor);
            painter.drawRect(x0, y, h, h);
            painter.drawText(QRect(x0 + h, y, width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                             LegendLine(*it));
        }
    }

    // The legend's height goes to the geometry together with the full widget size and the height
    // percent.
    TCakeGeometry cake({width(), height(), legendHeight, cakeHeightPercent_});
    Fill(painter, cake.TopEllipse(), faceColor_);
    Fill(painter, cake.SideBand(), sideColor_);
    // Wedges lie end to end from angle 0, so angles 90 and 180 start at 0 and at 90. The top and
    // the side band are filled first so that the wedges paint over them.
    std::int64_t start = 0;
    for (const TSegment& segment : segments_) {
        Fill(painter, cake.Wedge(start, segment.Angle), segment.FaceColor);
        Fill(painter, cake.Side(start, segment.Angle), segment.SideColor);
        start += segment.Angle;
    }
    return image;
}

void TCakeDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}
