// SPDX-License-Identifier: GPL-3.0-or-later
#include "byteeditor.h"

#include "bufferform.h"
#include "bytesequenceform.h"
#include "qtfilter.h"
#include "qtprompt.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStatusBar>
#include <QStyledItemDelegate>

#include <array>

namespace {

// The fixed column widths in pixels; the header's Fixed resize mode keeps them.
constexpr int kAddressColumnWidth = 60;
constexpr int kByteColumnWidth = 40;
constexpr int kTextColumnWidth = 110;
constexpr int kTextColumnPadding = 4;
// The size of each read in ReadBytes, and of the stack buffer it reads into.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr const char* kDefaultTextFont = "Courier";
constexpr const char* kFileNotReadable = "File could not be read!";
constexpr const char* kFileNotWritten = "Disk writing error! File not saved.";

// The explicit length keeps any zero bytes in the text and needs no terminator.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(const TByteColor& color) {
    return QColor(color.red, color.green, color.blue);
}

QString ColumnCaption(int column) {
    if (column == TByteEditorModel::kAddressColumn) return QStringLiteral("address");
    if (column == TByteEditorModel::kTextColumn) return QStringLiteral("text");
    // Byte columns are captioned by their offset from the first byte column: +0, +1 and so on.
    return QStringLiteral("+%1").arg(column - TByteEditorModel::kFirstByteColumn);
}

} // namespace

// The table the view shows, read from the editor's core on demand.
class TByteEditorTableModel : public QAbstractTableModel {
  public:
    // The editor is the model's QObject parent, so it owns and deletes the model.
    explicit TByteEditorTableModel(TByteEditor* editor)
        : QAbstractTableModel(editor), editor_(editor) {}

    // A change that keeps the row count keeps the row cursor and the scroll
    // position too.
    void DataChanged() {
        // shownRows_ is the row count the view last saw. An equal count needs only a repaint,
        // which keeps the current row and the scroll position.
        const int rows = editor_->Core().RowCount();
        if (rows == shownRows_) {
            RefreshAll();
            return;
        }
        // A changed row count needs a reset, because the view would otherwise ask for rows that no
        // longer exist.
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
    }
    void RefreshRows(int first, int last) {
        // An empty table emits nothing. Clamping brings rows outside the table, such as -1 or rows
        // past the end, back inside before the indexes are built.
        const int rows = rowCount();
        if (rows == 0) return;
        first = std::clamp(first, 0, rows - 1);
        last = std::clamp(last, 0, rows - 1);
        emit dataChanged(index(first, 0), index(last, TByteEditorModel::kColumnCount - 1));
    }
    void RefreshAll() { RefreshRows(0, rowCount() - 1); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // shownRows_ is used rather than the core's count, so the view's rows change only through
        // the reset in DataChanged.
        return parent.isValid() ? 0 : shownRows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TByteEditorModel::kColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= TByteEditorModel::kColumnCount)
            return {};
        if (role == Qt::DisplayRole) return ColumnCaption(section);
        // Only the byte columns' captions are centred; the address and text captions keep the
        // header's default alignment.
        if (role == Qt::TextAlignmentRole && IsByteColumn(section))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TByteEditorModel& core = editor_->Core();
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // Every column's text, address and text column included, comes from the core per cell.
            return Latin1(core.CellText(index.row(), column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(IsByteColumn(column) ? Qt::Alignment(Qt::AlignCenter)
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
        default:
            break;
        }
        // The text column gets its preview font before the byte lookup below.
        if (column == TByteEditorModel::kTextColumn && role == Qt::FontRole) return TextFont();
        const std::int64_t byte = core.ByteIndex(index.row(), column);
        // A negative byte index means the cell holds no byte, so it keeps the view's default look.
        if (byte < 0) return {};
        const bool selected = core.IsSelected(byte);
        const bool hovered = index.row() == editor_->HoverRow();
        const TByteArea* area = core.AreaAt(byte);
        switch (role) {
        case Qt::BackgroundRole:
            // The selection colours are left off the hovered row, where a selected byte shows a
            // bold underlined font instead; area colours apply only to bytes that are not
            // selected.
            if (selected && !hovered) return editor_->SelectionColor();
            if (!selected && area) return ToQColor(area->CellColor);
            return {};
        case Qt::ForegroundRole:
            if (selected && !hovered) return editor_->SelectionTextColor();
            if (!selected && area) return ToQColor(area->TextColor);
            return {};
        case Qt::FontRole:
            // Selected bytes are bold, and also underlined on the hovered row.
            if (selected) {
                QFont font = editor_->font();
                font.setBold(true);
                font.setUnderline(hovered);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

    QFont TextFont() const {
        // The TypeWriter hint lets Qt fall back to a fixed-pitch face if the named font is
        // missing; the point size follows the editor's font.
        QFont font(editor_->TextPreviewFontName());
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(editor_->font().pointSizeF());
        return font;
    }

  private:
    static bool IsByteColumn(int column) {
        // Byte columns run from the first byte column up to, but not including, the text column.
        return column >= TByteEditorModel::kFirstByteColumn &&
               column < TByteEditorModel::kTextColumn;
    }

    TByteEditor* editor_;
    int shownRows_ = 0;
};

namespace {

// The text column marks the selected bytes' characters too.
class TByteTextDelegate : public QStyledItemDelegate {
  public:
    TByteTextDelegate(TByteEditor* editor) : QStyledItemDelegate(editor), editor_(editor) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != TByteEditorModel::kTextColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The option is copied and filled from the index with its text removed. The style then
        // draws only the background, and the characters are drawn one by one below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QString text = background.text;
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const TByteEditorModel& core = editor_->Core();
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        const QFontMetrics metrics(font);
        // Each character gets a cell as wide as 'M'; in a fixed-pitch font this lines every
        // character up with its cell.
        const int charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
        // The character at position i stands for byte rowStart + i; row 3, for example, starts at
        // byte 3 × kBytesPerRow.
        const std::int64_t rowStart =
            static_cast<std::int64_t>(index.row()) * TByteEditorModel::kBytesPerRow;
        painter->save();
        painter->setFont(font);
        for (int i = 0; i < text.size(); ++i) {
            QRect cell(option.rect.left() + kTextColumnPadding + i * charWidth, option.rect.top(),
                       charWidth, option.rect.height());
            const bool selected =
                core.IsSelected(rowStart + i) && index.row() != editor_->HoverRow();
            if (selected) painter->fillRect(cell, editor_->SelectionColor());
            painter->setPen(selected ? editor_->SelectionTextColor()
                                     : option.palette.color(QPalette::Text));
            painter->drawText(cell, Qt::AlignCenter, text.mid(i, 1));
        }
        painter->restore();
    }

  private:
    TByteEditor* editor_;
};

} // namespace

// The selection colours start from the palette's highlight colours. prompt_ starts at the editor's
// own TQtPrompt until SetPrompt replaces it.
TByteEditor::TByteEditor(QWidget* parent)
    : QTableView(parent), tableModel_(new TByteEditorTableModel(this)),
      selectionColor_(palette().color(QPalette::Highlight)),
      selectionTextColor_(palette().color(QPalette::HighlightedText)),
      textPreviewFontName_(QString::fromLatin1(kDefaultTextFont)),
      ownPrompt_(std::make_unique<TQtPrompt>(this)), prompt_(ownPrompt_.get()) {
    setModel(tableModel_);
    setItemDelegate(new TByteTextDelegate(this));
    // Qt's own selection is switched off. The selection lives in the core and is shown through the
    // model's roles and the text delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tracking on both the view and its viewport delivers mouse moves with no button held, which
    // the hover row needs.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are 4 pixels taller than the font's line height and stay fixed.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(TByteEditorModel::kAddressColumn, kAddressColumnWidth);
    for (int i = 0; i < TByteEditorModel::kBytesPerRow; ++i)
        setColumnWidth(TByteEditorModel::kFirstByteColumn + i, kByteColumnWidth);
    setColumnWidth(TByteEditorModel::kTextColumn, kTextColumnWidth);

    // A data change may change the row count, so it goes through DataChanged; a selection change
    // keeps the rows and only repaints the cells.
    core_.OnDatablockChanged = [this] {
        tableModel_->DataChanged();
        emit DatablockChanged();
        RefreshStatus();
    };
    core_.OnSelectionChanged = [this] {
        RefreshCells();
        emit SelectionChanged();
        RefreshStatus();
    };

    loadAddressAction_ = new QAction(QStringLiteral("Addresses from the &load address"), this);
    loadAddressAction_->setObjectName(QStringLiteral("LoadAddressAction"));
    loadAddressAction_->setIconText(QStringLiteral("Load addr."));
    loadAddressAction_->setToolTip(
        QStringLiteral("shows the addresses from the block's load address instead of from 0"));
    loadAddressAction_->setCheckable(true);
    // The action stays disabled until SetLoadAddress supplies an address.
    loadAddressAction_->setEnabled(false);
    connect(loadAddressAction_, &QAction::toggled, this, [this](bool on) {
        core_.SetAddressesFromLoadAddress(on);
        RefreshCells();
        RefreshStatus();
    });
    addAction(loadAddressAction_);
    // Actions added to the widget appear as its context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    RefreshStatus();
}

TByteEditor::~TByteEditor() {
    // The core outlives nothing it calls back into.
    core_.OnDatablockChanged = nullptr;
    core_.OnSelectionChanged = nullptr;
}

void TByteEditor::SetStartAddress(std::int64_t address) {
    core_.SetStartAddress(address);
    RefreshCells();
    RefreshStatus();
}

void TByteEditor::SetLoadAddress(std::optional<std::int64_t> address) {
    core_.SetLoadAddress(address);
    // Without a load address, the action can't be used to switch address numbering.
    loadAddressAction_->setEnabled(address.has_value());
    RefreshCells();
    RefreshStatus();
}

void TByteEditor::SetDisplayMode(TByteDisplayMode mode) {
    core_.SetDisplayMode(mode);
    RefreshCells();
    RefreshStatus();
}

void TByteEditor::SetAreas(TByteAreas areas) {
    // The areas are replaced directly in the core; only cell colours depend on them, so the status
    // is not refreshed.
    core_.Areas() = std::move(areas);
    RefreshCells();
}

void TByteEditor::SetSelectionColor(const QColor& color) {
    selectionColor_ = color;
    RefreshCells();
}

void TByteEditor::SetSelectionTextColor(const QColor& color) {
    selectionTextColor_ = color;
    RefreshCells();
}

void TByteEditor::SetTextPreviewFontName(const QString& name) {
    textPreviewFontName_ = name;
    RefreshCells();
}

void TByteEditor::SetStatusBar(QStatusBar* statusBar) {
    statusBar_ = statusBar;
    RefreshStatus();
}

QString TByteEditor::StatusText() const {
    return Latin1(core_.StatusText());
}

void TByteEditor::SetPrompt(TPrompt* prompt) {
    // A null prompt falls back to the editor's own prompt, so prompt_ is never null.
    prompt_ = prompt ? prompt : ownPrompt_.get();
}

void TByteEditor::ScrollToByte(std::int64_t index) {
    // An index outside the data is ignored. The column comes from the index modulo kBytesPerRow,
    // and the row from the core.
    if (index < 0 || index >= core_.DataSize()) return;
    const int column = TByteEditorModel::kFirstByteColumn +
                       static_cast<int>(index % TByteEditorModel::kBytesPerRow);
    scrollTo(tableModel_->index(core_.RowOfByte(index), column), QAbstractItemView::EnsureVisible);
}

void TByteEditor::RefreshCells() {
    tableModel_->RefreshAll();
    // The explicit viewport update also repaints what the text delegate draws for the selection.
    viewport()->update();
}

void TByteEditor::RefreshStatus() {
    const QString text = StatusText();
    // The status bar is optional, but the signal is emitted on every refresh.
    if (statusBar_) statusBar_->showMessage(text);
    emit StatusTextChanged(text);
}

void TByteEditor::ShowMessage(const char* text) {
    prompt_->ShowMessage(text);
}

std::int64_t TByteEditor::ByteAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    // A point outside every cell gives -1; inside, ByteIndex may still give a negative index for a
    // cell that holds no byte.
    if (!index.isValid()) return -1;
    return core_.ByteIndex(index.row(), index.column());
}

void TByteEditor::SetHoverRow(int row) {
    // Only the old and the new hover rows are repainted, and nothing at all when the row has not
    // changed.
    if (row == hoverRow_) return;
    const int old = hoverRow_;
    hoverRow_ = row;
    if (old >= 0) tableModel_->RefreshRows(old, old);
    if (row >= 0) tableModel_->RefreshRows(row, row);
}

void TByteEditor::keyPressEvent(QKeyEvent* event) {
    // Select all is handled before the key switch, so the shortcut never reaches QTableView.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ChangeValue();
        return;
    case Qt::Key_Delete:
        DeleteSelection();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // QTableView moves its current index first, and the core is told only when the row really
        // changed. With no current index before, row 0 is assumed; with none after, nothing moves.
        const int before = currentIndex().isValid() ? currentIndex().row() : 0;
        QTableView::keyPressEvent(event);
        const int after = currentIndex().isValid() ? currentIndex().row() : before;
        if (after != before)
            core_.MoveRowCursor(before, after, event->modifiers().testFlag(Qt::ShiftModifier),
                                event->modifiers().testFlag(Qt::ControlModifier));
        return;
    }
    default:
        QTableView::keyPressEvent(event);
    }
}

void TByteEditor::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first. A left click on a byte then goes to the core, with Shift passed
    // along.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const std::int64_t byte = ByteAt(event->position().toPoint());
    if (byte >= 0) core_.ClickByte(byte, event->modifiers().testFlag(Qt::ShiftModifier));
}

void TByteEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on a byte opens the value prompt; the base class's double-click handling is
    // not run.
    if (event->button() == Qt::LeftButton && ByteAt(event->position().toPoint()) >= 0)
        ChangeValue();
}

void TByteEditor::mouseMoveEvent(QMouseEvent* event) {
    // rowAt gives -1 below the last row, which clears the hover.
    SetHoverRow(rowAt(event->position().toPoint().y()));
    QTableView::mouseMoveEvent(event);
}

void TByteEditor::leaveEvent(QEvent* event) {
    SetHoverRow(-1);
    QTableView::leaveEvent(event);
}

void TByteEditor::ChangeValue() {
    // The core gives no prompt when there is no value to change, and then nothing opens.
    std::optional<TValuePrompt> prompt = core_.ValuePrompt();
    if (!prompt) return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(Latin1(prompt->title));
    dialog.setLabelText(Latin1(prompt->prompt));
    dialog.setTextValue(Latin1(prompt->value));
    if (dialog.exec() != QDialog::Accepted) return;
    // The edited text goes back to the core as Latin-1.
    core_.ApplyValueText(dialog.textValue().toLatin1().toStdString());
}

void TByteEditor::DeleteSelection() {
    // Nothing is asked when editing is denied or the selection is not valid; only Yes deletes,
    // while No and Cancel both leave the bytes as they are.
    if (core_.Denied() || !core_.SelectionValid()) return;
    if (prompt_->Ask(kDeleteBytesQuestion, TPromptButtons::YesNoCancel) == TPromptAnswer::Yes)
        core_.DeleteSelection();
}

bool TByteEditor::ReadBytes(const QString& fileName, std::size_t maxBytes, TByteBuffer& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(kFileNotReadable);
        return false;
    }
    // Read in chunks up to one byte past the room, so neither a large file
    // nor a device without a size makes us allocate more than fits.
    bytes.clear();
    // The 64 KiB buffer lives on the stack for the duration of the read.
    std::array<char, kReadChunk> chunk;
    for (;;) {
        const qint64 got = file.read(chunk.data(), kReadChunk);
        if (got < 0) {
            ShowMessage(kFileNotReadable);
            return false;
        }
        // A read of 0 bytes marks the end of the file.
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        // The size is checked after each chunk, so at most one chunk beyond maxBytes is held. With
        // maxBytes 100, a 150-byte file fails after its first chunk, while a file of exactly 100
        // bytes passes.
        if (bytes.size() > maxBytes) {
            ShowMessage(kEditorFullMessage);
            return false;
        }
    }
    // The bytes read pass through core_.FileBytes before the caller gets them.
    bytes = core_.FileBytes(std::move(bytes));
    return true;
}

bool TByteEditor::ReadFileNamed(const QString& fileName) {
    TByteBuffer bytes;
    // The denied check comes first, so no file is opened; a whole file may be up to kMaxDataSize
    // bytes.
    if (core_.Denied() ||
        !ReadBytes(fileName, static_cast<std::size_t>(TByteEditorModel::kMaxDataSize), bytes))
        return false;
    // The name is stored once the file has been read, even if SetDataBlock then refuses the bytes;
    // ChooseOpenName offers it next time.
    fileName_ = fileName;
    return core_.SetDataBlock(std::move(bytes));
}

bool TByteEditor::InsertFileNamed(const QString& fileName) {
    TByteBuffer bytes;
    // The core's remaining room limits the read, and the bytes are inserted only if every earlier
    // step succeeded.
    return !core_.Denied() && ReadBytes(fileName, core_.Room(), bytes) && core_.InsertBytes(bytes);
}

bool TByteEditor::AddFileNamed(const QString& fileName) {
    TByteBuffer bytes;
    return !core_.Denied() && ReadBytes(fileName, core_.Room(), bytes) && core_.AddBytes(bytes);
}

bool TByteEditor::SaveSelectionNamed(const QString& fileName) {
    if (!core_.SelectionValid()) return false;
    // The selected bytes are taken once, before the file is opened.
    const TByteBuffer bytes = core_.SelectedBytes();
    // Written beside the target and renamed, so a failed save leaves it whole.
    QSaveFile file(fileName);
    // A failed open, a short write or a failed commit shows the message; without a commit,
    // QSaveFile leaves the target untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        ShowMessage(kFileNotWritten);
        return false;
    }
    return true;
}

QString TByteEditor::ChooseOpenName() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = ToQtNameFilters(fileDialogs_.OpenFilter);
    dialog.setNameFilters(filters);
    // The stored filter index counts from 1; an index outside the list leaves Qt's default filter
    // selected.
    const auto filterIndex = static_cast<qsizetype>(fileDialogs_.OpenFilterIndex - 1);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters[filterIndex]);
    dialog.setDefaultSuffix(QString::fromStdString(fileDialogs_.OpenDefaultExt));
    // The last file read is preselected in the dialog.
    if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
    // A cancelled dialog gives an empty name, which the callers treat as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void TByteEditor::ReadFile() {
    if (core_.Denied()) return;
    const QString name = ChooseOpenName();
    if (!name.isEmpty()) ReadFileNamed(name);
}

void TByteEditor::InsertFile() {
    if (core_.Denied()) return;
    const QString name = ChooseOpenName();
    if (!name.isEmpty()) InsertFileNamed(name);
}

void TByteEditor::AddFile() {
    if (core_.Denied()) return;
    const QString name = ChooseOpenName();
    if (!name.isEmpty()) AddFileNamed(name);
}

void TByteEditor::SaveSelection() {
    if (!core_.SelectionValid()) return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = ToQtNameFilters(fileDialogs_.SaveFilter);
    dialog.setNameFilters(filters);
    const auto filterIndex = static_cast<qsizetype>(fileDialogs_.SaveFilterIndex - 1);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters[filterIndex]);
    dialog.setDefaultSuffix(QString::fromStdString(fileDialogs_.SaveDefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveSelectionNamed(dialog.selectedFiles().front());
}

TBufferForm& TByteEditor::BufferForm() {
    // The form is made once, as the editor's child. Its prompt is set again on each use, since
    // SetPrompt may have changed it in between.
    if (!bufferForm_) bufferForm_ = new TBufferForm(this);
    bufferForm_->SetPrompt(prompt_);
    return *bufferForm_;
}

TByteSequenceForm& TByteEditor::SequenceForm() {
    if (!sequenceForm_) sequenceForm_ = new TByteSequenceForm(this);
    return *sequenceForm_;
}

void TByteEditor::AskForBuffer(bool insert) {
    if (core_.Denied()) return;
    // The caption names the current display mode, as in "Insert a buffer (" followed by the mode's
    // name and ")...".
    const std::string caption = std::string(insert ? "Insert a buffer (" : "Add a buffer (") +
                                DisplayModeName(core_.DisplayMode()) + ")...";
    std::optional<TByteBuffer> bytes =
        BufferForm().Execute(Latin1(caption), core_.DisplayMode(), core_.Room());
    // A cancelled dialog or an empty buffer changes nothing.
    if (!bytes || bytes->empty()) return;
    if (insert)
        core_.InsertBytes(*bytes);
    else
        core_.AddBytes(*bytes);
    // After inserting or adding, the view scrolls to where the selection starts.
    ScrollToByte(core_.SelLow());
}

void TByteEditor::InsertBuffer() {
    AskForBuffer(true);
}

void TByteEditor::AddBuffer() {
    AskForBuffer(false);
}

void TByteEditor::ReportFind(TFindResult result, const char* missText) {
    // A found sequence is scrolled into view and a miss shows missText; any other result shows
    // nothing.
    if (result == TFindResult::found)
        ScrollToByte(core_.SelLow());
    else if (result == TFindResult::notFound)
        ShowMessage(missText);
}

void TByteEditor::FindSequence(const TByteBuffer& sequence) {
    ReportFind(core_.FindBytes(sequence), kSequenceNotFound);
}

void TByteEditor::FindBytes() {
    std::optional<TByteBuffer> sequence =
        SequenceForm().Execute(QStringLiteral("Find bytes ..."), core_.SelectedBytes(),
                               SequenceModeFor(core_.DisplayMode()));
    if (sequence) FindSequence(*sequence);
}

void TByteEditor::FindNext() {
    // Continues the last search and uses its own message when there are no further occurrences.
    ReportFind(core_.FindNext(), kNoFurtherOccurrences);
}
