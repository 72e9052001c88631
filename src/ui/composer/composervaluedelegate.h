// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cell editor of the composer's value column: the grid's own editing
// rules, plus the row's input mask as a length limit and a character check,
// no editor at all for read-only rows, and the several-line rows handed to
// their own editor instead of a one-line field.

#include "ui/controls/databasegriddelegate.h"

#include <functional>
#include <string>

class TDatabaseGrid;

// A mask of the program's syntax as a line editor's limits.
struct TLineEditLimits {
    int maxLength = 0;      // 0: no limit
    std::string pattern;    // a regular expression the text must match; empty: any
    bool readOnly = false;  // the mask fixes the text
};
TLineEditLimits LimitsOfInputMask(const std::string& mask);

class TComposerValueDelegate : public TDatabaseGridDelegate {
    Q_OBJECT
  public:
    explicit TComposerValueDelegate(TDatabaseGrid& grid);

    // Row is the record (1..); the owner answers from its model.
    std::function<std::string(int row)> InputMask;
    std::function<bool(int row)> RowReadOnly;
    // A several-line row: no cell editor; the owner opens its own.
    std::function<bool(int row)> RowMultiLine;
    std::function<void(int row)> OpenRowEditor;
    // The cell editor opened (true) or closed (false).
    std::function<void(bool open)> EditorOpenChanged;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
};
