// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Edit bytes ...": a byte sequence in a memo, written as decimal or
// hexadecimal numbers or as characters; switching converts the memo.

#include "editors/bytesequence.h"

#include <QDialog>

#include <array>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TByteSequenceForm : public QDialog {
    Q_OBJECT
  public:
    explicit TByteSequenceForm(QWidget* parent = nullptr);

    // Shows bytes in mode under the caption; OK gives the memo's bytes.
    std::optional<TByteBuffer> Execute(const QString& caption, const TByteBuffer& bytes,
                                       TSequenceMode mode);
    TSequenceMode Mode() const { return mode_; }
    // Converts the memo through its bytes into the new mode.
    void SetMode(TSequenceMode mode);
    TByteBuffer Bytes() const;

    QPlainTextEdit* Memo() const { return memo_; }
    QRadioButton* ModeButton(TSequenceMode mode) const { return modeButtons_[mode]; }
    QPushButton* OkButton() const { return okButton_; }

  private:
    void ShowBytes(const TByteBuffer& bytes);

    QPlainTextEdit* memo_;
    std::array<QRadioButton*, 3> modeButtons_{};
    QPushButton* okButton_;
    TSequenceMode mode_ = smDecimal;
};
