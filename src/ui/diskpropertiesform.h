// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Disk properties ...": a pie of the directory slots and a pie of the
// image's bytes.

#include <QDialog>

class QPushButton;
class TCakeDiagram;
class Tcommondiskimage;

class TDiskPropertiesForm : public QDialog {
    Q_OBJECT
  public:
    explicit TDiskPropertiesForm(QWidget* parent = nullptr);

    // Fills both diagrams and shows the dialog modally; nothing without an image.
    void Execute(const Tcommondiskimage* image);
    void Fill(const Tcommondiskimage& image);

    TCakeDiagram* FatDiagram() const { return fatDiagram_; }
    TCakeDiagram* ImageDiagram() const { return imageDiagram_; }
    QPushButton* OkButton() const { return okButton_; }

  private:
    TCakeDiagram* fatDiagram_;
    TCakeDiagram* imageDiagram_;
    QPushButton* okButton_;
};
