// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictograms.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace {

// Every pictogram is drawn on a square of this many units.
constexpr double kGrid = 24.0;

// Shared colours for the shapes below. kInk is the default outline and kPaper the fill for sheets,
// windows and badge signs.
const QColor kInk(0x3a, 0x3a, 0x3a);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperLine(0xa8, 0xa8, 0xa8);
const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kLightBlue(0x8c, 0xb8, 0xe8);
const QColor kGreen(0x3c, 0x9a, 0x3c);
const QColor kRed(0xcc, 0x33, 0x33);
const QColor kYellow(0xf2, 0xc2, 0x30);
const QColor kOrange(0xe8, 0x90, 0x2a);
const QColor kGrey(0x80, 0x80, 0x80);
// A tape block: its body and the header end at its left.
const QColor kBlockBody(0xf4, 0xb0, 0x5a);
const QColor kBlockHead(0xb5, 0x64, 0x2f);

// Round joins and caps give corners and line ends of these thin strokes a rounded finish. Widths
// are in grid units and get scaled along with the drawing in DrawPictogram.
QPen Outline(const QColor& colour = kInk, double width = 1.2) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Shapes -----------------------------------------------------------------------

void Sheet(QPainter& p, const QRectF& r, int lines = 3) {
    // The sheet is a polygon with its top-right corner cut back by kFold, plus a filled fold
    // triangle. Up to `lines` text lines start 2.5 below the fold and are spaced 3 apart. Example:
    // with r = (4, 2, 14, 19) the lines fall at y = 9.5, 12.5 and 15.5, all above the limit of 19,
    // so all three are drawn.
    constexpr double kFold = 5.0;
    QPolygonF paper({r.topLeft(), QPointF(r.right() - kFold, r.top()),
                     QPointF(r.right(), r.top() + kFold), r.bottomRight(), r.bottomLeft()});
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawPolygon(paper);
    p.setBrush(kPaperLine);
    p.drawPolygon(QPolygonF({QPointF(r.right() - kFold, r.top()),
                             QPointF(r.right() - kFold, r.top() + kFold),
                             QPointF(r.right(), r.top() + kFold)}));
    p.setPen(Outline(kPaperLine, 1.0));
    for (int i = 0; i < lines; ++i) {
        double y = r.top() + kFold + 2.5 + i * 3.0;
        // y only grows, so the first line that falls within 2 units of the bottom ends the loop.
        if (y > r.bottom() - 2) break;
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// Drawn in fixed grid coordinates. The back panel has a tab rising at its top left (2,6 to 9,6 to
// 11,8). The front is then drawn over it: a slanted quadrilateral shifted right when open, or a
// plain rectangle when closed.
void Folder(QPainter& p, bool open) {
    p.setPen(Outline(QColor(0x9a, 0x6a, 0x10)));
    p.setBrush(QColor(0xd8, 0xa0, 0x30));
    QPainterPath back;
    back.moveTo(2, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(21, 8);
    back.lineTo(21, 20);
    back.lineTo(2, 20);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kYellow);
    if (open)
        p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(23, 11), QPointF(20, 20), QPointF(2, 20)}));
    else
        p.drawRect(QRectF(2, 10, 19, 10));
}

void Floppy(QPainter& p, const QRectF& r) {
    // Every inner part is measured in units of a width of 18: for r 18 wide one unit is one grid
    // unit, and for 16 wide it is about 0.89. Heights use the same unit, so r is expected to be
    // about square.
    const double unit = r.width() / 18.0;
    p.setPen(Outline(QColor(0x1f, 0x3f, 0x6a)));
    p.setBrush(kBlue);
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - 3 * unit, r.top());
    body.lineTo(r.right(), r.top() + 3 * unit);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0xdc, 0xe0));
    // The metal shutter at the top, with the blue slot drawn inside it. Below them is the white
    // label with two ruled lines.
    p.drawRect(QRectF(r.left() + 4 * unit, r.top() + 0.6, 8 * unit, 5 * unit));
    p.setBrush(kBlue);
    p.drawRect(QRectF(r.left() + 9 * unit, r.top() + 1.2 * unit, 2 * unit, 3 * unit));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 3 * unit, r.top() + 9 * unit, 12 * unit, 8 * unit));
    p.setPen(Outline(kPaperLine, 1.0));
    for (double y : {11.5, 14.0})
        p.drawLine(QPointF(r.left() + 5 * unit, r.top() + y * unit),
                   QPointF(r.left() + 13 * unit, r.top() + y * unit));
}

// A tape block as a bar: the body, and its header end at the left.
void Block(QPainter& p, const QRectF& r, const QColor& body = kBlockBody) {
    p.setPen(Outline(kBlockHead, 1.1));
    p.setBrush(body);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlockHead);
    // The head is 3 wide, or a third of the block when that is narrower. Example: a 6-wide block
    // gets a 2-wide head, and a 14-wide block gets 3.
    double head = std::min(3.0, r.width() / 3);
    p.drawRoundedRect(QRectF(r.left(), r.top(), head, r.height()), 1.2, 1.2);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2.0) {
    QLineF line(from, to);
    // The head length grows with the shaft width. Example: width 2 gives 2.2 × 2 + 1.5 = 5.9, and
    // the two back corners sit 0.6 × 5.9 ≈ 3.5 to either side of the base.
    const double head = 2.2 * width + 1.5;
    // Measuring back from `to` puts base at the rear of the head. normalVector is perpendicular to
    // that line, so base ± side are the head's two back corners.
    QLineF back = QLineF(to, from);
    back.setLength(head);
    QPointF base = back.p2();
    QLineF normal = back.normalVector();
    normal.setLength(head * 0.6);
    QPointF side = normal.p2() - normal.p1();
    p.setPen(Outline(colour, width));
    // The thick shaft stops at base rather than `to`, so its round cap does not show past the
    // narrow tip of the triangle.
    p.drawLine(from, base);
    p.setPen(Outline(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, base + side, base - side}));
}

// A round badge with a white sign: plus, minus or cross.
enum TSign { sgPlus, sgMinus, sgCross };
void Badge(QPainter& p, QPointF centre, double radius, const QColor& colour, TSign sign) {
    p.setPen(Outline(colour.darker(140), 1.0));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    // The white sign's stroke and arms scale with the radius. Example: for radius 9, the stroke is
    // 4.05 wide and each arm reaches 4.95 from the centre.
    p.setPen(Outline(kPaper, radius * 0.45));
    const double arm = radius * 0.55;
    if (sign == sgCross) {
        p.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        p.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
        // The cross is complete here. Minus draws only the horizontal bar, and plus adds the
        // vertical one.
        return;
    }
    p.drawLine(centre + QPointF(-arm, 0), centre + QPointF(arm, 0));
    if (sign == sgPlus) p.drawLine(centre + QPointF(0, -arm), centre + QPointF(0, arm));
}

void Bolt(QPainter& p, const QRectF& r) {
    // `at` maps fractions 0 to 1 onto r, so the bolt stretches to whatever rectangle it is given.
    auto at = [&](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    p.setPen(Outline(QColor(0x9a, 0x6a, 0x10), 1.0));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({at(0.55, 0), at(0.1, 0.58), at(0.45, 0.58), at(0.35, 1),
                             at(0.9, 0.4), at(0.55, 0.4), at(0.75, 0)}));
}

void Pencil(QPainter& p, QPointF tip, double length) {
    // save and restore keep the translation and rotation from reaching later shapes. rotate(-45)
    // turns the x axis up and to the right, so the pencil runs from the tip toward the top right.
    p.save();
    p.translate(tip);
    p.rotate(-45);
    p.setPen(Outline(kInk, 1.0));
    p.setBrush(QColor(0xf3, 0xd6, 0xa4));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(4, -1.8), QPointF(4, 1.8)}));
    p.setBrush(kOrange);
    // Along the rotated x axis the point covers 0 to 4, the body 4 to length - 2.5, and the eraser
    // the last 2.5. Example: for length 14 the body spans 4 to 11.5 and the eraser 11.5 to 14.
    p.drawRect(QRectF(4, -1.8, length - 6.5, 3.6));
    p.setBrush(QColor(0xe0, 0x80, 0x90));
    p.drawRect(QRectF(length - 2.5, -1.8, 2.5, 3.6));
    p.restore();
}

void Scissors(QPainter& p, const QRectF& r) {
    auto at = [&](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    p.setPen(Outline(kGrey, 1.6));
    p.drawLine(at(0.3, 0.05), at(0.62, 0.68));
    p.drawLine(at(0.7, 0.05), at(0.38, 0.68));
    p.setPen(Outline(kRed, 1.4));
    p.setBrush(Qt::NoBrush);
    // The ring radius follows the width: an 18-wide rectangle gives rings of radius 2.7 at the
    // blades' lower ends.
    const double radius = r.width() * 0.15;
    p.drawEllipse(at(0.27, 0.82), radius, radius);
    p.drawEllipse(at(0.73, 0.82), radius, radius);
}

void Clipboard(QPainter& p, const QRectF& r) {
    p.setPen(Outline(QColor(0x7a, 0x50, 0x20)));
    p.setBrush(QColor(0xc8, 0x8a, 0x45));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(kPaper);
    p.setPen(Outline(kPaperLine, 1.0));
    // The paper is inset 2 at the sides and bottom and 3 at the top, leaving room for the clip.
    // The clip is centred and straddles the top edge, from top - 1 to top + 2.5.
    p.drawRect(r.adjusted(2, 3, -2, -2));
    p.setPen(Outline(kInk, 1.0));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(r.center().x() - 3, r.top() - 1, 6, 3.5), 1, 1);
}

void Magnifier(QPainter& p, QPointF centre, double radius) {
    p.setPen(Outline(kInk, 2.6));
    // The handle starts just past the lens rim on the lower-right diagonal and is drawn first, so
    // the lens outline covers its inner end.
    QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
    p.drawLine(handle, handle + QPointF(radius * 0.95, radius * 0.95));
    p.setPen(Outline(kInk, 1.5));
    p.setBrush(QColor(0xd8, 0xea, 0xfa));
    p.drawEllipse(centre, radius, radius);
}

void Gear(QPainter& p, QPointF centre, double radius) {
    constexpr int kTeeth = 8;
    QPolygonF outline;
    // 32 points spaced π/16 apart, in groups of four. Points 0 and 1 of each group sit on the full
    // radius and form a tooth top; points 2 and 3 sit on 0.74 of the radius and form the gap. That
    // gives 8 teeth. The half-step offset centres tooth 0 on the rightward direction.
    for (int i = 0; i < kTeeth * 4; ++i) {
        double angle = (i - 0.5) * std::numbers::pi / (kTeeth * 2);
        double reach = (i % 4 == 0 || i % 4 == 1) ? radius : radius * 0.74;
        outline << centre + QPointF(std::cos(angle) * reach, std::sin(angle) * reach);
    }
    p.setPen(Outline(kInk, 1.0));
    p.setBrush(QColor(0x9a, 0xa4, 0xae));
    p.drawPolygon(outline);
    p.setBrush(kPaper);
    // The white hole in the hub is 0.32 of the radius.
    p.drawEllipse(centre, radius * 0.32, radius * 0.32);
}

// A curved arrow turning back to the left (undo) or the right (redo).
void TurnArrow(QPainter& p, bool toLeft) {
    p.save();
    // The path is drawn as undo. For redo, translate then scale(-1, 1) maps x to 24 - x. Example:
    // the head point (2.5, 11.5) lands at (21.5, 11.5).
    if (!toLeft) {
        p.translate(kGrid, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(7, 9);
    path.cubicTo(14, 4.5, 21, 7, 20, 14);
    path.cubicTo(19.5, 17, 17, 19, 13, 19.5);
    p.setPen(Outline(kBlue, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Outline(kBlue, 1.0));
    p.setBrush(kBlue);
    // The filled head sits at the start of the curve, at the left.
    p.drawPolygon(QPolygonF({QPointF(2.5, 11.5), QPointF(9.5, 4), QPointF(10.5, 13)}));
    p.restore();
}

void Trash(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xc8, 0xcc, 0xd0));
    p.drawPolygon(QPolygonF({QPointF(6, 8), QPointF(18, 8), QPointF(17, 21), QPointF(7, 21)}));
    // The lid and its handle are drawn over the can. Three grey ribs then run down the front.
    p.drawRoundedRect(QRectF(4, 5, 16, 3), 1, 1);
    p.drawRect(QRectF(10, 3, 4, 2));
    p.setPen(Outline(kGrey, 1.0));
    for (double x : {9.5, 12.0, 14.5})
        p.drawLine(QPointF(x, 10.5), QPointF(x, 18.5));
}

void Cassette(QPainter& p, const QRectF& r) {
    p.setPen(Outline());
    p.setBrush(QColor(0x50, 0x50, 0x58));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(kPaper);
    // The label covers the upper part of the cassette, with 45 % of the height cut from its
    // bottom. Example: for r = (1.5, 3, 17, 12) the label spans y 5 to 9.6, and the reels get
    // radius about 1.3.
    QRectF label = r.adjusted(2, 2, -2, -r.height() * 0.45);
    p.drawRect(label);
    p.setBrush(kInk);
    double y = label.center().y();
    double radius = label.height() * 0.28;
    p.drawEllipse(QPointF(label.left() + label.width() * 0.3, y), radius, radius);
    p.drawEllipse(QPointF(label.left() + label.width() * 0.7, y), radius, radius);
}

void Play(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(Outline(colour.darker(140), 1.0));
    p.setBrush(colour);
    // A triangle pointing right, filling r from its left edge to the middle of its right edge.
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()}));
}

// Bytes as a small grid of cells.
void Bytes(QPainter& p, const QRectF& r) {
    p.setPen(Outline(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Outline(kPaperLine, 0.9));
    // Two inner lines in each direction split r into 3 by 3 cells. The top-left cell is then
    // filled light blue, inset 0.6 from its grid lines.
    for (int i = 1; i < 3; ++i) {
        double x = r.left() + r.width() * i / 3;
        double y = r.top() + r.height() * i / 3;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(r.left() + 0.6, r.top() + 0.6, r.width() / 3 - 1.2, r.height() / 3 - 1.2));
}

// A program window: a frame with a title bar.
void Window(QPainter& p, const QRectF& r) {
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setBrush(kBlue);
    // The title bar is a fixed 3.5 units high, whatever the size of r.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3.5));
}

// Pictograms -------------------------------------------------------------------

using TDraw = std::function<void(QPainter&)>;

// A function-local static, built once on the first call and shared afterwards. Each entry draws on
// the 24-unit grid. Shapes are painted in call order, so later calls lie on top, for example a
// badge over a sheet's corner.
const std::map<QString, TDraw>& Pictograms() {
    static const std::map<QString, TDraw> pictograms = {
        {QStringLiteral("document-new"),
         [](QPainter& p) {
             Sheet(p, QRectF(4, 2, 14, 19));
             // The badge overlaps the sheet's lower-right corner.
             Badge(p, QPointF(17.5, 17.5), 4.5, kGreen, sgPlus);
         }},
        {QStringLiteral("document-open"), [](QPainter& p) { Folder(p, true); }},
        {QStringLiteral("document-save"), [](QPainter& p) { Floppy(p, QRectF(3, 3, 18, 18)); }},
        {QStringLiteral("document-save-as"),
         [](QPainter& p) {
             Floppy(p, QRectF(2, 2, 16, 16));
             // The tip at (11, 22) points down-left. The 14-long pencil reaches up and right to
             // about (20.9, 12.1), across the floppy.
             Pencil(p, QPointF(11, 22), 14);
         }},
        {QStringLiteral("document-import"),
         [](QPainter& p) {
             Sheet(p, QRectF(8, 2, 14, 19));
             // The arrow enters from the left edge and ends inside the sheet.
             Arrow(p, QPointF(1, 14), QPointF(13, 14), kGreen, 2.4);
         }},
        {QStringLiteral("run-file"),
         [](QPainter& p) {
             Window(p, QRectF(2, 3, 20, 17));
             Play(p, QRectF(9, 9, 8, 9), kGreen);
         }},
        {QStringLiteral("tape-play"),
         [](QPainter& p) {
             Cassette(p, QRectF(1.5, 3, 17, 12));
             // The play sign overlaps the cassette's lower-right corner.
             Play(p, QRectF(13, 12, 9, 10), kGreen);
         }},
        {QStringLiteral("media-playback-stop"),
         [](QPainter& p) {
             p.setPen(Outline(kRed.darker(140), 1.0));
             p.setBrush(kRed);
             p.drawRoundedRect(QRectF(5, 5, 14, 14), 1.5, 1.5);
         }},
        {QStringLiteral("edit-undo"), [](QPainter& p) { TurnArrow(p, true); }},
        {QStringLiteral("edit-redo"), [](QPainter& p) { TurnArrow(p, false); }},
        {QStringLiteral("edit-delete"), [](QPainter& p) { Trash(p); }},
        {QStringLiteral("edit-copy"),
         [](QPainter& p) {
             // The back sheet is drawn first so that the front sheet covers part of it. Each sheet
             // shows a different number of lines.
             Sheet(p, QRectF(2, 2, 12, 15), 2);
             Sheet(p, QRectF(9, 7, 12, 15), 3);
         }},
        {QStringLiteral("edit-cut"), [](QPainter& p) { Scissors(p, QRectF(3, 2, 18, 20)); }},
        {QStringLiteral("edit-paste"),
         [](QPainter& p) {
             Clipboard(p, QRectF(3, 3, 14, 18));
             // The sheet is drawn after the clipboard, so it lies across the board's lower right.
             Sheet(p, QRectF(11, 9, 11, 13), 2);
         }},
        {QStringLiteral("go-up"),
         [](QPainter& p) { Arrow(p, QPointF(12, 21), QPointF(12, 3), kBlue, 3.0); }},
        {QStringLiteral("go-down"),
         [](QPainter& p) { Arrow(p, QPointF(12, 3), QPointF(12, 21), kBlue, 3.0); }},
        {QStringLiteral("go-next"),
         [](QPainter& p) { Arrow(p, QPointF(3, 12), QPointF(21, 12), kBlue, 3.0); }},
        {QStringLiteral("edit-find"), [](QPainter& p) { Magnifier(p, QPointF(10, 10), 6.5); }},
        {QStringLiteral("edit-find-next"),
         [](QPainter& p) {
             Magnifier(p, QPointF(9, 9), 5.5);
             Arrow(p, QPointF(12, 20), QPointF(23, 20), kBlue, 2.2);
         }},
        {QStringLiteral("help-contextual"),
         [](QPainter& p) {
             p.setPen(Outline(kBlue.darker(140), 1.0));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             // The pixel size is in grid units and is scaled by the painter with everything else.
             // The text is centred in the circle's bounding square.
             QFont font = p.font();
             font.setPixelSize(15);
             font.setBold(true);
             p.setFont(font);
             p.setPen(kPaper);
             p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {QStringLiteral("preferences-system"), [](QPainter& p) { Gear(p, QPointF(12, 12), 10); }},
        {QStringLiteral("list-add"),
         [](QPainter& p) { Badge(p, QPointF(12, 12), 9, kGreen, sgPlus); }},
        {QStringLiteral("list-remove"),
         [](QPainter& p) { Badge(p, QPointF(12, 12), 9, kRed, sgMinus); }},

        // Blocks of the list.
        {QStringLiteral("block-explode"),
         [](QPainter& p) {
             // One wide block above three small ones, with arrows fanning out from it. The wide
             // block has a 3-unit head and the small blocks have 2-unit heads.
             Block(p, QRectF(5, 2, 14, 6));
             for (double x : {1.0, 9.0, 17.0})
                 Block(p, QRectF(x, 16, 6, 6));
             Arrow(p, QPointF(9, 9), QPointF(4.5, 14.5), kInk, 1.3);
             Arrow(p, QPointF(12, 9), QPointF(12, 14.5), kInk, 1.3);
             Arrow(p, QPointF(15, 9), QPointF(19.5, 14.5), kInk, 1.3);
         }},
        {QStringLiteral("block-implode"),
         [](QPainter& p) {
             // The mirror of block-explode: three small blocks above, and arrows converging on one
             // wide block below.
             for (double x : {1.0, 9.0, 17.0})
                 Block(p, QRectF(x, 2, 6, 6));
             Block(p, QRectF(5, 16, 14, 6));
             Arrow(p, QPointF(4.5, 9), QPointF(9, 14.5), kInk, 1.3);
             Arrow(p, QPointF(12, 9), QPointF(12, 14.5), kInk, 1.3);
             Arrow(p, QPointF(19.5, 9), QPointF(15, 14.5), kInk, 1.3);
         }},
        {QStringLiteral("block-skip-expand"),
         [](QPainter& p) {
             Block(p, QRectF(2, 4, 20, 7));
             p.setPen(Outline(kBlue, 1.4));
             // Two upright bars mark the range, and two arrows run from the middle out to them.
             p.drawLine(QPointF(6, 13), QPointF(6, 21));
             p.drawLine(QPointF(18, 13), QPointF(18, 21));
             Arrow(p, QPointF(12, 17), QPointF(6.5, 17), kBlue, 1.4);
             Arrow(p, QPointF(12, 17), QPointF(17.5, 17), kBlue, 1.4);
         }},
        {QStringLiteral("block-compose"),
         [](QPainter& p) {
             Block(p, QRectF(1.5, 5, 16, 8));
             Badge(p, QPointF(17, 16), 5.5, kGreen, sgPlus);
         }},
        {QStringLiteral("block-add-turbo"),
         [](QPainter& p) {
             Block(p, QRectF(1.5, 3, 14, 7));
             Bolt(p, QRectF(2, 11, 9, 12));
             Badge(p, QPointF(17.5, 17), 5, kGreen, sgPlus);
         }},
        {QStringLiteral("block-modify"),
         [](QPainter& p) {
             Block(p, QRectF(1.5, 3, 18, 8));
             Pencil(p, QPointF(6, 22), 17);
         }},
        {QStringLiteral("block-append"),
         [](QPainter& p) {
             Block(p, QRectF(2, 3, 20, 6));
             // The light blue block is the appended one. The green curve leads from its left end
             // up toward the block above.
             Block(p, QRectF(8, 15, 14, 6), kLightBlue);
             p.setPen(Outline(kGreen, 2.0));
             p.setBrush(Qt::NoBrush);
             QPainterPath link;
             link.moveTo(8, 18);
             link.cubicTo(3, 18, 3, 12, 5.5, 10.5);
             p.drawPath(link);
             // A short Arrow ends at the top of the curve, so its head continues the link.
             Arrow(p, QPointF(5, 12.5), QPointF(6, 9.5), kGreen, 2.0);
         }},
        {QStringLiteral("block-separate"),
         [](QPainter& p) {
             // Two blocks drawn apart along a dashed cut.
             Block(p, QRectF(2, 1, 20, 6));
             Block(p, QRectF(2, 17, 20, 6), kLightBlue);
             QPen cut = Outline(kRed, 1.4);
             cut.setDashPattern({2.0, 1.5});
             p.setPen(cut);
             p.drawLine(QPointF(1, 12), QPointF(23, 12));
             Arrow(p, QPointF(6, 11), QPointF(6, 7.5), kInk, 1.2);
             Arrow(p, QPointF(18, 13), QPointF(18, 16.5), kInk, 1.2);
         }},
        {QStringLiteral("header-changer"),
         [](QPainter& p) {
             Block(p, QRectF(1.5, 2, 12, 6));
             Block(p, QRectF(10.5, 16, 12, 6), kLightBlue);
             p.setPen(Outline(kGreen, 2.0));
             p.setBrush(Qt::NoBrush);
             // drawArc angles are in sixteenths of a degree. This arc starts at 90° (the top) and
             // sweeps 150° clockwise, because the span is negative.
             p.drawArc(QRectF(6, 6, 13, 12), 90 * 16, -150 * 16);
             Arrow(p, QPointF(18, 15), QPointF(16.5, 17.5), kGreen, 2.0);
             // The pen is set again because Arrow leaves a 1-wide pen and a filled brush behind.
             p.setPen(Outline(kGreen, 2.0));
             p.setBrush(Qt::NoBrush);
             // The second arc starts at 270° (the bottom) and also sweeps clockwise, so the two
             // arrows form an exchange between the blocks.
             p.drawArc(QRectF(5, 6, 13, 12), 270 * 16, -150 * 16);
             Arrow(p, QPointF(6, 9), QPointF(7.5, 6.5), kGreen, 2.0);
         }},
        {QStringLiteral("compare-files"),
         [](QPainter& p) {
             Sheet(p, QRectF(1, 2, 10, 16), 3);
             Sheet(p, QRectF(13, 6, 10, 16), 3);
             p.setPen(Outline(kBlue, 1.8));
             // Two short parallel strokes between the sheets form an equals sign.
             p.drawLine(QPointF(8, 20), QPointF(11, 20));
             p.drawLine(QPointF(8, 22.5), QPointF(11, 22.5));
         }},
        {QStringLiteral("adjust-columns"),
         [](QPainter& p) {
             p.setPen(Outline());
             p.setBrush(kPaper);
             p.drawRect(QRectF(2, 4, 20, 16));
             p.setBrush(QColor(0xd8, 0xdc, 0xe0));
             // A grey header band. The column lines drawn next still use the ink outline set
             // above.
             p.drawRect(QRectF(2, 4, 20, 4));
             for (double x : {8.0, 15.0})
                 p.drawLine(QPointF(x, 4), QPointF(x, 20));
             // Both arrows start in the middle and point outward, one to each side.
             Arrow(p, QPointF(11.5, 14), QPointF(4, 14), kBlue, 1.4);
             Arrow(p, QPointF(11.5, 14), QPointF(20, 14), kBlue, 1.4);
         }},

        // Pictures: a gallery of framed pictures, and a painter's palette.
        {QStringLiteral("pictures-gallery"),
         [](QPainter& p) {
             // Four frames in a 2 by 2 arrangement, each with its own sky colour.
             const QRectF frames[] = {QRectF(1.5, 2.5, 9.5, 8), QRectF(13, 2.5, 9.5, 8),
                                      QRectF(1.5, 13.5, 9.5, 8), QRectF(13, 13.5, 9.5, 8)};
             const QColor skies[] = {kLightBlue, kYellow, kOrange, kLightBlue};
             for (int i = 0; i < 4; ++i) {
                 const QRectF& r = frames[i];
                 p.setPen(Outline());
                 p.setBrush(skies[i]);
                 p.drawRect(r);
                 // A hill in each picture.
                 p.setPen(Qt::NoPen);
                 p.setBrush(kGreen);
                 // The hill has no outline. It is inset 0.6 from the frame's bottom corners, with
                 // its peak 40 % across and 3.5 below the top.
                 p.drawPolygon(QPolygonF({QPointF(r.left() + 0.6, r.bottom() - 0.6),
                                          QPointF(r.left() + r.width() * 0.4, r.top() + 3.5),
                                          QPointF(r.right() - 0.6, r.bottom() - 0.6)}));
             }
         }},
        {QStringLiteral("palette-edit"),
         [](QPainter& p) {
             QPainterPath board;
             board.addEllipse(QRectF(1, 3, 20, 16));
             QPainterPath thumb;
             thumb.addEllipse(QRectF(11, 12, 5, 4.5));
             p.setPen(Outline(QColor(0x8a, 0x5a, 0x20)));
             p.setBrush(QColor(0xe8, 0xc8, 0x90));
             // Subtracting the thumb ellipse leaves a real hole in the board instead of a
             // painted-over spot.
             p.drawPath(board.subtracted(thumb));
             const QPointF dots[] = {QPointF(6, 8), QPointF(11, 6.5), QPointF(16, 8.5),
                                     QPointF(5.5, 13.5)};
             const QColor colours[] = {kRed, kYellow, kBlue, kGreen};
             p.setPen(Qt::NoPen);
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(colours[i]);
                 p.drawEllipse(dots[i], 2.2, 2.2);
             }
             // The pencil's tip is at the bottom edge and its body runs up and right over the
             // palette.
             Pencil(p, QPointF(13, 23), 12);
         }},

        // Turbo data: the bolt, and what happens to it.
        {QStringLiteral("turbo-delete"),
         [](QPainter& p) {
             Bolt(p, QRectF(2, 1, 14, 20));
             Badge(p, QPointF(17.5, 17.5), 5, kRed, sgCross);
         }},
        {QStringLiteral("turbo-copy"),
         [](QPainter& p) {
             // The sheet is drawn first so the bolt lies over its upper left.
             Sheet(p, QRectF(9, 6, 13, 16), 3);
             Bolt(p, QRectF(1, 1, 12, 17));
         }},
        {QStringLiteral("turbo-cut"),
         [](QPainter& p) {
             Bolt(p, QRectF(1, 1, 11, 16));
             // The scissors are drawn after the bolt and overlap its lower right.
             Scissors(p, QRectF(10, 6, 13, 17));
         }},
        {QStringLiteral("turbo-paste"),
         [](QPainter& p) {
             Clipboard(p, QRectF(6, 4, 15, 18));
             Bolt(p, QRectF(1, 1, 11, 16));
         }},

        // The sibling programs a block is edited with.
        {QStringLiteral("edit-with-quillpad"),
         [](QPainter& p) {
             Sheet(p, QRectF(2, 3, 13, 18), 4);
             p.setPen(Outline(kInk, 1.0));
             p.setBrush(kPaper);
             QPainterPath feather;
             // Two cubic curves form the feather's outline. A straight shaft is then drawn from
             // the quill end.
             feather.moveTo(11, 21);
             feather.cubicTo(13, 13, 17, 5, 23, 1);
             feather.cubicTo(22, 8, 18, 15, 11, 21);
             p.drawPath(feather);
             p.drawLine(QPointF(11, 21), QPointF(19, 8));
         }},
        {QStringLiteral("edit-with-kolorist"),
         [](QPainter& p) {
             QPainterPath palette;
             palette.addEllipse(QRectF(2, 4, 20, 16));
             QPainterPath hole;
             hole.addEllipse(QRectF(13, 13, 4, 4));
             p.setPen(Outline(QColor(0x8a, 0x60, 0x30)));
             p.setBrush(QColor(0xe8, 0xc8, 0x98));
             // As with palette-edit, the thumb hole is cut out of the path rather than painted.
             p.drawPath(palette.subtracted(hole));
             p.setPen(Qt::NoPen);
             const std::pair<QPointF, QColor> paints[] = {
                 {QPointF(7, 9), kRed},   {QPointF(12, 7.5), kYellow},
                 {QPointF(17, 9), kGreen}, {QPointF(7, 14.5), kBlue}};
             for (const auto& [at, colour] : paints) {
                 p.setBrush(colour);
                 p.drawEllipse(at, 2, 2);
             }
         }},
        {QStringLiteral("edit-with-opforge"),
         [](QPainter& p) {
             // An anvil with a hammer: where machine code is forged.
             p.setPen(Outline());
             p.setBrush(QColor(0x60, 0x66, 0x70));
             p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(20, 13), QPointF(20, 16),
                                      QPointF(15, 17), QPointF(17, 21), QPointF(6, 21),
                                      QPointF(8, 17), QPointF(4, 16)}));
             p.save();
             // The hammer is drawn in a frame turned 30° counterclockwise about (13, 8). The
             // handle runs along x from -1 to 9, and the head covers x -4 to 0.
             p.translate(13, 8);
             p.rotate(-30);
             p.setBrush(QColor(0x9a, 0x6a, 0x30));
             p.drawRect(QRectF(-1, -1, 10, 2.2));
             p.setBrush(QColor(0xa8, 0xae, 0xb8));
             p.drawRect(QRectF(-4, -3.5, 4, 7));
             p.restore();
         }},

        // Blocks to another running Tapeloom.
        {QStringLiteral("send-insert"),
         [](QPainter& p) {
             Window(p, QRectF(9, 2, 14, 20));
             // The light blue block inside the window is the one already there. In send-insert it
             // sits low and the arrow points above it; in send-append it sits high and the arrow
             // points below it.
             Block(p, QRectF(11, 13, 10, 4), kLightBlue);
             Block(p, QRectF(1, 9, 9, 5));
             Arrow(p, QPointF(5, 14), QPointF(11, 15), kGreen, 1.6);
         }},
        {QStringLiteral("send-append"),
         [](QPainter& p) {
             Window(p, QRectF(9, 2, 14, 20));
             Block(p, QRectF(11, 8, 10, 4), kLightBlue);
             Block(p, QRectF(1, 12, 9, 5));
             Arrow(p, QPointF(5, 17), QPointF(12, 19), kGreen, 1.6);
         }},

        // The composer's memory editor.
        {QStringLiteral("bytes-insert-file"),
         [](QPainter& p) {
             // The sheet is drawn over the byte grid's upper left, and the arrow leads into the
             // grid.
             Bytes(p, QRectF(9, 8, 14, 14));
             Sheet(p, QRectF(1, 1, 10, 13), 2);
             Arrow(p, QPointF(6, 15), QPointF(10, 19), kGreen, 1.6);
         }},
        {QStringLiteral("bytes-add-file"),
         [](QPainter& p) {
             Sheet(p, QRectF(3, 2, 13, 18), 3);
             Badge(p, QPointF(17.5, 17.5), 5, kGreen, sgPlus);
         }},
        {QStringLiteral("bytes-insert-buffer"),
         [](QPainter& p) {
             Bytes(p, QRectF(8, 8, 15, 15));
             Arrow(p, QPointF(1, 4), QPointF(9, 11), kGreen, 2.0);
         }},
        {QStringLiteral("bytes-add-buffer"),
         [](QPainter& p) {
             Bytes(p, QRectF(1, 1, 15, 15));
             Badge(p, QPointF(17.5, 17.5), 5, kGreen, sgPlus);
         }},
        {QStringLiteral("bytes-delete"),
         [](QPainter& p) {
             Bytes(p, QRectF(1, 1, 15, 15));
             Badge(p, QPointF(17.5, 17.5), 5, kRed, sgCross);
         }},
    };
    return pictograms;
}

} // namespace

bool HasPictogram(const QString& name) {
    // A map key is unique, so count here is 0 or 1.
    return Pictograms().count(name) != 0;
}

bool DrawPictogram(QPainter& painter, const QString& name, const QRectF& rect) {
    auto found = Pictograms().find(name);
    // Both calls return the same static map, so find's iterator can be compared with end(). An
    // unknown name returns false with the painter untouched.
    if (found == Pictograms().end()) return false;
    // save and restore bracket the antialiasing hint and the transform, so the caller's painter
    // comes back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing fills a square of the shorter side, centred in rect, with the 24-unit grid
    // scaled onto it. Example: a 32 by 20 rect gives side 20, origin at (left + 6, top), and a
    // scale of 20 / 24 ≈ 0.83. Pen widths scale by the same factor.
    double side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    found->second(painter);
    painter.restore();
    return true;
}
