// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a TDatabaseTable as a Qt table model: model row r is record
// r + 1, the horizontal header shows row 0 (the column headers).

#include <QAbstractTableModel>

class TDatabaseTable;

// A cell's text for Qt and back, in the table's own encoding.
QString DatabaseText(const TDatabaseTable& table, const std::string& text);
std::string DatabaseString(const TDatabaseTable& table, const QString& text);

class TDatabaseGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TDatabaseGridModel(TDatabaseTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the text the cell shows (a lookup cell its display text);
    // EditRole: the cell's own text.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An in-place editor delivers its text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Whether the table's columns or records changed in number since the last reset.
    bool ShapeChanged() const;
    void Reset();
    // Only texts changed.
    void Refresh();

  private:
    TDatabaseTable& table_;
    // The shape the views know; the table may already have another one.
    int rows_ = 0;
    int columns_ = 0;
};
