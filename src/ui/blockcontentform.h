// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Show block as bytes...": one or more blocks' bytes in a read-only byte
// editor, whose display mode the user switches.

#include "model/spectrumfile.h"

#include <QDialog>

class QAction;
class QPushButton;
class QToolButton;
class TByteEditor;

class TBlockContentForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBlockContentForm(QWidget* parent = nullptr);

    // Shows bytes modally under the caption for blocks firstBlock to
    // lastBlock and empties the editor afterwards.
    void Execute(const TByteBuffer& bytes, int firstBlock, int lastBlock);
    // "Block no. n ..." or "Blocks no. a to b ...".
    static QString CaptionFor(int firstBlock, int lastBlock);

    TByteEditor* Editor() const { return editor_; }
    QToolButton* DisplayModeButton() const { return displayModeButton_; }
    QAction* DecimalAction() const { return decimalAction_; }
    QAction* HexadecimalAction() const { return hexadecimalAction_; }
    QAction* AsciiAction() const { return asciiAction_; }
    QPushButton* OkButton() const { return okButton_; }

  private:
    QAction* AddModeAction(const QString& caption, const QString& glyph, int mode);

    TByteEditor* editor_;
    QToolButton* displayModeButton_;
    QAction* decimalAction_;
    QAction* hexadecimalAction_;
    QAction* asciiAction_;
    QPushButton* okButton_;
};
