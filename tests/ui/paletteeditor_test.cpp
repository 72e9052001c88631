// SPDX-License-Identifier: GPL-3.0-or-later
// The palette editor dialog: the grids, the colour parts and the picker
// change the selected entry, the shared palette shows the edit while the
// dialog is open and is put back after OK and after Cancel, and palette
// loader tapes are read or refused with the reason.

#include "ui/controls/hexcolourpicker.h"
#include "ui/controls/spectrumcolourgrid.h"
#include "ui/help/helpcontext.h"
#include "ui/paletteeditorform.h"

#include "formats/picture/rgbaimage.h"
#include "formats/picture/ulapalettefile.h"
#include "model/userprompt.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills the bytes with start, start + 7, start + 14 and so on, wrapping modulo 256 through the
// cast; Ramp(1) gives 60 at index 45, since 1 + 315 = 316 and 316 - 256 = 60.
TUlaPlusBytes Ramp(std::uint8_t start) {
    TUlaPlusBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(start + i * 7);
    return bytes;
}

// Every grid with its ink and paper buttons that are down, "c:ink/paper".
std::string DownButtons(const TPaletteEditorForm& form) {
    // -1 means no button of that kind is down; "0:0/-1" is grid 0 with ink 0 down and no paper
    // down.
    std::string text;
    for (int clut = 0; clut < kUlaPlusClutCount; ++clut)
        text += std::to_string(clut) + ":" + std::to_string(form.Grid(clut)->InkColour()) + "/" +
                std::to_string(form.Grid(clut)->PaperColour()) + " ";
    return text;
}

// The red, green and blue values as the spin boxes show them.
TUlaPlusComponents ShownComponents(const TPaletteEditorForm& form) {
    return {form.RedEdit()->value(), form.GreenEdit()->value(), form.BlueEdit()->value()};
}

// Runs then once the modal dialog of type T is up.
template <typename T> void WhenModal(std::function<void(T&)> then) {
    // Fires once the modal dialog's loop runs; the callback has to close the dialog, or the call
    // that opened it does not return.
    QTimer::singleShot(0, [then] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        then(*dialog);
    });
}

// Starts from the default palette with one colour changed, so the tests can tell whether the
// dialog puts back exactly the earlier state.
void SetSharedState() {
    SharedPalette().ResetToDefault();
    SharedPalette().SetColor(true, false, false, 2, PackRgb(9, 8, 7));
}

// A new form selects entry 0, so only ink 0 of grid 0 is down and the parts show byte 0; the bars
// mirror the spin boxes, and the shared palette is in ULA Plus mode while the form is open.
TEST(PaletteEditorForm, OpensOnEntryZeroWithOnlyItsButtonDown) {
    SetSharedState();
    const TUlaPlusBytes bytes = Ramp(33);
    TPaletteEditorForm form(nullptr, bytes);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Palette editor"));
    EXPECT_EQ(HelpPageOf(form.Grid(1)), QStringLiteral("palette.html"));
    EXPECT_EQ(DownButtons(form), "0:0/-1 1:-1/-1 2:-1/-1 3:-1/-1 ");
    EXPECT_EQ(ShownComponents(form), SplitUlaPlusByte(bytes[0]));
    EXPECT_EQ(form.RedBar()->value(), form.RedEdit()->value());
    EXPECT_EQ(form.CurrentColourLabel()->text().toStdString(), form.Session().CurrentColourText());
    EXPECT_EQ(form.OkButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(SharedPalette().UlaPlusMode());
}

// An entry is the grid number times 16, plus 8 for paper, plus the colour: paper 5 of grid 2 is 32
// + 8 + 5 = 45, and ink 7 of grid 3 is 48 + 7 = 55. A press in one grid releases the button of the
// previous one.
TEST(PaletteEditorForm, GridClicksSelectTheEntryAndKeepOneButtonDown) {
    SetSharedState();
    const TUlaPlusBytes bytes = Ramp(1);
    TPaletteEditorForm form(nullptr, bytes);
    form.Grid(2)->ClickButton(5, true);
    EXPECT_EQ(form.Session().SelectedEntry(), 2 * 16 + 8 + 5);
    EXPECT_EQ(DownButtons(form), "0:-1/-1 1:-1/-1 2:-1/5 3:-1/-1 ");
    EXPECT_EQ(ShownComponents(form), SplitUlaPlusByte(bytes[45]));
    // Clicking the button that is down releases it, which keeps the entry.
    form.Grid(2)->ClickButton(5, true);
    EXPECT_EQ(form.Session().SelectedEntry(), 45);
    EXPECT_EQ(DownButtons(form), "0:-1/-1 1:-1/-1 2:-1/5 3:-1/-1 ");
    form.Grid(3)->ClickButton(7, false);
    EXPECT_EQ(form.Session().SelectedEntry(), 55);
    EXPECT_EQ(DownButtons(form), "0:-1/-1 1:-1/-1 2:-1/-1 3:7/-1 ");
    EXPECT_FALSE(form.Session().Changed()) << "selecting changes nothing";
}

// Grid 1 ink 3 is entry 16 + 3 = 19. The byte is green times 32 plus red times 4 plus blue, so 6 *
// 32 + 5 * 4 + 2 = 214; each spin box and its bar follow each other, and the shared palette shows
// the new colour at once.
TEST(PaletteEditorForm, ComponentsFollowEachOtherAndChangeTheEntry) {
    SetSharedState();
    TUlaPlusBytes bytes{};
    TPaletteEditorForm form(nullptr, bytes);
    form.Grid(1)->ClickButton(3, false); // entry 19
    form.RedEdit()->setValue(5);
    EXPECT_EQ(form.RedBar()->value(), 5);
    form.GreenBar()->setValue(6);
    EXPECT_EQ(form.GreenEdit()->value(), 6);
    form.BlueEdit()->setValue(2);
    EXPECT_EQ(form.BlueBar()->value(), 2);
    EXPECT_EQ(form.Session().SelectedByte(), 6 * 32 + 5 * 4 + 2);
    EXPECT_EQ(SharedPalette().GetColor(19), UlaPlusByteToRgb(6 * 32 + 5 * 4 + 2));
    EXPECT_TRUE(form.Session().Changed());
    EXPECT_EQ(form.CurrentColourLabel()->text().toStdString(), form.Session().CurrentColourText());
    // The ranges of the parts.
    EXPECT_EQ(form.RedEdit()->maximum(), 7);
    EXPECT_EQ(form.GreenBar()->maximum(), 7);
    EXPECT_EQ(form.BlueEdit()->maximum(), 3);
}

TEST(PaletteEditorForm, PickingPureWhiteSetsTheBrightestUlaPlusByte) {
    SetSharedState();
    TUlaPlusBytes bytes{};
    TPaletteEditorForm form(nullptr, bytes);
    // The form is shown at a fixed size and events are run, so the picker's field has its real
    // geometry before any cells are located.
    form.resize(700, 520);
    form.show();
    QApplication::processEvents();
    THexColourField* field = form.Picker()->Field();
    EXPECT_EQ(field->CellColour(0, 0), QColor(255, 255, 255));
    // Choosing white for entry 0 gives byte 0xFF, whose palette colour is 224, 224, 192 and whose
    // parts are the maxima 7, 7, 3.
    field->ChooseAt(field->CellCentre(0, 0));
    EXPECT_EQ(form.Session().SelectedByte(), 0xFF);
    EXPECT_EQ(SharedPalette().GetColor(0), PackRgb(224, 224, 192));
    EXPECT_EQ(ShownComponents(form), (TUlaPlusComponents{7, 7, 3}));
    // Every cell is found again under its own centre, and its hint tells its colour.
    for (int r = -THexColourField::kRings; r <= THexColourField::kRings; ++r)
        for (int q = -THexColourField::kRings; q <= THexColourField::kRings; ++q) {
            if (!THexColourField::IsCell(q, r)) continue;
            // 99 lies outside the rings, so a CellAt that left its outputs untouched would fail
            // the comparison.
            int foundQ = 99, foundR = 99;
            ASSERT_TRUE(field->CellAt(field->CellCentre(q, r), foundQ, foundR));
            EXPECT_EQ(foundQ, q);
            EXPECT_EQ(foundR, r);
        }
    EXPECT_EQ(THexColourField::HintText(QColor(255, 128, 0)),
              QStringLiteral("RGB(255, 128, 0)\nHex: #FF8000"));
    // At intensity 0 the cells turn black, shown here for cell (3, -2).
    form.Picker()->IntensitySlider()->setValue(0);
    EXPECT_EQ(field->CellColour(3, -2), QColor(0, 0, 0));
}

TEST(PaletteEditorForm, GridSwatchesShowTheSharedPalette) {
    SetSharedState();
    TUlaPlusBytes bytes{};
    // Entry 30 is CLUT 1 paper 6: 16 + 8 + 6.
    bytes[16 + 8 + 6] = 0b010'110'01; // CLUT 1 paper 6
    TPaletteEditorForm form(nullptr, bytes);
    TSpectrumColourGrid* grid = form.Grid(1);
    // The grid is sized by its own height-for-width, and doubling the width doubles the height.
    grid->resize(270, grid->heightForWidth(270));
    EXPECT_EQ(grid->heightForWidth(540), 2 * grid->heightForWidth(270)) << "keeps its shape";
    const QImage image = grid->grab().toImage();
    const QRect button = grid->ButtonRect(6, true);
    const std::uint32_t rgb = UlaPlusByteToRgb(bytes[30]);
    // The centre pixel of paper button 6 has the colour of byte 30 as the shared palette gives it.
    EXPECT_EQ(QColor(image.pixel(button.center())),
              QColor(int(RedOf(rgb)), int(GreenOf(rgb)), int(BlueOf(rgb))));
    // 9 is outside the colour range, so no ink button goes down and InkColour stays -1, while
    // paper 4 is accepted.
    grid->SetInkColour(9);
    EXPECT_EQ(grid->InkColour(), -1);
    grid->SetPaperColour(4);
    EXPECT_EQ(grid->PaperColour(), 4);
}

// The table covers change and no change, each with OK and Cancel: the bytes are replaced only
// after a change followed by OK, the result equals OK, and the shared palette and its mode are put
// back in every case.
TEST(EditUlaPalette, OkAndCancelReplaceTheBytesOnlyAfterAChangeAndRestoreThePalette) {
    struct TCase {
        const char* what;
        bool change;
        bool ok;
        bool replaced;
    };
    const TCase cases[] = {{"changed, OK", true, true, true},
                           {"changed, Cancel", true, false, false},
                           {"unchanged, OK", false, true, false},
                           {"unchanged, Cancel", false, false, false}};
    for (const TCase& c : cases) {
        SetSharedState();
        const TPaletteColours before = SharedPalette().Colors();
        const bool modeBefore = SharedPalette().UlaPlusMode();
        TUlaPlusBytes bytes = Ramp(3);
        const TUlaPlusBytes original = bytes;
        bool sawEditInSharedPalette = false;
        WhenModal<TPaletteEditorForm>([&](TPaletteEditorForm& form) {
            if (c.change) {
                form.Grid(0)->ClickButton(1, false);
                // Selecting ink 1 of grid 0 makes entry 1 current; green is switched between 0 and
                // 1, so the byte differs whatever its earlier value.
                form.GreenEdit()->setValue(form.GreenEdit()->value() == 0 ? 1 : 0);
                sawEditInSharedPalette =
                    SharedPalette().GetColor(1) == UlaPlusByteToRgb(form.Session().SelectedByte());
            }
            (c.ok ? form.OkButton() : form.CancelButton())->click();
        });
        EXPECT_EQ(EditUlaPalette(nullptr, bytes), c.ok) << c.what;
        EXPECT_EQ(bytes != original, c.replaced) << c.what;
        if (c.replaced) {
            // Only byte 1 may change; byte 0 and every byte from 2 on stay as they were.
            EXPECT_NE(bytes[1], original[1]) << c.what;
            EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.end(), original.begin() + 2)) << c.what;
        }
        if (c.change) EXPECT_TRUE(sawEditInSharedPalette) << c.what;
        EXPECT_EQ(SharedPalette().Colors(), before) << c.what;
        EXPECT_EQ(SharedPalette().UlaPlusMode(), modeBefore) << c.what;
    }
}

// After an OK that left entry 58 (grid 3 paper 2) selected, the next dialog still opens on entry 0
// and shows the new buffer's first byte.
TEST(EditUlaPalette, ReopeningShowsEntryZeroOfTheNewPalette) {
    SetSharedState();
    TUlaPlusBytes first = Ramp(10);
    WhenModal<TPaletteEditorForm>([](TPaletteEditorForm& form) {
        form.RedEdit()->setValue(form.RedEdit()->value() == 7 ? 6 : 7);
        form.Grid(3)->ClickButton(2, true);
        form.OkButton()->click();
    });
    ASSERT_TRUE(EditUlaPalette(nullptr, first));
    TUlaPlusBytes second = Ramp(100);
    TUlaPlusComponents shown{};
    int selected = -1;
    WhenModal<TPaletteEditorForm>([&](TPaletteEditorForm& form) {
        shown = ShownComponents(form);
        selected = form.Session().SelectedEntry();
        form.CancelButton()->click();
    });
    EXPECT_FALSE(EditUlaPalette(nullptr, second));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(shown, SplitUlaPlusByte(second[0]));
}

TEST(EditUlaPalette, ABufferOfAnotherSizeIsNotEdited) {
    // A 63-byte buffer is not the palette's size; the call returns false and the buffer keeps its
    // size.
    std::vector<std::uint8_t> bytes(63, 1);
    EXPECT_FALSE(EditUlaPalette(nullptr, bytes));
    EXPECT_EQ(bytes.size(), 63u);
}

// Records each message and answers Cancel to every question.
struct TRecordingPrompt : TPrompt {
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    TPromptAnswer Ask(std::string_view, TPromptButtons) override { return TPromptAnswer::Cancel; }
    TConfirmation Confirm(std::string_view, std::string_view, TPromptButtons) override {
        return {TPromptAnswer::Cancel, false};
    }
    std::vector<std::string> messages;
};

// Builds a TAP record: a little-endian length counting the body plus the flag and parity bytes,
// then the flag, the body, and the XOR of the flag with every body byte. The 17-byte header below
// gets the length 19.
void AppendTapRecord(QByteArray& tap, std::uint8_t flag, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    tap.append(char(length & 0xFF)).append(char(length >> 8)).append(char(flag));
    std::uint8_t parity = flag;
    for (char byte : body)
        parity ^= std::uint8_t(byte);
    tap.append(body).append(char(parity));
}

QByteArray LoaderTape(const TUlaPlusBytes& palette, std::uint8_t lineNumber) {
    auto program = UlaPaletteLoaderProgram(palette);
    program[0] = lineNumber;
    QByteArray header(1, 0);
    header.append("palette   ");
    for (int word : {151, 0, 151})
        header.append(char(word & 0xFF)).append(char(word >> 8));
    QByteArray tap;
    AppendTapRecord(tap, 0x00, header);
    AppendTapRecord(tap, 0xFF, QByteArray(reinterpret_cast<const char*>(program.data()), 151));
    return tap;
}

// The good tape gives back the palette with no message; the changed loader and a missing file each
// return nothing and add one message, in that order.
TEST(ReadUlaPaletteFileDialog, ALoaderTapeIsAcceptedAndAWrongOneRefusedWithTheMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TUlaPlusBytes palette = Ramp(77);
    // Writes the bytes to a file in the temporary folder and returns the file's path.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder.filePath(name).toStdString();
    };
    TRecordingPrompt prompt;
    std::optional<TUlaPlusBytes> read =
        ReadUlaPaletteFile(nullptr, write("good.tap", LoaderTape(palette, 0)), &prompt);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, palette);
    EXPECT_TRUE(prompt.messages.empty());

    EXPECT_FALSE(ReadUlaPaletteFile(nullptr, write("line1.tap", LoaderTape(palette, 1)), &prompt));
    EXPECT_FALSE(
        ReadUlaPaletteFile(nullptr, folder.filePath("missing.tap").toStdString(), &prompt));
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{
                                   "Basic program needs specified palette loader!",
                                   "File must be a TAP file containing an ULA Plus palette!"}));
}

} // namespace
