// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Pictures": every screen and picture block of the list in one gallery,
// each drawn as the preview draws it; a double click selects the block in
// the main window's list. The window stays open beside the list and follows
// its changes.

#include <QDialog>
#include <QImage>

class QLabel;
class QListView;
class TPicturesModel;
class TSpectrumFile;

class TPicturesForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPicturesForm(QWidget* parent = nullptr);
    ~TPicturesForm() override;

    // The file shown (not owned); nullptr lets go of it.
    void SetSpectrumFile(const TSpectrumFile* file);
    // Counts and draws the pictures again (the list changed); while the
    // window is hidden this waits until it is shown.
    void Refresh();

    int ItemCount() const;
    // The block index of item k, or -1.
    int BlockIndexOfItem(int item) const;
    // The picture a cell shows, as drawn for it.
    QImage ItemPicture(int item) const;
    QListView* View() const { return view_; }
    QLabel* EmptyNote() const { return emptyNote_; }

  signals:
    // A picture was double-clicked (or chosen with Enter): its block's index.
    void BlockActivated(int blockIndex);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TPicturesModel* model_;
    QListView* view_;
    QLabel* emptyNote_;
    bool stale_ = true;
    bool placed_ = false;
};
