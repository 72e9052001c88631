// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Disk image content...": the directory slots, a map of all allocation
// units and the raw image bytes with the directory, the reserved area and
// the selected file coloured. The rules live in TDiskContentModel.

#include "editors/diskcontentmodel.h"

#include "ui/scaling/displayresizing.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TBlockContentForm;
class TByteEditor;
class TDiskBlockGrid;
class Tcommondiskimage;

class Tdiskimagecontentform : public QDialog, public TScalableWindow {
    Q_OBJECT
  public:
    static constexpr int kCellSize = 26;

    explicit Tdiskimagecontentform(QWidget* parent = nullptr);

    // Fills the dialog, shows it modally and empties it afterwards; shows
    // nothing when the image has no directory data.
    void Execute(const Tcommondiskimage& image);
    // Fills without showing; false when there is no directory data.
    bool Fill(const Tcommondiskimage& image);
    void Empty();
    // The block grid's cells follow the display size.
    void AfterScaling(TIconScaling oldScaling, TIconScaling newScaling) override;

    TDiskContentModel& Model() { return model_; }
    QTreeWidget* FileList() const { return fileList_; }
    TDiskBlockGrid* Grid() const { return grid_; }
    TByteEditor* ByteView() const { return byteView_; }
    QLabel* StatusLine() const { return status_; }
    QPushButton* OkButton() const { return okButton_; }
    TBlockContentForm& BlockContent();

    // The grid's click and double click.
    void BlockClick(int unit);
    void BlockDblClick(int unit);

  private:
    void RowSelectionChanged();
    void Apply(const TRowUnits& shown);
    void SelectListRow(int row);

    TDiskContentModel model_;
    const Tcommondiskimage* image_ = nullptr;
    int busy_ = 1;
    QTreeWidget* fileList_;
    TDiskBlockGrid* grid_;
    TByteEditor* byteView_;
    QToolButton* displayModeButton_;
    QPushButton* saveButton_;
    QLabel* status_;
    QPushButton* okButton_;
    TBlockContentForm* blockContent_ = nullptr;
};
