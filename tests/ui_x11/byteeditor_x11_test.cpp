// SPDX-License-Identifier: GPL-3.0-or-later
// The block content dialog on a real display: a block in hexadecimal with a
// selection; the screenshot is kept for a look.

#include "ui/blockcontentform.h"
#include "ui/byteeditor.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

// A tape header for a CODE file "tapeloom" at 32768, then the start of its code.
TByteBuffer HeaderAndCode() {
    TByteBuffer bytes = {0x00, 0x03, 't',  'a',  'p',  'e',  'l',  'o',  'o', 'm',
                         ' ',  ' ',  0x2C, 0x00, 0x00, 0x80, 0x00, 0x80, 0x4F};
    const TByteBuffer code = {0xFF, 0xF3, 0x21, 0x00, 0x40, 0x11, 0x01, 0x40, 0x01,
                              0xFF, 0x1A, 0x36, 0x00, 0xED, 0xB0, 0x3E, 0x02, 0xD3,
                              0xFE, 0xC9, 'H',  'e',  'l',  'l',  'o'};
    bytes.insert(bytes.end(), code.begin(), code.end());
    return bytes;
}

TEST(ByteEditorOnDisplay, BlockInHexWithSelection) {
    TBlockContentForm form;
    TByteEditor* editor = form.Editor();
    const QColor selection(0, 84, 166);
    editor->SetSelectionColor(selection);
    editor->SetSelectionTextColor(Qt::white);
    editor->SetStartAddress(32768);
    QImage shot;
    QString firstAddress;
    QTimer::singleShot(0, &form, [&] {
        WaitForExposed(form);
        form.HexadecimalAction()->trigger();
        editor->SetSelection(2, 11); // the file name
        QApplication::processEvents();
        firstAddress = editor->model()->index(1, 0).data().toString();
        shot = form.grab().toImage();
        form.OkButton()->click();
    });
    form.Execute(HeaderAndCode(), 4, 5);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/byteeditor-hex-selection.png"));
    EXPECT_EQ(firstAddress, QStringLiteral("8008"));
    // Ten selected cells and their characters in the text column are filled
    // with the selection colour.
    int selected = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == selection) ++selected;
    EXPECT_GT(selected, 10 * 30 * 12);
}

} // namespace
