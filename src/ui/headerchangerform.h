// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The header changer's dialog, which asks for the storage medium whose
// headers the selected blocks get, and the progress window's side of a
// conversion run.

#include "editors/headerchanger.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TProgressbarForm;

class THeaderChangerForm : public QDialog {
    Q_OBJECT
  public:
    explicit THeaderChangerForm(QWidget* parent = nullptr);

    // Shows the families with the given one preselected (when it is one of
    // them); true with family set when OK was pressed with a family chosen.
    bool SelectHeaderFamily(int& family);
    // The dialog's state before it is shown, for tests.
    void Preselect(int family);
    int SelectedFamily() const; // hfNone without a selection

    QListWidget* FamilyList() const { return familyList_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Every caption whole under its icon, at the list's current font.
    void FitGridToCaptions();

    QListWidget* familyList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// The progress window driven by a conversion; its stop button stops it.
class TProgressbarMonitor : public THeaderChangeMonitor {
  public:
    explicit TProgressbarMonitor(TProgressbarForm& form) : form_(form) {}
    void Start(int maximum) override;
    void Step(int position) override;
    bool Stopped() const override;
    void Finish() override;

  private:
    TProgressbarForm& form_;
};
