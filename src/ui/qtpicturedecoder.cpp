// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtpicturedecoder.h"

#include "formats/picture/blockpicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>

namespace {

// Qt's own guard against images that would need huge buffers, in MiB.
constexpr int kAllocationLimitMb = 128;

// Matching is case-sensitive: "jpg" or any word not listed gives an empty array, which
// DecodeWithQt takes as a format it cannot decode.
QByteArray FormatOfWord(std::string_view word) {
    if (word == "JPG" || word == "JPEG") return "jpeg";
    if (word == "PNG") return "png";
    if (word == "GIF") return "gif";
    if (word == "BMP") return "bmp";
    return {};
}

// The decoder handed to SetPictureDecoder: nullopt for an unknown format, an oversized picture or
// undecodable bytes, otherwise the pixels in RGBA order.
std::optional<TRgbaImage> DecodeWithQt(std::span<const std::uint8_t> bytes, std::string_view word) {
    QByteArray format = FormatOfWord(word);
    if (format.isEmpty()) return std::nullopt;
    // fromRawData wraps the span without copying, so the bytes must outlive the reader; both live
    // only within this call.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kAllocationLimitMb);
    // The size the header claims decides before any pixel is decoded.
    QSize size = reader.size();
    // An invalid size, a header Qt cannot read ahead, does not reject the picture; the decoded
    // image is checked again below.
    if (size.isValid() && !IsDrawablePictureSize(size.width(), size.height())) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || !IsDrawablePictureSize(image.width(), image.height()))
        return std::nullopt;
    return FromQImage(image);
}

} // namespace

void InstallQtPictureDecoder() {
    SetPictureDecoder(DecodeWithQt);
}

QImage ToQImage(const TRgbaImage& picture) {
    // An empty picture gives a null QImage.
    if (picture.Empty()) return {};
    // Each pixel is one 32-bit word, the four bytes of Format_RGBA8888, so each row copy is width
    // times four bytes.
    QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y),
                    picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
    return image;
}

TRgbaImage FromQImage(const QImage& image) {
    // Converting first makes every input, such as an indexed GIF or an RGB JPEG, four bytes per
    // pixel before the rows are copied.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    TRgbaImage picture(rgba.width(), rgba.height());
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    rgba.constScanLine(y),
                    static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
    return picture;
}
