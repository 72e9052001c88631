// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture-like blocks of a file as thumbnails: an icon-mode list with
// one virtual item per visual block, each drawn when it is first shown.

#include "model/blocktypes.h"

#include <QHash>
#include <QListView>
#include <QPixmap>

class TSpectrumFile;
class TVisualBlocksModel;

class TVisualBlocksView : public QListView {
    Q_OBJECT
  public:
    explicit TVisualBlocksView(QWidget* parent = nullptr);

    // The file shown (not owned); nullptr lets go of it.
    void SetSpectrumFile(const TSpectrumFile* file);
    const TSpectrumFile* SpectrumFile() const;
    // The types that count as visual besides screen-sized blocks; recounts the items.
    void SetVisualTypes(const TBlockTypeSet& types);
    // Recounts the items from the file and redraws them.
    void Update();
    int ItemCount() const;
    // The block index of item k, or -1.
    int BlockIndexOfItem(int item) const;
    // The item showing block index, or -1.
    int ItemOfBlockIndex(int blockIndex) const;

    int IconWidth() const { return iconWidth_; }
    int IconHeight() const { return iconHeight_; }
    int SpacingWidth() const { return spacingWidth_; }
    int SpacingHeight() const { return spacingHeight_; }
    void SetIconWidth(int width);
    void SetIconHeight(int height);
    void SetSpacingWidth(int width);
    void SetSpacingHeight(int height);

  signals:
    // A thumbnail was selected: its item and its block's index in the file.
    void OnSelectVisualBlock(int item, int blockIndex);
    // A thumbnail was double-clicked.
    void OnActivateVisualBlock(int item, int blockIndex);

  private:
    void ApplySizes();

    TVisualBlocksModel* model_;
    int iconWidth_;
    int iconHeight_;
    int spacingWidth_;
    int spacingHeight_;
};
