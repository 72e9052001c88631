// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls/databasegriddelegate.h"

#include "ui/controls/databasegrid.h"
#include "ui/controls/databasegridmodel.h"

#include <QApplication>
#include <QPainter>

namespace {

// Wrapped lines and shortened names keep this distance from the cell's edges.
constexpr int kCellTextInset = 2;

// Falls back to the application style when the option carries no widget, so the cells are still
// drawn with some style.
QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

// The delegate is a child of the grid and is deleted with it; grid_ stays a plain pointer, which
// Detach clears.
TDatabaseGridDelegate::TDatabaseGridDelegate(TDatabaseGrid& grid)
    : QStyledItemDelegate(&grid), grid_(&grid) {}

QWidget* TDatabaseGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    // Model rows count from 0 and records from 1, hence the + 1. When the table refuses the edit,
    // no editor is created and Qt leaves the cell as it is.
    if (!grid_ || !grid_->table_.BeginCellEdit(index.column(), index.row() + 1)) return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The grid hears of the editor only after the base class has built it and only when the table
    // has agreed to the edit.
    grid_->EditorOpened(editor);
    return editor;
}

void TDatabaseGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The base class removes the editor first; the grid hears of it afterwards, and not at all
    // once detached.
    QStyledItemDelegate::destroyEditor(editor, index);
    if (grid_) grid_->EditorClosed();
}

void TDatabaseGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // After Detach nothing is drawn.
    if (!grid_) return;
    TDatabaseGrid& grid = *grid_;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const TDatabaseTable& table = grid.Table();
    const int column = index.column();
    const int row = index.row() + 1;

    // The current cell is both selected and focused; a cell that is only one
    // of them keeps the grid's highlight.
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    // Focus is judged by the grid's current index, not by the style's focus flag.
    const bool focused = index == grid.currentIndex();
    QColor colour;
    // The grid's colour is asked for only when selection and focus agree, that is for the current
    // cell or for an ordinary cell. A selected cell that is not current keeps an invalid colour
    // and so the style's highlight.
    if (selected == focused) colour = grid.CellColor(column, row);
    if (colour.isValid()) {
        opt.backgroundBrush = colour;
        // Without the selected flag the style paints backgroundBrush instead of the highlight, and
        // DrawLines picks the normal text colour.
        opt.state &= ~QStyle::State_Selected;
    }

    // A column marked owner-draw is drawn normally while neither handler is set.
    if (table.IsOwnerDrawColumn(column) && (grid.OnOwnerDrawCellEx || grid.OnOwnerDrawCell)) {
        const QString text = opt.text;
        // The style draws only the background and frame, so the handler draws on an empty cell.
        opt.text.clear();
        StyleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QString name = DatabaseText(table, table.ColumnName(column));
        bool drawDefault = false;
        // Saving and restoring the painter keeps the handler's pen, font or clip from leaking into
        // later cells.
        painter->save();
        // OnOwnerDrawCellEx wins when both are set; only it can ask for the default text.
        if (grid.OnOwnerDrawCellEx)
            grid.OnOwnerDrawCellEx(grid, column, drawDefault, *painter, opt.rect, text, name, row);
        else
            grid.OnOwnerDrawCell(grid, column, *painter, opt.rect, text, name, row);
        painter->restore();
        // The table's lines are drawn over whatever the handler drew.
        if (drawDefault) DrawLines(painter, opt, table, table.CellDisplayLines(column, row));
        return;
    }

    std::vector<std::string> lines = table.CellDisplayLines(column, row);
    // Only text wrapped into more than one line is drawn here. One line, or none, keeps the
    // style's own text drawing.
    if (lines.size() > 1) {
        opt.text.clear();
        StyleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        DrawLines(painter, opt, table, lines);
        return;
    }
    // The file name is shortened in the middle, so its start and its end stay visible, to the cell
    // width less both insets.
    if (table.ShortenFileNames() && table.ColumnType(column) == TDatabaseColumnType::File) {
        opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideMiddle,
                                              opt.rect.width() - 2 * kCellTextInset);
        // Stops the style from shortening the text a second time at the right.
        opt.textElideMode = Qt::ElideNone;
    }
    StyleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

// The lines one below the other from just inside the cell, as far as the row
// height goes.
void TDatabaseGridDelegate::DrawLines(QPainter* painter, QStyleOptionViewItem& option,
                                      const TDatabaseTable& table,
                                      const std::vector<std::string>& lines) const {
    painter->save();
    // The clip cuts a line that reaches below the cell at the cell's edge.
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    // A cell with its own background colour has lost the selected flag above, so it gets the
    // normal text colour.
    painter->setPen(option.palette.color(option.state.testFlag(QStyle::State_Selected)
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
    const QFontMetrics metrics(option.font);
    const int left = option.rect.left() + kCellTextInset;
    const int width = option.rect.width() - 2 * kCellTextInset;
    int top = option.rect.top() + kCellTextInset;
    for (const std::string& line : lines) {
        // With a cell top of 0, a height of 20 (bottom 19) and a line spacing of 16, lines start
        // at 2 and at 18, the second one clipped; the third would start at 34 and is skipped.
        if (top >= option.rect.bottom()) break;
        painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                          DatabaseText(table, line));
        // Each line steps down by the line spacing, though its rectangle is only the font height
        // tall.
        top += metrics.lineSpacing();
    }
    painter->restore();
}
