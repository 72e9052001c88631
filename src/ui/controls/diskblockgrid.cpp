// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskblockgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kTitleMargin = 4;
constexpr int kMinimumInset = 2;
// The disc inset is a cell-size fraction with a floor: size 16 gives max(2, 2) = 2, and size 40
// gives 5.
constexpr int kInsetDivisor = 8;
} // namespace

// Holds no data of its own. The shape comes from the grid's state and every cell is painted by
// TDiskBlockDelegate.
class TDiskBlockGridModel : public QAbstractTableModel {
  public:
    explicit TDiskBlockGridModel(TDiskBlockGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // The row count is read from the state on each call, so after Reset the views take
        // whatever the state holds by then.
        return parent.isValid() ? 0 : grid_->State().UnitRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TDiskBlockGridState::kUnitsPerRow;
    }
    // Cells have no model text; all content comes from OnGetBlockType in the delegate.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        // The columns show offsets within a row, and each row shows its first unit number, row *
        // kUnitsPerRow.
        if (orientation == Qt::Horizontal) return QStringLiteral("+%1").arg(section);
        return QString::number(section * TDiskBlockGridState::kUnitsPerRow);
    }
    // Nothing changes between begin and end. The reset only makes the views re-query the counts
    // after the state has changed.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    TDiskBlockGrid* grid_;
};

class TDiskBlockDelegate : public QStyledItemDelegate {
  public:
    explicit TDiskBlockDelegate(TDiskBlockGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        int unit = TDiskBlockGridState::UnitAt(index.row(), index.column());
        TUnitAppearance cell;
        // The state's selection is preset, and the owner's handler may override it, as the
        // appearance is passed by reference.
        cell.selected = grid_->State().InSelection(unit);
        if (grid_->OnGetBlockType) grid_->OnGetBlockType(unit, cell);
        QRect rect = option.rect;
        painter->fillRect(rect, cell.selected ? grid_->palette().color(QPalette::Highlight)
                                              : grid_->palette().color(QPalette::Base));
        QColor text = grid_->palette().color(QPalette::Text);
        // dbnone draws no disc, only the text if there is any.
        if (cell.kind != dbnone) {
            // Any kind other than dbused and dbfree takes the reserved colours.
            QColor disc = cell.kind == dbused   ? grid_->UsedColor
                          : cell.kind == dbfree ? grid_->FreeColor
                                                : grid_->ReservedColor;
            text = cell.kind == dbused   ? grid_->UsedTextColor
                   : cell.kind == dbfree ? grid_->FreeTextColor
                                         : grid_->ReservedTextColor;
            // The same inset on all four sides keeps the disc round in a square cell.
            int inset = std::max(kMinimumInset, grid_->CellSize() / kInsetDivisor);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(disc);
            painter->setPen(grid_->palette().color(QPalette::Text));
            painter->drawEllipse(rect.adjusted(inset, inset, -inset, -inset));
            painter->restore();
        }
        // The text lies over the disc, in the kind's text colour or, without a kind, in the
        // palette's text colour.
        if (!cell.display.empty()) {
            painter->setPen(text);
            painter->drawText(rect, Qt::AlignCenter, QString::fromStdString(cell.display));
        }
    }

  private:
    TDiskBlockGrid* grid_;
};

TDiskBlockGrid::TDiskBlockGrid(QWidget* parent)
    : QTableView(parent), model_(new TDiskBlockGridModel(this)) {
    setModel(model_);
    setItemDelegate(new TDiskBlockDelegate(this));
    // Qt's own selection and editing are off; selection lives in the state, and clicks reach the
    // owner only through the signals.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // The clicked cell is turned into a unit number for the owner.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        emit BlockClick(TDiskBlockGridState::UnitAt(index.row(), index.column()));
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit BlockDblClick(TDiskBlockGridState::UnitAt(index.row(), index.column()));
    });
    Relayout();
}

void TDiskBlockGrid::SetBlockCount(int count) {
    state_.SetBlockCount(count);
    Relayout();
}

void TDiskBlockGrid::SetCellSize(int size) {
    cellSize_ = std::max(1, size);
    Relayout();
}

// Reset comes first, so the views take the new row count before the sizes are set.
void TDiskBlockGrid::Relayout() {
    model_->Reset();
    QFontMetrics metrics(font());
    int titleWidth = 0;
    for (int c = 0; c < TDiskBlockGridState::kUnitsPerRow; ++c)
        titleWidth = std::max(titleWidth, metrics.horizontalAdvance(QStringLiteral("+%1").arg(c)));
    // A column is the cell size or the widest "+c" title plus margin, whichever is larger: with a
    // cell size of 16 and a title 14 pixels wide, it is 18.
    int width = std::max(cellSize_, titleWidth + kTitleMargin);
    int height = std::max(cellSize_, metrics.height() + kTitleMargin);
    horizontalHeader()->setDefaultSectionSize(width);
    verticalHeader()->setDefaultSectionSize(height);
    // The vertical header is as wide as the digits of the block count plus the margin.
    verticalHeader()->setFixedWidth(
        metrics.horizontalAdvance(QString::number(state_.BlockCount())) + kTitleMargin);
    for (int c = 0; c < TDiskBlockGridState::kUnitsPerRow; ++c)
        setColumnWidth(c, width);
    // Layouts re-read sizeHint and minimumSizeHint after the widths changed.
    updateGeometry();
}

QSize TDiskBlockGrid::minimumSizeHint() const {
    // A whole row is the row header plus every column at the default width. The scroll bar's width
    // is always added, whether it shows or not.
    const int row = verticalHeader()->width() +
                    TDiskBlockGridState::kUnitsPerRow * horizontalHeader()->defaultSectionSize();
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return {row + scrollBar + 2 * frameWidth(), QTableView::minimumSizeHint().height()};
}

QSize TDiskBlockGrid::sizeHint() const {
    // The width always matches the minimum; only the height comes from QTableView.
    return {minimumSizeHint().width(), QTableView::sizeHint().height()};
}

QRect TDiskBlockGrid::UnitRect(int unit) const {
    // Negative units give an empty rectangle. Units past the count are not checked here.
    if (unit < 0) return {};
    return visualRect(model_->index(unit / TDiskBlockGridState::kUnitsPerRow,
                                    unit % TDiskBlockGridState::kUnitsPerRow));
}

void TDiskBlockGrid::InvalidateBlock(int unit) {
    // Units the state does not contain are ignored.
    if (!state_.Contains(unit)) return;
    viewport()->update(UnitRect(unit));
}

void TDiskBlockGrid::FocusBlock(int unit) {
    if (!state_.Contains(unit)) return;
    QModelIndex index = model_->index(unit / TDiskBlockGridState::kUnitsPerRow,
                                      unit % TDiskBlockGridState::kUnitsPerRow);
    // With selection off, this moves only the current cell; scrollTo then brings it into view.
    setCurrentIndex(index);
    scrollTo(index);
}
