// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Insert a buffer...": the user types a byte or a sequence of bytes, read in
// the byte editor's display mode, and how many times it is repeated.

#include "editors/bytesequence.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TPrompt;

class TBufferForm : public QDialog {
    Q_OBJECT
  public:
    explicit TBufferForm(QWidget* parent = nullptr);

    // Runs the dialog; OK gives the repeated bytes once the text reads as a
    // sequence and the result fits into room bytes, otherwise the message is
    // shown and the dialog stays open.
    std::optional<TByteBuffer> Execute(const QString& caption, TByteDisplayMode mode,
                                       std::size_t room);
    // Where the messages go; nullptr for message boxes.
    void SetPrompt(TPrompt* prompt) { prompt_ = prompt; }

    QLineEdit* SequenceEdit() const { return sequenceEdit_; }
    QSpinBox* RepetitionsEdit() const { return repetitionsEdit_; }
    QPushButton* OkButton() const { return okButton_; }

    void accept() override;

  private:
    void ShowMessage(const char* text);

    QLineEdit* sequenceEdit_;
    QSpinBox* repetitionsEdit_;
    QPushButton* okButton_;
    TPrompt* prompt_ = nullptr;
    TByteDisplayMode mode_ = bd_decimal;
    std::size_t room_ = 0;
    std::optional<TByteBuffer> result_;
};
