// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A grid with one cell per allocation unit, sixteen to a row, each drawn
// as a disc coloured by the unit's kind; the owner tells each cell's kind
// and reacts to clicks. The numbers live in TDiskBlockGridState.

#include "editors/diskblockgridstate.h"
#include "editors/diskcontentmodel.h"

#include <QColor>
#include <QTableView>

#include <functional>

class TDiskBlockGridModel;

class TDiskBlockGrid : public QTableView {
    Q_OBJECT
  public:
    static constexpr int kDefaultCellSize = 16;

    explicit TDiskBlockGrid(QWidget* parent = nullptr);

    int BlockCount() const { return state_.BlockCount(); }
    void SetBlockCount(int count);
    int CellSize() const { return cellSize_; }
    void SetCellSize(int size);
    TDiskBlockGridState& State() { return state_; }

    QColor UsedColor = Qt::blue, FreeColor = QColor(0xC0, 0xC0, 0xC0), ReservedColor = Qt::red;
    QColor UsedTextColor = Qt::black, FreeTextColor = Qt::black, ReservedTextColor = Qt::black;

    // Answers the kind, text and selection of a unit's cell.
    std::function<void(int unit, TUnitAppearance& appearance)> OnGetBlockType;

    void InvalidateBlock(int unit);
    void FocusBlock(int unit);
    // The cell's rectangle in the viewport.
    QRect UnitRect(int unit) const;
    // Wide enough for a whole row of units, the numbers and the scroll bar.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  signals:
    void BlockClick(int unit);
    void BlockDblClick(int unit);

  private:
    friend class TDiskBlockDelegate;
    void Relayout();

    TDiskBlockGridState state_;
    int cellSize_ = kDefaultCellSize;
    TDiskBlockGridModel* model_;
};
