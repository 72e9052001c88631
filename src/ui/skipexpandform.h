// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor of a data block's start address, skip and expand values, with a
// drawing of the block as stored and as placed on the 0-65535 address scale.

#include "editors/skipexpand.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The drawing: the stored block above, the placed block below, cut bytes in
// silver with a red cross, zero filler in yellow, kept bytes outlined.
class TSkipExpandPaintBox : public QWidget {
    Q_OBJECT
  public:
    explicit TSkipExpandPaintBox(QWidget* parent = nullptr);
    void SetLayout(const TSkipExpandLayout& layout, bool hasStart);
    QSize sizeHint() const override;

    static QColor CutColour();
    static QColor ZeroesColour();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TSkipExpandLayout layout_;
    bool hasStart_ = false;
};

class Tskipexpandform : public QDialog {
    Q_OBJECT
  public:
    explicit Tskipexpandform(QWidget* parent = nullptr);

    // Sets the length, then expand, start and skip; kNoSkipExpandValue for an
    // empty start or expand. On OK the edited values come back.
    bool EditSkipExpand(int length, int& start, int& expand, int& skip);
    // The same without showing the dialog (the values a test then edits).
    void SetValues(int length, int start, int expand, int skip);

    QLineEdit* StartAddressEdit() const { return startAddressEdit_; }
    QLineEdit* SkipEdit() const { return skipEdit_; }
    QLineEdit* ExpandEdit() const { return expandEdit_; }
    TSkipExpandPaintBox* Paintbox1() const { return paintbox1_; }
    QPushButton* OkButton() const { return okbutton_; }
    QPushButton* CancelButton() const { return cancelbutton_; }
    const TSkipExpandEditor& Editor() const { return editor_; }

  private:
    void FieldEdited(TSkipExpandField field, QLineEdit* edit, const QString& text);
    void ShowValues();

    TSkipExpandEditor editor_;
    QLineEdit* startAddressEdit_ = nullptr;
    QLineEdit* skipEdit_ = nullptr;
    QLineEdit* expandEdit_ = nullptr;
    TSkipExpandPaintBox* paintbox1_ = nullptr;
    QPushButton* okbutton_ = nullptr;
    QPushButton* cancelbutton_ = nullptr;
};
