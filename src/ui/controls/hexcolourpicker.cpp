// SPDX-License-Identifier: GPL-3.0-or-later
#include "hexcolourpicker.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr int kMaxChannel = 255;
constexpr int kFullCircle = 360;
constexpr int kCorners = 6;

// Hex distance in axial coordinates: for (2, -1) it is max(2, 1, 1) = 2, so the cell lies in ring
// 2.
int Distance(int q, int r) {
    return std::max({std::abs(q), std::abs(r), std::abs(q + r)});
}

// size is the distance from centre to corner. The corners lie at -90, -30, 30, 90, 150 and 210
// degrees.
QPainterPath Hexagon(const QPointF& centre, double size) {
    QPainterPath path;
    for (int corner = 0; corner < kCorners; ++corner) {
        // Pointy-top hexagons: the first corner straight up.
        const double angle = std::numbers::pi / 180.0 * (60.0 * corner - 90.0);
        const QPointF point(centre.x() + size * std::cos(angle),
                            centre.y() + size * std::sin(angle));
        if (corner == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

THexColourField::THexColourField(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

void THexColourField::SetIntensity(int intensity) {
    // Every cell's value channel follows the intensity, clamped to 0..255, so the whole field is
    // repainted.
    intensity_ = std::clamp(intensity, 0, kMaxChannel);
    update();
}

bool THexColourField::IsCell(int q, int r) {
    // The cells within kRings steps of the middle form one large hexagon.
    return Distance(q, r) <= kRings;
}

QColor THexColourField::CellColour(int q, int r) const {
    const int ring = Distance(q, r);
    // The middle cell has no direction, so it is grey at the current intensity.
    if (ring == 0) return QColor(intensity_, intensity_, intensity_);
    // Hue by the direction of the cell from the middle, red to the right.
    const double x = kSqrt3 * (q + r / 2.0);
    const double y = 1.5 * r;
    int hue = static_cast<int>(std::lround(std::atan2(-y, x) * 180.0 / std::numbers::pi));
    // Maps atan2's -180..180 to 0..359; -60 becomes 300.
    hue = (hue + kFullCircle) % kFullCircle;
    // Saturation rises with the ring and is full at the outer ring; integer division rounds down
    // in between.
    const int saturation = kMaxChannel * ring / kRings;
    return QColor::fromHsv(hue, saturation, intensity_).toRgb();
}

double THexColourField::CellSize() const {
    // Across the field lie 2 * kRings + 1 cells, each sqrt(3) * size wide. Row centres span 3 *
    // kRings sizes, plus one size of corner above and below. The smaller fit wins, so the whole
    // field shows at any aspect.
    const double byWidth = width() / (kSqrt3 * (2 * kRings + 1));
    const double byHeight = height() / (1.5 * 2 * kRings + 2.0);
    return std::max(1.0, std::min(byWidth, byHeight));
}

QPointF THexColourField::Origin() const {
    return {width() / 2.0, height() / 2.0};
}

int THexColourField::heightForWidth(int width) const {
    // Uses the same two spans as CellSize, so a layout honouring it gives a height where both fits
    // agree.
    return static_cast<int>(width / (kSqrt3 * (2 * kRings + 1)) * (1.5 * 2 * kRings + 2.0));
}

QPoint THexColourField::CellCentre(int q, int r) const {
    const double size = CellSize();
    const QPointF origin = Origin();
    // Axial to pixel for pointy-top hexagons: r shifts a row half a cell to the right and 1.5
    // sizes down.
    return QPointF(origin.x() + size * kSqrt3 * (q + r / 2.0), origin.y() + size * 1.5 * r)
        .toPoint();
}

bool THexColourField::CellAt(const QPoint& point, int& q, int& r) const {
    const double size = CellSize();
    const QPointF origin = Origin();
    const double x = point.x() - origin.x();
    const double y = point.y() - origin.y();
    // Axial coordinates, then rounded through cube coordinates.
    const double fq = (kSqrt3 / 3.0 * x - y / 3.0) / size;
    const double fr = (2.0 / 3.0 * y) / size;
    const double fs = -fq - fr;
    double rq = std::round(fq), rr = std::round(fr), rs = std::round(fs);
    const double dq = std::abs(rq - fq), dr = std::abs(rr - fr), ds = std::abs(rs - fs);
    // Cube rounding: the coordinate that moved most in rounding is rebuilt from the other two, so
    // q + r + s stays 0 and the point lands in the hexagon that holds it.
    if (dq > dr && dq > ds)
        rq = -rr - rs;
    else if (dr > ds)
        rr = -rq - rs;
    q = static_cast<int>(rq);
    r = static_cast<int>(rr);
    // q and r are set even for a point outside the field; only the result tells whether they name
    // a cell.
    return IsCell(q, r);
}

QString THexColourField::HintText(const QColor& colour) {
    return QStringLiteral("RGB(%1, %2, %3)\nHex: #%4")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.name().mid(1).toUpper());
}

void THexColourField::ChooseAt(const QPoint& point) {
    int q = 0, r = 0;
    if (!CellAt(point, q, r)) return;
    // The chosen cell is kept by position, so its outline stays when the intensity moves, while
    // the colour sent is taken at this moment.
    hasChosen_ = true;
    chosenQ_ = q;
    chosenR_ = r;
    update();
    if (OnColourChosen) OnColourChosen(CellColour(q, r));
}

void THexColourField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = CellSize();
    const QColor edge = palette().color(QPalette::Window);
    // Walks the square of axial coordinates and skips those outside the hexagon.
    for (int r = -kRings; r <= kRings; ++r)
        for (int q = -kRings; q <= kRings; ++q) {
            if (!IsCell(q, r)) continue;
            const QPainterPath cell = Hexagon(CellCentre(q, r), size);
            painter.fillPath(cell, CellColour(q, r));
            // A one-pixel edge in the window colour separates neighbouring cells.
            painter.setPen(QPen(edge, 1));
            painter.drawPath(cell);
        }
    if (hasChosen_) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // One pixel smaller, so the outline lies inside the chosen cell.
        painter.drawPath(Hexagon(CellCentre(chosenQ_, chosenR_), size - 1));
    }
}

void THexColourField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ChooseAt(event->position().toPoint());
}

bool THexColourField::event(QEvent* event) {
    // Tooltips are answered here with the colour under the pointer; returning true keeps the base
    // class from showing its own. Off the field the tip is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int q = 0, r = 0;
        if (CellAt(help->pos(), q, r))
            QToolTip::showText(help->globalPos(), HintText(CellColour(q, r)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

THexColourPicker::THexColourPicker(QWidget* parent)
    : QWidget(parent), field_(new THexColourField(this)),
      intensityLabel_(new QLabel(QStringLiteral("Intensity"), this)),
      intensity_(new QSlider(Qt::Horizontal, this)) {
    intensity_->setRange(0, kMaxChannel);
    intensity_->setValue(kMaxChannel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    auto* intensityRow = new QHBoxLayout;
    intensityRow->addWidget(intensityLabel_);
    intensityRow->addWidget(intensity_, 1);
    layout->addLayout(intensityRow);
    // The slider drives the field's intensity directly; SetIntensity clamps and repaints.
    connect(intensity_, &QSlider::valueChanged, field_, &THexColourField::SetIntensity);
    // The picker's OnColourChosen is looked up at each choice, so the owner may set it after
    // construction.
    field_->OnColourChosen = [this](const QColor& colour) {
        if (OnColourChosen) OnColourChosen(colour);
    };
}
