// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws and edits the cells of a TDatabaseGrid: marked and owner-coloured
// backgrounds, owner-drawn columns, wrapped lines, shortened file names, and
// in-place editors only where the table allows them.

#include <QStyledItemDelegate>

class TDatabaseGrid;
class TDatabaseTable;

class TDatabaseGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TDatabaseGridDelegate(TDatabaseGrid& grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The grid is going away: editors closed from now on tell it nothing.
    void Detach() { grid_ = nullptr; }

  private:
    void DrawLines(QPainter* painter, QStyleOptionViewItem& option, const TDatabaseTable& table,
                   const std::vector<std::string>& lines) const;

    TDatabaseGrid* grid_;
};
