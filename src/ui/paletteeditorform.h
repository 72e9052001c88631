// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Palette editor": the 64 ULAplus palette entries as four colour grids (one
// per CLUT: BRIGHT and FLASH), the selected entry's red, green and blue parts
// as spin edits with scroll bars, and a hexagonal colour picker. While the
// dialog is open the shared palette shows the entries being edited; it is
// put back when the dialog goes, whether OK or Cancel closed it.

#include "editors/paletteeditor.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class THexColourPicker;
class TPrompt;
class TSpectrumColourGrid;

class TPaletteEditorForm : public QDialog {
    Q_OBJECT
  public:
    // Opens a session on bytes: the shared palette shows them from now on.
    TPaletteEditorForm(QWidget* parent, std::span<const std::uint8_t, kPaletteSize> bytes);
    ~TPaletteEditorForm() override;

    // After the dialog closed: with OK and a change, bytes take the edited
    // entries; returns whether they did.
    bool ExportTo(std::span<std::uint8_t, kPaletteSize> bytes) const;

    const TPaletteEditorSession& Session() const { return *session_; }
    TSpectrumColourGrid* Grid(int clut) const { return grids_[static_cast<std::size_t>(clut)]; }
    QSpinBox* RedEdit() const { return componentEdits_[0]; }
    QSpinBox* GreenEdit() const { return componentEdits_[1]; }
    QSpinBox* BlueEdit() const { return componentEdits_[2]; }
    QScrollBar* RedBar() const { return componentBars_[0]; }
    QScrollBar* GreenBar() const { return componentBars_[1]; }
    QScrollBar* BlueBar() const { return componentBars_[2]; }
    THexColourPicker* Picker() const { return picker_; }
    QLabel* CurrentColourLabel() const { return currentColour_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

  private:
    static constexpr std::size_t kComponents = 3;

    void GridClicked(TSpectrumColourGrid& grid, int button, bool isPaper);
    void ShowSelection();
    void ComponentChanged(std::size_t component, int value);
    void ColourPicked(const QColor& colour);
    void PaletteChanged();

    std::unique_ptr<TPaletteEditorSession> session_;
    std::array<TSpectrumColourGrid*, kUlaPlusClutCount> grids_{};
    std::array<QSpinBox*, kComponents> componentEdits_{};
    std::array<QScrollBar*, kComponents> componentBars_{};
    THexColourPicker* picker_ = nullptr;
    QLabel* currentColour_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Shows the palette editor on the 64 bytes of a ULAplus palette; true when
// the user pressed OK. The bytes change only when something was changed
// and OK pressed; the shared palette is as before afterwards.
bool EditUlaPalette(QWidget* parent, TUlaPlusBytes& bytes);
// The same on a byte buffer, which must hold exactly 64 bytes; any other
// size shows nothing and gives false.
bool EditUlaPalette(QWidget* parent, std::vector<std::uint8_t>& bytes);

// The palette of a palette loader tape (see formats/picture/ulapalettefile.h);
// a file that cannot be read or is no such tape is refused with the reason,
// shown through prompt (a message box when nullptr).
std::optional<TUlaPlusBytes> ReadUlaPaletteFile(QWidget* parent, const std::string& fileName,
                                                TPrompt* prompt = nullptr);
