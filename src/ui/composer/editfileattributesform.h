// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Edit file attributes...": three check boxes for the read-only, hidden and
// archive attributes of a disk file, each ticked when the attribute text
// holds its letter and enabled as the caller allows.

#include <QDialog>

#include <string>

class QCheckBox;

class TEditFileAttributesForm : public QDialog {
    Q_OBJECT
  public:
    explicit TEditFileAttributesForm(QWidget* parent = nullptr);

    // Shows the attributes of text; on OK the text is rebuilt from the
    // enabled, ticked boxes (R, H, A) and true returned; Cancel leaves it.
    bool EditFileAttributes(std::string& text, bool readOnlyEnabled, bool archiveEnabled,
                            bool hiddenEnabled);
    // The same without running the dialog; Confirm() then rebuilds the text.
    void Prepare(const std::string& text, bool readOnlyEnabled, bool archiveEnabled,
                 bool hiddenEnabled);
    std::string Confirm() const;

    QCheckBox* ReadOnlyBox() const { return readOnly_; }
    QCheckBox* HiddenBox() const { return hidden_; }
    QCheckBox* ArchiveBox() const { return archive_; }

  private:
    QCheckBox* readOnly_;
    QCheckBox* hidden_;
    QCheckBox* archive_;
};

// The dialog's entry as the composer calls it.
bool EditFileAttributes(QWidget* parent, std::string& text, bool readOnlyEnabled,
                        bool archiveEnabled, bool hiddenEnabled);
