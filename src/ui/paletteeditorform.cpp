// SPDX-License-Identifier: GPL-3.0-or-later
#include "paletteeditorform.h"

#include "controls/okcancelrow.h"

#include "controls/hexcolourpicker.h"
#include "controls/spectrumcolourgrid.h"
#include "formats/picture/ulapalettefile.h"
#include "qtprompt.h"
#include "shell/fileio.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One caption per CLUT, in index order, so caption i is placed directly above grid i in the loop
// below.
constexpr std::array<const char*, kUlaPlusClutCount> kGridLabels = {
    "BRIGHT 0; FLASH 0 (CLUT 0):", "BRIGHT 1; FLASH 0 (CLUT 1):", "BRIGHT 0; FLASH 1 (CLUT 2):",
    "BRIGHT 1; FLASH 1 (CLUT 3):"};
constexpr std::array<const char*, 3> kComponentLabels = {"Red:", "Green:", "Blue:"};
// The maxima are indexed 0 red, 1 green, 2 blue. This is the same order as ComponentOf,
// SetComponentOf and the componentEdits_ and componentBars_ arrays.
constexpr std::array<int, 3> kComponentMaximum = {kUlaPlusRedMaximum, kUlaPlusGreenMaximum,
                                                  kUlaPlusBlueMaximum};

// Maps a component index to a field: 0 is red, 1 is green, and any other index falls through to
// blue.
int ComponentOf(const TUlaPlusComponents& parts, std::size_t component) {
    return component == 0 ? parts.red : component == 1 ? parts.green : parts.blue;
}

// Uses the same index mapping as ComponentOf. The conditional expression yields a reference to the
// chosen field, so the assignment writes into parts itself.
void SetComponentOf(TUlaPlusComponents& parts, std::size_t component, int value) {
    (component == 0 ? parts.red : component == 1 ? parts.green : parts.blue) = value;
}

} // namespace

// session_ is built in the initializer list, before any widget exists, because every control's
// initial state and the closing ShowSelection call read from it.
TPaletteEditorForm::TPaletteEditorForm(QWidget* parent,
                                       std::span<const std::uint8_t, kPaletteSize> bytes)
    : QDialog(parent), session_(std::make_unique<TPaletteEditorSession>(SharedPalette(), bytes)) {
    setWindowTitle(QStringLiteral("Palette editor"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select destination color:"), this));
    for (int clut = 0; clut < kUlaPlusClutCount; ++clut) {
        left->addWidget(
            new QLabel(QString::fromLatin1(kGridLabels[static_cast<std::size_t>(clut)]), this));
        // SetClut gives each grid its index, so Clut() can later turn a click on that grid back
        // into a palette entry.
        auto* grid = new TSpectrumColourGrid(this);
        grid->SetClut(clut);
        grid->OnColourClick = [this](TSpectrumColourGrid& sender, int button, bool isPaper) {
            GridClicked(sender, button, isPaper);
        };
        // Kept by CLUT index so that ShowSelection and PaletteChanged can reach the grid that
        // holds a given entry.
        grids_[static_cast<std::size_t>(clut)] = grid;
        left->addWidget(grid);
    }
    // The placeholder text is replaced by ShowSelection at the end of construction.
    currentColour_ = new QLabel(QStringLiteral("Current color:"), this);
    left->addWidget(currentColour_);
    left->addStretch(1);

    auto* adjust = new QGroupBox(QStringLiteral("Adjust colors:"), this);
    auto* components = new QGridLayout;
    // Each component gets a spin box and a scroll bar with the same range. Both report to
    // ComponentChanged with the same index, and that method keeps the pair in step.
    for (std::size_t i = 0; i < kComponents; ++i) {
        auto* edit = new QSpinBox(adjust);
        auto* bar = new QScrollBar(Qt::Horizontal, adjust);
        edit->setRange(0, kComponentMaximum[i]);
        bar->setRange(0, kComponentMaximum[i]);
        // With a page step of 1, a click on the bar's track moves the value by one, just like the
        // arrows do.
        bar->setPageStep(1);
        // Each component takes two grid rows: the label and spin box on row 2i, and the bar across
        // both columns on row 2i+1. For example, green (i = 1) uses rows 2 and 3.
        const int row = static_cast<int>(i) * 2;
        auto* label = new QLabel(QString::fromLatin1(kComponentLabels[i]), adjust);
        label->setBuddy(edit);
        components->addWidget(label, row, 0);
        components->addWidget(edit, row, 1);
        components->addWidget(bar, row + 1, 0, 1, 2);
        connect(edit, &QSpinBox::valueChanged, this,
                [this, i](int value) { ComponentChanged(i, value); });
        connect(bar, &QScrollBar::valueChanged, this,
                [this, i](int value) { ComponentChanged(i, value); });
        componentEdits_[i] = edit;
        componentBars_[i] = bar;
    }
    // Column 1, where the spin boxes sit, takes any extra width.
    components->setColumnStretch(1, 1);
    picker_ = new THexColourPicker(adjust);
    picker_->OnColourChosen = [this](const QColor& colour) { ColourPicked(colour); };
    // Giving adjust as the parent installs this layout on the group box, so the component rows and
    // the picker appear inside it.
    auto* right = new QVBoxLayout(adjust);
    right->addLayout(components);
    right->addWidget(picker_, 1);

    auto* columns = new QHBoxLayout;
    // The stretch factors 3 and 2 split any extra width between the grid column and the adjust
    // group.
    columns->addLayout(left, 3);
    columns->addWidget(adjust, 2);

    TOkCancelRow buttons = MakeOkCancelRow(this);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons.layout);

    // Marks the session's initial selection in its grid and loads that entry's parts and colour
    // text before the dialog is first shown.
    ShowSelection();
    // expandedTo keeps the larger of each dimension, so the dialog opens at least 620 by 460.
    resize(sizeHint().expandedTo(QSize(620, 460)));
}

TPaletteEditorForm::~TPaletteEditorForm() = default;

bool TPaletteEditorForm::ExportTo(std::span<std::uint8_t, kPaletteSize> bytes) const {
    // result() is Accepted only after OK. The session is told whether OK was pressed and decides
    // whether bytes are written.
    return session_->ExportTo(result() == QDialog::Accepted, bytes);
}

void TPaletteEditorForm::GridClicked(TSpectrumColourGrid& grid, int button, bool isPaper) {
    // A click that released the button keeps the entry selected before.
    const int down = isPaper ? grid.PaperColour() : grid.InkColour();
    // After the click, the grid's ink or paper mark is compared with the button. If they match,
    // the click set the mark and that entry becomes selected; otherwise the selection stays.
    // ShowSelection then re-marks every grid, which also clears the old mark in other grids.
    if (down == button) session_->SelectEntry(PaletteEntryOf(grid.Clut(), button, isPaper));
    ShowSelection();
}

void TPaletteEditorForm::ShowSelection() {
    const TPaletteButton selected = PaletteButtonOf(session_->SelectedEntry());
    for (TSpectrumColourGrid* grid : grids_) {
        // Only the grid whose CLUT holds the selected entry gets a mark, in ink or paper as the
        // entry requires. Every other grid, and the unused role, gets -1.
        const bool here = grid->Clut() == selected.clut;
        grid->SetInkColour(here && !selected.paper ? selected.colour : -1);
        grid->SetPaperColour(here && selected.paper ? selected.colour : -1);
    }
    const TUlaPlusComponents parts = session_->Components();
    for (std::size_t i = 0; i < kComponents; ++i) {
        // The blockers stop setValue from emitting valueChanged, so loading an entry's parts does
        // not loop back through ComponentChanged into the session. They release at the end of each
        // iteration.
        const QSignalBlocker blockEdit(componentEdits_[i]);
        const QSignalBlocker blockBar(componentBars_[i]);
        componentEdits_[i]->setValue(ComponentOf(parts, i));
        componentBars_[i]->setValue(ComponentOf(parts, i));
    }
    currentColour_->setText(QString::fromLatin1(session_->CurrentColourText()));
}

void TPaletteEditorForm::ComponentChanged(std::size_t component, int value) {
    // A spin edit and its scroll bar follow each other; only a value the
    // partner does not show yet changes the entry.
    QSpinBox* edit = componentEdits_[component];
    QScrollBar* bar = componentBars_[component];
    // When the control that moved already matches its partner, nothing is written. Example: the
    // spin box goes from 3 to 5 while the bar shows 3; they differ, so both are set to 5 with
    // signals blocked, and the entry is updated once.
    if (edit->value() == bar->value()) return;
    {
        const QSignalBlocker blockEdit(edit);
        const QSignalBlocker blockBar(bar);
        edit->setValue(value);
        bar->setValue(value);
    }
    // Read, modify, write: all three parts are copied, one is replaced and all are stored back, so
    // the other two components are kept.
    TUlaPlusComponents parts = session_->Components();
    SetComponentOf(parts, component, value);
    session_->SetComponents(parts);
    // The selection did not move, so only the entry's grid and the colour label are refreshed
    // rather than calling ShowSelection.
    PaletteChanged();
}

void TPaletteEditorForm::ColourPicked(const QColor& colour) {
    session_->SetFromRgb(colour.red(), colour.green(), colour.blue());
    // ShowSelection loads the parts the session holds after SetFromRgb into the spin boxes and
    // bars, rather than the picked colour's own values.
    ShowSelection();
    PaletteChanged();
}

void TPaletteEditorForm::PaletteChanged() {
    // Only the grid of the selected entry's CLUT is repainted, because only that entry changed.
    grids_[static_cast<std::size_t>(PaletteButtonOf(session_->SelectedEntry()).clut)]->Repaint();
    currentColour_->setText(QString::fromLatin1(session_->CurrentColourText()));
}

bool EditUlaPalette(QWidget* parent, TUlaPlusBytes& bytes) {
    TPaletteEditorForm form(parent, bytes);
    const bool confirmed = form.exec() == QDialog::Accepted;
    // ExportTo is always called, but it writes only after OK. The return value is confirmed, not
    // ExportTo's result, so OK without any change still gives true.
    form.ExportTo(bytes);
    return confirmed;
}

bool EditUlaPalette(QWidget* parent, std::vector<std::uint8_t>& bytes) {
    // The copy below fills a fixed array of kPaletteSize bytes, so any other length is refused
    // before anything is shown.
    if (bytes.size() != static_cast<std::size_t>(kPaletteSize)) return false;
    TUlaPlusBytes palette{};
    std::copy(bytes.begin(), bytes.end(), palette.begin());
    const bool confirmed = EditUlaPalette(parent, palette);
    // palette started as a copy of bytes, so copying it back leaves bytes unchanged when nothing
    // was exported.
    std::copy(palette.begin(), palette.end(), bytes.begin());
    return confirmed;
}

std::optional<TUlaPlusBytes> ReadUlaPaletteFile(QWidget* parent, const std::string& fileName,
                                                TPrompt* prompt) {
    TQtPrompt boxes(parent);
    // boxes is always constructed but is used only when the caller passes no prompt.
    TPrompt& messages = prompt ? *prompt : boxes;
    TFileReadResult file = ReadWholeFile(fileName);
    if (!file.ok) {
        // A file that cannot be read is reported with kUlaPaletteNotATapeMessage, not with a
        // separate read-error text.
        messages.ShowMessage(kUlaPaletteNotATapeMessage);
        return std::nullopt;
    }
    TUlaPaletteFileResult result = ReadUlaPaletteFile(file.bytes.Span(), fileName);
    if (!result.ok) {
        // When the bytes are read but rejected, the parser's own message is shown instead.
        messages.ShowMessage(result.message);
        return std::nullopt;
    }
    return result.palette;
}
