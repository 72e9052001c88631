// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls/databasegrid.h"

#include "ui/controls/databasegriddelegate.h"
#include "ui/controls/databasegridmodel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// The "..." button is never narrower than this, whatever its style says.
constexpr int kMinButtonWidth = 16;

// The type-ahead code of a key: Backspace, or the one printable character it types.
int TypeAheadCode(const QKeyEvent& event) {
    // Backspace is recognised by its key code. Any other key counts only if it types exactly one
    // character within the printable range; everything else gives -1.
    if (event.key() == Qt::Key_Backspace) return kBackspaceKey;
    const QString text = event.text();
    if (text.size() != 1) return -1;
    const char16_t code = text.at(0).unicode();
    return code >= kFirstPrintableKey && code <= kLastPrintableKey ? code : -1;
}

} // namespace

// The model is built over table_ and the delegate over the whole grid. The marked colour starts as
// the base colour, so marked rows look unmarked until SetMarkedColor is called.
TDatabaseGrid::TDatabaseGrid(QWidget* parent)
    : QTableView(parent), model_(new TDatabaseGridModel(table_, this)),
      delegate_(new TDatabaseGridDelegate(*this)), markedColor_(palette().color(QPalette::Base)) {
    setModel(model_);
    setItemDelegate(delegate_);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Widths are written under syncing_, so the resize handler below does not copy them back into
    // the table.
    ApplyColumnWidths();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // Resizes made by the user are stored in the table; resizes the grid makes while
                // syncing_ is set are not. Controls follow the cell either way.
                if (!syncing_) table_.SetColumnWidth(column, width);
                PlaceControls();
            });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int fromVisual, int toVisual) {
                // Setting syncing_ stops the reverse move made below from entering this handler
                // again.
                if (syncing_) return;
                // The table moves the data; the header goes back to its own order.
                syncing_ = true;
                horizontalHeader()->moveSection(toVisual, fromVisual);
                syncing_ = false;
                table_.MoveColumn(fromVisual, toVisual);
            });
    // The grid is registered last, so the table's notifications reach a grid whose model, delegate
    // and header handlers are already in place.
    table_.SetView(this);
}

// The children outlive this part of the object: nothing they do while they go
// may reach it.
TDatabaseGrid::~TDatabaseGrid() {
    table_.SetView(nullptr);
    delegate_->Detach();
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    // Passing null removes the filters and connections on the list's parts and on the button, so
    // their later events and destroyed signals no longer reach this grid.
    SetLookUpCombobox(nullptr);
    SetButton(nullptr);
}

// The table's notifications ---------------------------------------------------

void TDatabaseGrid::TableChanged(TDatabaseTableChange change) {
    switch (change) {
    case TDatabaseTableChange::Layout:
        // The model is rebuilt only when its shape changed. The reset runs under syncing_ so that
        // the resize and current-cell signals it raises are not sent back to the table. Widths and
        // the current cell are then restored, because the reset drops them.
        if (model_->ShapeChanged()) {
            syncing_ = true;
            model_->Reset();
            syncing_ = false;
            ApplyColumnWidths();
            RestoreCurrentCell();
        }
        // Cell values are refreshed after every layout change, whether or not the shape changed.
        model_->Refresh();
        PlaceControls();
        break;
    case TDatabaseTableChange::Cells:
        model_->Refresh();
        viewport()->update();
        break;
    case TDatabaseTableChange::ColumnWidths:
        ApplyColumnWidths();
        break;
    case TDatabaseTableChange::Controls:
        PlaceControls();
        viewport()->update();
        break;
    }
}

void TDatabaseGrid::ApplyColumnWidths() {
    syncing_ = true;
    for (int column = 0; column < table_.ColumnCount(); ++column)
        horizontalHeader()->resizeSection(column, table_.ColumnWidth(column));
    syncing_ = false;
    PlaceControls();
}

// After the model was rebuilt the view's current cell follows the table's
// again, without raising the position event a second time.
void TDatabaseGrid::RestoreCurrentCell() {
    // Table rows count from 1 and model rows from 0, so table row 1 is model row 0. Row 0, or an
    // empty table, gives an invalid index and nothing changes.
    const QModelIndex cell = model_->index(table_.CurrentRow() - 1, table_.CurrentColumn());
    if (!cell.isValid()) return;
    syncing_ = true;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

// The current cell -----------------------------------------------------------

void TDatabaseGrid::SelectCell(int column, int row) {
    // No syncing_ is set here, so currentChanged passes the new cell back to table_.SelectCell.
    const QModelIndex cell = model_->index(row - 1, column);
    if (cell.isValid()) setCurrentIndex(cell);
}

void TDatabaseGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    // The base class runs first. After that, only cell changes made by the user or by SelectCell
    // reach the table, with the row converted back to start at 1.
    table_.SelectCell(current.column(), current.row() + 1);
}

bool TDatabaseGrid::EditorOpen() const {
    // The editing state covers the time when the view is editing but the delegate has not reported
    // an editor.
    return editor_ != nullptr || state() == QAbstractItemView::EditingState;
}

void TDatabaseGrid::EditorOpened(QWidget* editor) {
    editor_ = editor;
    // The button stays hidden while an editor is open. The callback fires only when there is an
    // editor to pass.
    if (button_) button_->hide();
    if (OnEditorOpened && editor)
        OnEditorOpened(*this, editor, table_.CurrentColumn(), table_.CurrentRow());
}

void TDatabaseGrid::EditorClosed() {
    editor_ = nullptr;
    // Placing the controls again lets the list and the button come back over the cell.
    PlaceControls();
}

void TDatabaseGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The first showing selects the current cell once, so that the list and
    // the button appear over it.
    if (firstShown_) return;
    firstShown_ = true;
    // If the view already stands on the table's cell, setCurrentIndex would not fire
    // currentChanged, so the table is told directly instead.
    const QModelIndex cell = model_->index(table_.CurrentRow() - 1, table_.CurrentColumn());
    if (cell.isValid() && currentIndex() != cell)
        setCurrentIndex(cell);
    else if (cell.isValid())
        table_.SelectCell(cell.column(), cell.row() + 1);
}

void TDatabaseGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    PlaceControls();
}

void TDatabaseGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    PlaceControls();
}

// Keys and focus --------------------------------------------------------------

void TDatabaseGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // Shift, Ctrl or Alt each count as held. The key is then accepted, so the AnyKeyPressed
        // edit trigger never sees it.
        const bool shiftKeys =
            (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
        table_.DeleteKeyPressed(shiftKeys, EditorOpen());
        // Delete never starts an in-place editor.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDatabaseGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // The callback runs only when focus comes back while an editor is recorded. inLostEditorFocus_
    // blocks re-entry if the callback moves the focus again.
    if (!editor_ || !OnLostEditorFocus || inLostEditorFocus_) return;
    inLostEditorFocus_ = true;
    const int column = table_.CurrentColumn();
    OnLostEditorFocus(*this, column, this, editor_, DatabaseText(table_, table_.ColumnName(column)),
                      table_.CurrentRow());
    inLostEditorFocus_ = false;
}

// Colours ---------------------------------------------------------------------

void TDatabaseGrid::SetMarkedColor(const QColor& colour) {
    markedColor_ = colour;
    // Placing the controls again gives a visible list the new colour.
    PlaceControls();
    viewport()->update();
}

QColor TDatabaseGrid::CellColor(int column, int row) const {
    const bool marked = table_.IsRecordMarked(row);
    if (OnGetCellColor) {
        // With a callback, the colour starts as the marked or the base colour, and the callback
        // may change it. Without one, an unmarked cell gets an invalid colour, which
        // PlaceLookupList replaces with the base colour.
        QColor colour = marked ? markedColor_ : palette().color(QPalette::Base);
        OnGetCellColor(const_cast<TDatabaseGrid&>(*this), column, colour, marked, row);
        return colour;
    }
    return marked ? markedColor_ : QColor();
}

// Column layout ---------------------------------------------------------------

void TDatabaseGrid::SetColumnMoving(bool on) {
    horizontalHeader()->setSectionsMovable(on);
}

QString TDatabaseGrid::getcolumnwidths() const {
    return DatabaseText(table_, table_.getcolumnwidths());
}

void TDatabaseGrid::setcolumnwidths(const QString& widths) {
    table_.setcolumnwidths(DatabaseString(table_, widths));
}

// The drop-down list and the button -----------------------------------------------

void TDatabaseGrid::SetLookUpCombobox(QComboBox* list) {
    // The old list's parts are held by pointers that may already be null. Each part that is still
    // there loses this grid's filter and connections before the new list is taken.
    for (QObject* part : {listObject_.data(), listView_.data(), listPopup_.data()})
        if (part) {
            part->removeEventFilter(this);
            disconnect(part, nullptr, this, nullptr);
        }
    listObject_ = list;
    listView_ = list ? list->view() : nullptr;
    listPopup_ = list ? list->view()->parentWidget() : nullptr;
    lookUpCombobox_ = list;
    // The table is told before the null check, so detaching the list also clears the flag.
    table_.SetLookupListAttached(list != nullptr);
    if (!list) return;
    // Reparenting to the viewport puts the list in the same coordinates that visualRect gives.
    list->setParent(viewport());
    list->setEditable(false);
    list->installEventFilter(this);
    list->view()->installEventFilter(this);
    // The list's popup closing gives the focus back to the grid.
    if (listPopup_) listPopup_->installEventFilter(this);
    list->hide();
    connect(list, &QComboBox::activated, this, &TDatabaseGrid::LookupListActivated);
    connect(list, &QObject::destroyed, this, [this] { table_.SetLookupListAttached(false); });
    // Rows are as high as the list, so that it covers a whole cell.
    verticalHeader()->setDefaultSectionSize(
        std::max(verticalHeader()->defaultSectionSize(), list->sizeHint().height()));
    table_.PrepareLookupList();
    PlaceControls();
}

void TDatabaseGrid::SetButton(QAbstractButton* button) {
    if (button_) disconnect(button_, nullptr, this, nullptr);
    button_ = button;
    if (!button) return;
    button->setParent(viewport());
    // This height only applies until PlaceButton sets the height of the cell the button sits over.
    button->setFixedHeight(verticalHeader()->defaultSectionSize());
    button->hide();
    PlaceControls();
}

void TDatabaseGrid::PlaceControls() {
    const QModelIndex current = currentIndex();
    // With no current cell the rectangle is invalid, and both controls are hidden.
    const QRect cell = current.isValid() ? visualRect(current) : QRect();
    PlaceLookupList(cell);
    PlaceButton(cell);
}

void TDatabaseGrid::PlaceLookupList(const QRect& cell) {
    if (!lookUpCombobox_) return;
    QComboBox& list = *lookUpCombobox_;
    // While the popup is open the list is left alone, so placing the controls never moves or hides
    // it while it is in use.
    if (!table_.LookupListVisible() || !cell.isValid() || list.view()->isVisible()) {
        if (!list.view()->isVisible()) list.hide();
        return;
    }
    FillLookupList();
    list.setFont(font());
    list.setGeometry(cell);
    QPalette colours = list.palette();
    QColor colour = CellColor(table_.CurrentColumn(), table_.CurrentRow());
    if (!colour.isValid()) colour = palette().color(QPalette::Base);
    colours.setColor(QPalette::Base, colour);
    colours.setColor(QPalette::Button, colour);
    list.setPalette(colours);
    list.raise();
    list.show();
}

void TDatabaseGrid::FillLookupList() {
    QComboBox& list = *lookUpCombobox_;
    // Texts are shortened in the middle only in file columns, and only when the table asks for it.
    // Each item shows its display text and keeps its key as item data.
    const bool shorten = table_.ShortenFileNames() &&
                         table_.ColumnType(table_.CurrentColumn()) == TDatabaseColumnType::File;
    const std::vector<std::string>& keys = table_.LookupItems();
    const std::vector<std::string> texts = table_.LookupItemDisplayTexts();
    const QFontMetrics metrics(font());
    // The space is the column width less 4, with 0 as the floor: a 120 px column leaves 116, and a
    // 3 px column leaves 0.
    const int width = std::max(0, columnWidth(table_.CurrentColumn()) - 4);
    // Blocking the signals stops clear, addItem and setCurrentIndex from reporting changes while
    // the list is rebuilt.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QString text = DatabaseText(table_, texts[i]);
        if (shorten) text = metrics.elidedText(text, Qt::ElideMiddle, width);
        list.addItem(text, DatabaseText(table_, keys[i]));
    }
    list.setCurrentIndex(table_.LookupItemIndexOfCurrentCell());
}

void TDatabaseGrid::PlaceButton(const QRect& cell) {
    if (!button_) return;
    QAbstractButton& button = *button_;
    if (!table_.ButtonVisible(EditorOpen()) || !cell.isValid()) {
        button.hide();
        return;
    }
    // The button is at least 16 px wide and sits at the right edge of the cell. cell.right() is
    // inclusive: with the cell at x 100, 80 wide, the right edge is 179, and a 20 px button goes
    // at 160.
    const int width = std::max(kMinButtonWidth, button.sizeHint().width());
    button.setFixedHeight(cell.height());
    button.setGeometry(cell.right() - width + 1, cell.top(), width, cell.height());
    button.raise();
    button.show();
}

void TDatabaseGrid::LookupListActivated(int item) {
    if (!lookUpCombobox_ || item < 0) return;
    // The item data, which holds the key rather than the shown text, goes to the table; the focus
    // then returns to the grid.
    table_.LookupListChanged(DatabaseString(table_, lookUpCombobox_->itemData(item).toString()));
    setFocus();
}

// The list's objects are told apart by address only: while the list is being
// destroyed its parts still send events, but are no longer what they were.
bool TDatabaseGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nullptr) return false;
    const bool list = watched == listObject_ || watched == listView_;
    // Key presses on the list or its view go to type-ahead, which eats them when it handles them.
    // A hidden popup sends the focus back only while the grid is visible.
    if (list && event->type() == QEvent::KeyPress && !lookUpCombobox_.isNull())
        return LookupKeyPressed(static_cast<QKeyEvent*>(event));
    if (watched == listPopup_ && event->type() == QEvent::Hide && isVisible()) setFocus();
    return QTableView::eventFilter(watched, event);
}

// Typing into the list picks the first item whose text starts with what was
// typed; the list drops down on the first key.
bool TDatabaseGrid::LookupKeyPressed(QKeyEvent* event) {
    const int code = TypeAheadCode(*event);
    // Keys that type-ahead does not use return false, so the list handles them itself.
    if (code < 0) return false;
    TDatabaseTable::TTypeAheadResult result = table_.LookupTypeAheadKey(code);
    if (!result.consumed) return false;
    QComboBox& list = *lookUpCombobox_;
    if (!list.view()->isVisible()) list.showPopup();
    if (result.selectedItem >= 0) {
        // Both the combo box and its popup view are set, so the highlighted row in the open popup
        // matches the choice.
        list.setCurrentIndex(result.selectedItem);
        list.view()->setCurrentIndex(list.model()->index(result.selectedItem, 0));
    }
    return true;
}
