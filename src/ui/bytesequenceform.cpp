// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytesequenceform.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TByteSequenceForm::TByteSequenceForm(QWidget* parent)
    : QDialog(parent), memo_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Edit bytes ..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    auto* group = new QButtonGroup(this);
    const std::array<const char*, 3> captions = {
        "display bytes decimal", "display bytes hexadecimal", "display bytes as characters"};
    // The loop assumes smDecimal through smCharacters are 0 to 2, so each mode indexes captions
    // and modeButtons_ directly, and the button id in the group equals the TSequenceMode that the
    // idClicked lambda casts back.
    for (int mode = smDecimal; mode <= smCharacters; ++mode) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[mode]), this);
        modeButtons_[mode] = button;
        group->addButton(button, mode);
        layout->addWidget(button);
    }
    // Checking decimal matches the initial mode_; Execute checks whichever mode it is given.
    modeButtons_[smDecimal]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { SetMode(static_cast<TSequenceMode>(id)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 260);
}

TByteBuffer TByteSequenceForm::Bytes() const {
    return ParseSequence(memo_->toPlainText().toLatin1().toStdString(), mode_);
}

void TByteSequenceForm::ShowBytes(const TByteBuffer& bytes) {
    const std::string text = FormatSequence(bytes, mode_);
    memo_->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TByteSequenceForm::SetMode(TSequenceMode mode) {
    // The memo is parsed in the old mode before mode_ changes, so the same bytes are written out
    // again in the new mode rather than the text being reinterpreted.
    const TByteBuffer bytes = Bytes();
    mode_ = mode;
    // This keeps the radio buttons in step when SetMode is called from code; after a click the
    // button is already checked.
    modeButtons_[mode]->setChecked(true);
    ShowBytes(bytes);
}

std::optional<TByteBuffer>
TByteSequenceForm::Execute(const QString& caption, const TByteBuffer& bytes, TSequenceMode mode) {
    setWindowTitle(caption);
    mode_ = mode;
    modeButtons_[mode]->setChecked(true);
    ShowBytes(bytes);
    memo_->setFocus();
    // Cancel or closing gives nullopt; only OK parses the memo, in whatever mode is current then,
    // which the user may have switched while the dialog was open.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Bytes();
}
