// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small drawn pictures for the actions: the desktop's usual ones (documents,
// folder, disk, clipboard, arrows ...) for when no icon theme has them, and
// the program's own (tape blocks exploded, joined, turbo data, the sibling
// programs ...), which no theme has. Drawn as shapes, so they stay sharp at
// every display size.

#include <QRectF>
#include <QString>

class QPainter;

// Draws the named pictogram into rect; false for a name it does not know.
bool DrawPictogram(QPainter& painter, const QString& name, const QRectF& rect);
bool HasPictogram(const QString& name);
