// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDatabaseGrid: the program's editable table control. A table view over a
// TDatabaseTable (editors/databasetable.h), which holds the records, the
// configuration and the editing rules; the widget draws the cells, places the
// shared drop-down list over lookup cells and the shared "..." button at the
// right of button cells, and forwards keys and edits to the table.
//
// Rows in the events are record numbers (1..GetRecordCount()), as in the table.

#include "editors/databasetable.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QPointer>
#include <QTableView>

#include <functional>

class TDatabaseGridDelegate;
class TDatabaseGridModel;

class TDatabaseGrid : public QTableView, private TDatabaseTableView {
    Q_OBJECT
  public:
    explicit TDatabaseGrid(QWidget* parent = nullptr);
    ~TDatabaseGrid() override;

    // The records, the configuration and the widget-free events.
    TDatabaseTable& Table() { return table_; }
    const TDatabaseTable& Table() const { return table_; }

    // The one drop-down list shared by all lookup cells, and the one "..."
    // button shared by all button cells; they become children of the grid's
    // viewport. The owner reacts to the button's clicks. nullptr detaches;
    // a destroyed control is forgotten.
    void SetLookUpCombobox(QComboBox* list);
    QComboBox* LookUpCombobox() const { return lookUpCombobox_; }
    void SetButton(QAbstractButton* button);
    QAbstractButton* Button() const { return button_; }

    QColor MarkedColor() const { return markedColor_; }
    void SetMarkedColor(const QColor& colour);
    // Lets the user drag columns to other places (off by default).
    void SetColumnMoving(bool on);

    QString getcolumnwidths() const;
    void setcolumnwidths(const QString& widths);

    // Selects a cell of a record (column 0.., row 1..) as a click would.
    void SelectCell(int column, int row);
    bool EditorOpen() const;
    // The open in-place editor, or nullptr.
    QWidget* InPlaceEditor() const { return editor_; }

    // Events of the window half.
    std::function<void(TDatabaseGrid& sender, int column, QColor& colour, bool marked, int row)>
        OnGetCellColor;
    std::function<void(TDatabaseGrid& sender, int column, QPainter& canvas, const QRect& rect,
                       const QString& cellText, const QString& columnName, int row)>
        OnOwnerDrawCell;
    // drawDefault comes in false; set it to have the grid draw the text as well.
    std::function<void(TDatabaseGrid& sender, int column, bool& drawDefault, QPainter& canvas,
                       const QRect& rect, const QString& cellText, const QString& columnName,
                       int row)>
        OnOwnerDrawCellEx;
    std::function<void(TDatabaseGrid& sender, int column, QWidget* focusWindow, QWidget* editor,
                       const QString& columnName, int row)>
        OnLostEditorFocus;
    // An in-place editor was opened over the current cell.
    std::function<void(TDatabaseGrid& sender, QWidget* editor, int column, int row)> OnEditorOpened;

    // The colour a data cell's background takes, or an invalid colour for the
    // grid's own drawing.
    QColor CellColor(int column, int row) const;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TDatabaseGridDelegate;
    void TableChanged(TDatabaseTableChange change) override;
    void ApplyColumnWidths();
    void RestoreCurrentCell();
    void PlaceControls();
    void PlaceLookupList(const QRect& cell);
    void PlaceButton(const QRect& cell);
    void FillLookupList();
    bool LookupKeyPressed(QKeyEvent* event);
    void LookupListActivated(int item);
    void EditorOpened(QWidget* editor);
    void EditorClosed();

    TDatabaseTable table_;
    TDatabaseGridModel* model_;
    TDatabaseGridDelegate* delegate_;
    QPointer<QComboBox> lookUpCombobox_;
    // The list, its item view and its popup, for the event filter.
    QPointer<QObject> listObject_;
    QPointer<QObject> listView_;
    QPointer<QObject> listPopup_;
    QPointer<QAbstractButton> button_;
    QPointer<QWidget> editor_;
    QColor markedColor_;
    bool syncing_ = false;
    bool firstShown_ = false;
    bool inLostEditorFocus_ = false;
};
