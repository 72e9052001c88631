// SPDX-License-Identifier: GPL-3.0-or-later
#include "bufferform.h"

#include "editors/byteeditormodel.h"
#include "model/userprompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Both editors get the dialog as parent in the initialiser, so Qt deletes them with it.
TBufferForm::TBufferForm(QWidget* parent)
    : QDialog(parent), sequenceEdit_(new QLineEdit(this)), repetitionsEdit_(new QSpinBox(this)) {
    setWindowTitle(QStringLiteral("Insert a buffer..."));
    repetitionsEdit_->setRange(kMinRepetitions, kMaxRepetitions);
    repetitionsEdit_->setValue(kMinRepetitions);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Byte or sequence of bytes:"), sequenceEdit_);
    fields->addRow(QStringLiteral("Number of repetitions:"), repetitionsEdit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The OK button is kept only to be handed out by OkButton().
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &TBufferForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TBufferForm::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // The width is fixed at 360 and the height is the layout's own hint.
    resize(360, sizeHint().height());
}

std::optional<TByteBuffer> TBufferForm::Execute(const QString& caption, TByteDisplayMode mode,
                                                std::size_t room) {
    setWindowTitle(caption);
    mode_ = mode;
    room_ = room;
    // The result is cleared, so a cancelled run never returns the bytes of an earlier one.
    result_.reset();
    sequenceEdit_->setFocus();
    sequenceEdit_->selectAll();
    // Cancel or close gives nullopt. accept only closes the dialog once result_ holds the bytes.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return result_;
}

void TBufferForm::ShowMessage(const char* text) {
    // Messages go to the prompt set by SetPrompt, or else to a warning box titled with the current
    // caption.
    if (prompt_)
        prompt_->ShowMessage(text);
    else
        QMessageBox::warning(this, windowTitle(), QString::fromLatin1(text));
}

void TBufferForm::accept() {
    // The text is read as Latin-1 and parsed in the display mode that Execute stored.
    std::optional<TByteBuffer> sequence =
        ParseBufferSequence(sequenceEdit_->text().toLatin1().toStdString(), mode_);
    if (!sequence) {
        ShowMessage(kByteSequenceError);
        // Returning without QDialog::accept keeps the dialog open, so the text can be corrected.
        return;
    }
    // RepeatSequence gives nothing when the repeated bytes would not fit into room_.
    result_ = RepeatSequence(*sequence, repetitionsEdit_->value(), room_);
    if (!result_) {
        ShowMessage(kEditorFullMessage);
        return;
    }
    QDialog::accept();
}
