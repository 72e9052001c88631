// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockclipboard.h"

#include "model/transfer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
QString MimeType() { return QString::fromLatin1(kClipboardMimeType); }
} // namespace

// Every change to the desktop clipboard, from this program or another, announces availability
// again, even when it has not changed.
TBlockClipboard::TBlockClipboard(QObject* parent) : QObject(parent) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { emit availabilityChanged(HasBlocks()); });
}

// Only the format is checked; the blocks are decoded just at Paste.
bool TBlockClipboard::HasBlocks() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(MimeType());
}

// When encoding fails the clipboard keeps its old content and error, when given, gets the
// encoder's message. The new QMimeData passes to the clipboard, which owns it from then on.
bool TBlockClipboard::Copy(const TSpectrumFile& file, QString* error) {
    TClipboardBytes bytes = EncodeClipboardBlocks(file);
    if (!bytes.ok) {
        if (error) *error = QString::fromLatin1(bytes.message.c_str());
        return false;
    }
    auto* data = new QMimeData;
    data->setData(MimeType(), QByteArray(reinterpret_cast<const char*>(bytes.bytes.data()),
                                         static_cast<qsizetype>(bytes.bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

// A clipboard without the format gives false and leaves error untouched, so only a decoding
// failure fills in a message.
bool TBlockClipboard::Paste(TSpectrumFile& file, QString* error) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(MimeType())) return false;
    QByteArray bytes = data->data(MimeType());
    std::string message;
    bool ok = DecodeClipboardBlocks(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())),
        file, message);
    if (!ok && error) *error = QString::fromLatin1(message.c_str());
    return ok;
}
