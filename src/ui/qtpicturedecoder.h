// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform's image readers as the core's picture decoder, and the
// conversions between the core's RGBA pictures and Qt images.

#include "formats/picture/rgbaimage.h"

#include <QImage>

// Registers Qt's BMP, GIF, JPEG and PNG readers for picture blocks.
void InstallQtPictureDecoder();
QImage ToQImage(const TRgbaImage& picture);
TRgbaImage FromQImage(const QImage& image);
