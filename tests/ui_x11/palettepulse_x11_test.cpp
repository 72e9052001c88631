// SPDX-License-Identifier: GPL-3.0-or-later
// The palette editor and the pulse sequence editor on a real display; the
// screenshots are kept for a look. Each dialog must show all its controls
// with room to spare, and the palette grids must show the edited colours.

#include "ui/controls/databasegrid.h"
#include "ui/controls/hexcolourpicker.h"
#include "ui/controls/spectrumcolourgrid.h"
#include "ui/paletteeditorform.h"
#include "ui/pulsesequenceeditorform.h"

#include "formats/picture/rgbaimage.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "waitforexposed.h"

#include <gtest/gtest.h>

namespace {

// Whether widget lies wholly inside its window, at a visible size.
bool ShownWhole(const QWidget& widget) {
    const QWidget* window = widget.window();
    const QRect inWindow(widget.mapTo(window, QPoint(0, 0)), widget.size());
    return widget.isVisible() && widget.width() > 8 && widget.height() > 8 &&
           window->rect().contains(inWindow);
}

TEST(PaletteAndPulseEditorsOnDisplay, PaletteEditor) {
    SharedPalette().ResetToDefault();
    TUlaPlusBytes bytes{};
    // A ramp through green, red and blue so every swatch differs.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    TPaletteEditorForm form(nullptr, bytes);
    form.show();
    WaitForExposed(form);
    form.Grid(2)->ClickButton(6, true);
    form.Picker()->Field()->ChooseAt(form.Picker()->Field()->CellCentre(4, -2));
    WaitForExposed(form);

    for (int clut = 0; clut < kUlaPlusClutCount; ++clut)
        EXPECT_TRUE(ShownWhole(*form.Grid(clut))) << clut;
    EXPECT_TRUE(ShownWhole(*form.Picker()));
    EXPECT_TRUE(ShownWhole(*form.OkButton()));
    EXPECT_TRUE(ShownWhole(*form.CancelButton()));
    EXPECT_TRUE(form.CurrentColourLabel()->text().startsWith(QStringLiteral("Current color: [")));

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/palette-editor.png"));
    // The picked colour shows in its swatch.
    TSpectrumColourGrid* grid = form.Grid(2);
    const QPoint swatch = grid->mapTo(&form, grid->ButtonRect(6, true).center());
    const std::uint32_t rgb = SharedPalette().GetColor(2 * 16 + 8 + 6);
    EXPECT_EQ(QColor(shot.pixel(swatch * shot.devicePixelRatio())),
              QColor(int(RedOf(rgb)), int(GreenOf(rgb)), int(BlueOf(rgb))));
}

TEST(PaletteAndPulseEditorsOnDisplay, PulseSequenceEditor) {
    TPulseSequenceEditorForm pulses(nullptr, TPulseSequenceOptions::TzxPulseSequence());
    ASSERT_TRUE(pulses.Load("2168 *200, 667, 735, 855 *40, 1710 *30"));
    pulses.show();
    WaitForExposed(pulses);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             pulses.PulseEditor(), pulses.StatusLine(), pulses.OkButton(), pulses.CancelButton()})
        EXPECT_TRUE(ShownWhole(*widget)) << widget->objectName().toStdString();
    EXPECT_FALSE(pulses.OkButton()->isEnabled());
    const QImage pulseShot = pulses.grab().toImage();
    ASSERT_FALSE(pulseShot.isNull());
    pulseShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/pulse-sequence-editor.png"));

    const std::vector<std::string> symbols = {"#0: Pol.:Opposite as current; Pulses:2168",
                                              "#1: Pol.:Opposite as current; Pulses:667, 735"};
    TPulseSequenceEditorForm stream(nullptr,
                                    TPulseSequenceOptions::GeneralizedPilotStream(symbols));
    ASSERT_TRUE(stream.Load("#0 *8063, #1"));
    stream.show();
    WaitForExposed(stream);
    stream.PulseEditor()->SelectCell(1, 2);
    WaitForExposed(stream);
    EXPECT_TRUE(ShownWhole(*stream.PulseEditor()));
    const QImage streamShot = stream.grab().toImage();
    ASSERT_FALSE(streamShot.isNull());
    streamShot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/pulse-sequence-editor-symbols.png"));
}

} // namespace
