// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/composer/editfileattributesform.h"

#include "editors/fileattributes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Runs a modal dialog of three check boxes, under a label and above OK and Cancel buttons wired to
// accept and reject. Prepare turns the attribute text into a tick and an enabled flag for each box
// through FileAttributesOf. Confirm reads the boxes back and passes them to FileAttributesText.
// EditFileAttributes runs Prepare, exec and Confirm in that order and writes the text only when
// the dialog was accepted. The free function builds the form on the stack for a single call.
TEditFileAttributesForm::TEditFileAttributesForm(QWidget* parent)
    : QDialog(parent), readOnly_(new QCheckBox(QString::fromLatin1(kReadOnlyBoxCaption), this)),
      hidden_(new QCheckBox(QString::fromLatin1(kHiddenBoxCaption), this)),
      archive_(new QCheckBox(QString::fromLatin1(kArchiveBoxCaption), this)) {
    setWindowTitle(QString::fromLatin1(kFileAttributesCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kFileAttributesLabel), this));
    layout->addWidget(readOnly_);
    layout->addWidget(hidden_);
    layout->addWidget(archive_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TEditFileAttributesForm::Prepare(const std::string& text, bool readOnlyEnabled,
                                      bool archiveEnabled, bool hiddenEnabled) {
    // The parameters arrive as read-only, archive, hidden, while the boxes are listed as
    // read-only, hidden, archive; the result's fields are picked by name, so the two orders need
    // not match.
    const TFileAttributes boxes =
        FileAttributesOf(text, readOnlyEnabled, archiveEnabled, hiddenEnabled);
    const std::pair<QCheckBox*, TFileAttributeBox> shown[] = {
        {readOnly_, boxes.readOnly}, {hidden_, boxes.hidden}, {archive_, boxes.archive}};
    for (const auto& [box, state] : shown) {
        box->setChecked(state.ticked);
        box->setEnabled(state.enabled);
    }
}

std::string TEditFileAttributesForm::Confirm() const {
    TFileAttributes boxes;
    // Each box returns both its tick and its enabled flag, the same pair Prepare set, so
    // FileAttributesText gets the enabled state as well as the ticks.
    boxes.readOnly = {readOnly_->isChecked(), readOnly_->isEnabled()};
    boxes.hidden = {hidden_->isChecked(), hidden_->isEnabled()};
    boxes.archive = {archive_->isChecked(), archive_->isEnabled()};
    return FileAttributesText(boxes);
}

bool TEditFileAttributesForm::EditFileAttributes(std::string& text, bool readOnlyEnabled,
                                                 bool archiveEnabled, bool hiddenEnabled) {
    Prepare(text, readOnlyEnabled, archiveEnabled, hiddenEnabled);
    if (exec() != QDialog::Accepted) return false;
    text = Confirm();
    return true;
}

bool EditFileAttributes(QWidget* parent, std::string& text, bool readOnlyEnabled,
                        bool archiveEnabled, bool hiddenEnabled) {
    TEditFileAttributesForm form(parent);
    return form.EditFileAttributes(text, readOnlyEnabled, archiveEnabled, hiddenEnabled);
}
