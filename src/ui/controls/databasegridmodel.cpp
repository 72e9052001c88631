// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls/databasegridmodel.h"

#include "editors/databasetable.h"

// Without UTF-8 each byte is read as one Latin-1 character. The size is passed explicitly, so zero
// bytes inside the text are kept.
QString DatabaseText(const TDatabaseTable& table, const std::string& text) {
    const auto size = static_cast<qsizetype>(text.size());
    return table.Utf8Texts() ? QString::fromUtf8(text.data(), size)
                             : QString::fromLatin1(text.data(), size);
}

std::string DatabaseString(const TDatabaseTable& table, const QString& text) {
    // In Latin-1 mode Qt writes characters outside Latin-1 as '?'.
    QByteArray bytes = table.Utf8Texts() ? text.toUtf8() : text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The counts are taken once here and change only in Reset, so the views keep a fixed shape between
// resets.
TDatabaseGridModel::TDatabaseGridModel(TDatabaseTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.GetRecordCount()),
      columns_(table.ColumnCount()) {}

int TDatabaseGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDatabaseGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TDatabaseGridModel::data(const QModelIndex& index, int role) const {
    // While the table's shape differs from the counts the views were given, no text is answered. A
    // view therefore never reads a record or column the table may no longer have.
    if (!index.isValid() || ShapeChanged()) return {};
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return DatabaseText(table_, table_.CellDisplayText(index.column(), row));
    case Qt::EditRole:
        return DatabaseText(table_, table_.Cell(index.column(), row));
    default:
        return {};
    }
}

QVariant TDatabaseGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return DatabaseText(table_, table_.HeaderText(section));
    // The vertical header shows record numbers: model row 0 is record 1.
    return section + 1;
}

Qt::ItemFlags TDatabaseGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || ShapeChanged()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without the editable flag Qt never opens an in-place editor on the cell.
    if (table_.CanEditCell(index.column(), index.row() + 1)) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDatabaseGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || ShapeChanged()) return false;
    // Reports success whatever the table does with the text.
    table_.EndCellEdit(index.column(), index.row() + 1, DatabaseString(table_, value.toString()));
    return true;
}

bool TDatabaseGridModel::ShapeChanged() const {
    return rows_ != table_.GetRecordCount() || columns_ != table_.ColumnCount();
}

void TDatabaseGridModel::Reset() {
    // The new counts are taken between begin and end, so views re-read the shape only after it is
    // consistent.
    beginResetModel();
    rows_ = table_.GetRecordCount();
    columns_ = table_.ColumnCount();
    endResetModel();
}

void TDatabaseGridModel::Refresh() {
    // An empty model emits no dataChanged, since index(rowCount() - 1, ...) would be invalid.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
