// SPDX-License-Identifier: GPL-3.0-or-later
// The composer window: layout, tabs, the type list, the value grid and the
// placement buttons. The value actions and the memory editor are in
// datablockcomposerform_values.cpp.

#include "ui/composer/datablockcomposerform.h"

#include "editors/composerrowkinds.h"
#include "ui/byteeditor.h"
#include "ui/composer/composervaluedelegate.h"
#include "ui/controls/databasegrid.h"
#include "ui/qtprompt.h"
#include "ui/spectrumblockimages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kParameterColumn = 0;
constexpr int kValueColumn = 1;
// These two widths match the "134|192" given to the table.
constexpr int kParameterColumnWidth = 134;
constexpr int kValueColumnWidth = 192;
constexpr const char* kValueColumnName = "Value:";
// The parameter column grows to fit long labels, but not past this.
constexpr int kMaxParameterColumnWidth = 300;
constexpr int kCellInset = 4;
// Alpha out of 255 for the highlight colour on the current row, so the row is lightly tinted.
constexpr int kCurrentRowTint = 48;

// Built from the pointer and the size, because a string_view need not end in a null byte.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}


} // namespace

Tdatablockcomposerform::Tdatablockcomposerform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kComposerCaption));
    setSizeGripEnabled(true);
    // The dialog's own prompt is used until SetPrompt hands in another one.
    ownPrompt_ = std::make_unique<TQtPrompt>(this);
    prompt_ = ownPrompt_.get();
    // ConfigureValueGrid uses the grid and memory editor that BuildLayout creates, so it must come
    // second.
    BuildLayout();
    ConfigureValueGrid();
}

// The value delegate outlives the grid's own part of the object.
Tdatablockcomposerform::~Tdatablockcomposerform() {
    if (valueDelegate_) valueDelegate_->Detach();
}

void Tdatablockcomposerform::SetPrompt(TPrompt* prompt) {
    // A null prompt restores the dialog's own one. The memory editor is always given the same
    // prompt as the dialog.
    prompt_ = prompt ? prompt : ownPrompt_.get();
    memoryEditor_->SetPrompt(prompt_);
}

void Tdatablockcomposerform::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    for (int tab = 0; tab < kComposerTabCount; ++tab)
        tabs_->addTab(Latin1(ComposerTabCaption(tab)));
    // Tab changes made by the code itself run under filling_ and are not treated as a user's
    // choice.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!filling_) FillTypeList(tab);
    });
    layout->addWidget(tabs_);

    auto* areas = new QHBoxLayout;
    layout->addLayout(areas, 1);

    auto* valueBox = new QGroupBox(QStringLiteral("Value editor:"), this);
    auto* valueLayout = new QVBoxLayout(valueBox);
    auto* typeRow = new QHBoxLayout;
    typeLabel_ = new QLabel(QStringLiteral("select block:"), valueBox);
    typeList_ = new QComboBox(valueBox);
    typeList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    typeList_->setMinimumContentsLength(24);
    typeLabel_->setBuddy(typeList_);
    // Changes of the combo box made by the code under filling_ do not select a type again.
    connect(typeList_, &QComboBox::currentIndexChanged, this, [this](int entry) {
        if (!filling_) ChooseTypeEntry(entry);
    });
    typeRow->addWidget(typeLabel_);
    typeRow->addWidget(typeList_, 1);
    valueLayout->addLayout(typeRow);

    valueGrid_ = new TDatabaseGrid(valueBox);
    valueLayout->addWidget(valueGrid_, 1);
    typeNote_ = new QLabel(valueBox);
    typeNote_->setObjectName(QStringLiteral("TypeNote"));
    typeNote_->setWordWrap(true);
    typeNote_->setVisible(false);
    valueLayout->addWidget(typeNote_);

    auto* buttonRow = new QHBoxLayout;
    const std::pair<TComposerResult, const char*> buttons[] = {
        {TComposerResult::Add, "Add"},           {TComposerResult::Insert, "Insert"},
        {TComposerResult::Connect, "Connect"},   {TComposerResult::AddFirst, "Add first"},
        {TComposerResult::Ok, "OK"},
    };
    for (const auto& [mode, caption] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(caption), valueBox);
        // Every button closes the dialog through Place with its own mode. Cancel is wired to
        // reject instead.
        connect(button, &QPushButton::clicked, this, [this, mode = mode] { Place(mode); });
        placementButtons_[mode] = button;
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), valueBox);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    buttonRow->addWidget(cancelButton_);
    valueLayout->addLayout(buttonRow);
    // Stretch 2 against the memory box's 3: the value editor gets two fifths of the width.
    areas->addWidget(valueBox, 2);

    memoryBox_ = new QGroupBox(QStringLiteral("Memory editor:"), this);
    auto* memoryLayout = new QVBoxLayout(memoryBox_);
    memoryBar_ = new QToolBar(memoryBox_);
    memoryEditor_ = new TByteEditor(memoryBox_);
    memoryEditor_->SetTextPreviewFontName(QStringLiteral("Courier"));
    memoryStatus_ = new QStatusBar(memoryBox_);
    memoryStatus_->setSizeGripEnabled(false);
    memoryEditor_->SetStatusBar(memoryStatus_);
    BuildMemoryToolBar();
    memoryLayout->addWidget(memoryBar_);
    memoryLayout->addWidget(memoryEditor_, 1);
    memoryLayout->addWidget(memoryStatus_);
    areas->addWidget(memoryBox_, 3);

    resize(1100, 580);
}

void Tdatablockcomposerform::ConfigureValueGrid() {
    TDatabaseTable& table = valueGrid_->Table();
    table.SetDatabaseColumns("Parameter:|Value:");
    // The parameter column is denied, so only the value column can be edited.
    table.SetDeniedColumns("Parameter:");
    table.SetButtonColumns("");
    table.SetOwnerDrawColumns(kValueColumnName);
    table.SetWrapText(true);
    table.setcolumnwidths("134|192");
    // At least room for both default column widths plus 24 pixels: 134 + 192 + 24 = 350.
    valueGrid_->setMinimumWidth(kParameterColumnWidth + kValueColumnWidth + 24);
    valueGrid_->horizontalHeader()->setStretchLastSection(true);

    lookupList_ = new QComboBox(this);
    valueGrid_->SetLookUpCombobox(lookupList_);
    ellipsisButton_ = new QToolButton(this);
    ellipsisButton_->setText(QStringLiteral("..."));
    valueGrid_->SetButton(ellipsisButton_);
    connect(ellipsisButton_, &QToolButton::clicked, this,
            [this] { RunValueAction(valueGrid_->Table().CurrentRow() - 1); });

    valueDelegate_ = new TComposerValueDelegate(*valueGrid_);
    valueGrid_->setItemDelegateForColumn(kValueColumn, valueDelegate_);
    // Rows outside the model get an empty mask, which means no limits. The mask also depends on
    // whether a "read from file" row exists and holds a value; FindRow returns a negative number
    // when that row is absent.
    valueDelegate_->InputMask = [this](int record) {
        const int row = record - 1;
        if (row < 0 || row >= model_.RowCount()) return std::string();
        const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
        const bool readName = model_.FindRow("read from file") >= 0 &&
                              !model_.Value(model_.FindRow("read from file")).empty();
        return ValueKindInputMask(r.kind, r.maxLength, r.text, readName);
    };
    // A record without a model row counts as read-only, so no editor opens on the "(no values)"
    // placeholder.
    valueDelegate_->RowReadOnly = [this](int record) {
        const int row = record - 1;
        return row < 0 || row >= model_.RowCount() ||
               model_.Rows()[static_cast<std::size_t>(row)].readOnly;
    };
    valueDelegate_->RowMultiLine = [this](int record) {
        const int row = record - 1;
        return row >= 0 && row < model_.RowCount() &&
               ValueKindIsMultiLine(model_.Rows()[static_cast<std::size_t>(row)].kind);
    };
    // A several-line row runs the same action as its "..." button.
    valueDelegate_->OpenRowEditor = [this](int record) { RunValueAction(record - 1); };
    // While a cell editor is open, UpdateButtons disables every placement button and Place
    // refuses, so a half-typed value is never placed.
    valueDelegate_->EditorOpenChanged = [this](bool open) {
        editorOpen_ = open;
        UpdateButtons();
    };

    table.OnCellValueChanged = [this](const TDatabaseTable&, int column, const std::string& text,
                                      const std::string&, int record) {
        // FillGrid writes cells under filling_, and those writes are not user edits. Parameter
        // cells are ignored too.
        if (filling_ || column != kValueColumn) return;
        ValueEdited(record - 1, text);
    };
    table.OnCellPositionChanged = [this](const TDatabaseTable&, const std::string&, int record,
                                         int) { CurrentRowChanged(record - 1); };
    table.OnLookUpColumnChange = [this](const TDatabaseTable&, const std::string&, int record, int,
                                        std::string& displayColumn,
                                        const TDatabaseTable*& source) {
        // Rows without choices get no source table and no display column, so no drop-down list is
        // shown for them.
        source = ChoiceTable(record - 1);
        displayColumn = source ? "Value" : "";
    };
    // The current row is tinted rather than inverted, so that the texts drawn
    // here stay readable in both columns.
    valueGrid_->OnGetCellColor = [](TDatabaseGrid& grid, int, QColor& colour, bool,
                                        int record) {
        // Every cell starts from the base colour. Only the current record gets the tinted
        // highlight.
        colour = grid.palette().color(QPalette::Base);
        if (record == grid.Table().CurrentRow()) {
            QColor tint = grid.palette().color(QPalette::Highlight);
            tint.setAlpha(kCurrentRowTint);
            colour = tint;
        }
    };
    valueGrid_->OnOwnerDrawCellEx = [this](TDatabaseGrid& grid, int, bool& drawDefault,
                                           QPainter& canvas, const QRect& rect,
                                           const QString& cellText, const QString&, int record) {
        // Rows with choices show the text of the chosen entry rather than its key. Other rows show
        // their cell text on one line, inset by 4 pixels and centred vertically.
        QString text = ChoiceText(record - 1);
        if (text.isNull()) {
            // Several lines are drawn by the grid, one below the other.
            if (cellText.contains(QLatin1Char(kRowLineSeparator))) {
                drawDefault = true;
                return;
            }
            text = cellText;
        }
        canvas.setPen(grid.palette().color(QPalette::Text));
        canvas.drawText(rect.adjusted(kCellInset, 0, -kCellInset, 0),
                        Qt::AlignLeft | Qt::AlignVCenter, text);
    };
}

// The parameter column is as wide as the longest label of the type.
void Tdatablockcomposerform::FitParameterColumn() {
    const QFontMetrics metrics(valueGrid_->font());
    // For example, a widest label measuring 200 pixels gives 200 + 12 = 212. The width never drops
    // below 134 and is capped at 300.
    int width = kParameterColumnWidth;
    for (const TComposerRow& row : model_.Rows())
        width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(row.caption.c_str())) +
                                    3 * kCellInset);
    valueGrid_->setColumnWidth(kParameterColumn, std::min(width, kMaxParameterColumnWidth));
}

// Opening -------------------------------------------------------------------

void Tdatablockcomposerform::Reset() {
    // Cancel stays the result unless Place sets another, so closing the dialog any other way
    // reports Cancel.
    result_ = TComposerResult::Cancel;
    memoryEditor_->SetLoadAddress(std::nullopt);
    composed_.Clear();
    model_ = TComposerModel();
    allowed_.clear();
    // The choice tables are not cleared here; they are cached by kind and hardware type only.
    shownTypes_.clear();
}

bool Tdatablockcomposerform::PrepareCompose(const TSpectrumFile* userFile,
                                            const QTableView* listView,
                                            const std::vector<TBlockTypeId>& allowedTypes,
                                            std::optional<TBlockTypeId> preselectedType,
                                            const QString& title) {
    Reset();
    userFile_ = userFile;
    listView_ = listView;
    setWindowTitle(title);
    for (const TComposableBlockType& type : ComposableBlockTypes()) {
        // An empty list allows every composable type.
        const bool allowed =
            allowedTypes.empty() || std::find(allowedTypes.begin(), allowedTypes.end(),
                                              type.blockType) != allowedTypes.end();
        if (allowed) allowed_.push_back(&type);
    }
    // Nothing to offer: the dialog is not shown.
    if (allowed_.empty()) return false;
    // The recently used tab lists only allowed types; an empty one stays hidden.
    bool recentTab = false;
    // The recently used tab is left out when recent_ is unset or the dialog is nested.
    if (recent_ && !nested_)
        for (TBlockTypeId type : recent_->Types())
            for (const TComposableBlockType* allowed : allowed_)
                if (allowed->blockType == type) recentTab = true;
    ShowTabs(recentTab);
    // The preselected type's tab, else the leftmost shown one.
    int tab = -1;
    const TComposableBlockType* preselected =
        preselectedType ? FindComposableBlockType(*preselectedType) : nullptr;
    // The search starts at tab 1, so tab 0 is reached only through the leftmost-tab fallback
    // below.
    for (int t = 1; t < kComposerTabCount && preselected && tab < 0; ++t)
        if (tabs_->isTabVisible(t) && preselected->IsOnTab(t)) tab = t;
    for (int t = 0; t < kComposerTabCount && tab < 0; ++t)
        if (tabs_->isTabVisible(t)) tab = t;
    // With no visible tab the index stays -1, and ChooseTab ignores it.
    ChooseTab(tab);
    if (preselected)
        for (std::size_t i = 0; i < shownTypes_.size(); ++i)
            if (shownTypes_[i] == preselected) ChooseTypeEntry(static_cast<int>(i));
    // False when no type could be selected. Callers then do not show the dialog.
    return model_.Type() != nullptr;
}

bool Tdatablockcomposerform::PrepareEdit(const TSpectrumFile& userFile, const QTableView* listView,
                                         int index) {
    Reset();
    userFile_ = &userFile;
    listView_ = listView;
    setWindowTitle(QString::fromLatin1(kEditBlockCaption));
    // Edit mode is set before LoadBlock.
    model_.SetEditMode(true);
    if (!model_.LoadBlock(userFile, index) || !model_.Type()) {
        prompt_->ShowMessage("This block cannot be edited with the datablock composer!");
        return false;
    }
    // The memory editor may count addresses from where the block loads.
    std::optional<std::int64_t> loadAddress;
    // Takes the load address of the first block in the edited range that has one. GetBlockAddress
    // gives a negative number for a block without an address.
    for (int block = model_.EditedFirst(); block <= model_.EditedLast() && !loadAddress; ++block)
        if (int address = userFile.GetBlockAddress(block, true); address >= 0) loadAddress = address;
    memoryEditor_->SetLoadAddress(loadAddress);
    const TComposableBlockType* own = model_.Type();
    // allowed_ was emptied by Reset. It now holds the types the edited block may change into, each
    // once, with its own type put first if it is missing.
    for (TBlockTypeId offered : model_.EditTypes())
        if (const TComposableBlockType* type = FindComposableBlockType(offered))
            if (std::find(allowed_.begin(), allowed_.end(), type) == allowed_.end())
                allowed_.push_back(type);
    if (std::find(allowed_.begin(), allowed_.end(), own) == allowed_.end())
        allowed_.insert(allowed_.begin(), own);
    // Keep the loaded rows: the tab shows the own type without choosing it again.
    filling_ = true;
    ShowTabs(false);
    int tab = -1;
    for (int t = 1; t < kComposerTabCount && tab < 0; ++t)
        if (tabs_->isTabVisible(t) && own->IsOnTab(t)) tab = t;
    // If no visible tab holds the own type, the current tab stays as it was.
    if (tab >= 0) tabs_->setCurrentIndex(tab);
    filling_ = false;
    // Runs once, after filling_ is cleared. Because the own type is current in edit mode,
    // FillTypeList redraws the grid without selecting the type again.
    FillTypeList(tabs_->currentIndex());
    return true;
}

void Tdatablockcomposerform::ShowTabs(bool recentTab) {
    // Hiding the current tab can change the current index; filling_ keeps that from refilling the
    // type list.
    filling_ = true;
    for (int tab = 0; tab < kComposerTabCount; ++tab) {
        // The recently used tab depends only on the flag. Every other tab is shown when at least
        // one allowed type is on it.
        bool shown = tab == ctRecentlyUsed && recentTab;
        for (const TComposableBlockType* type : allowed_)
            if (tab != ctRecentlyUsed && type->IsOnTab(tab)) shown = true;
        tabs_->setTabVisible(tab, shown);
    }
    filling_ = false;
}

void Tdatablockcomposerform::ChooseTab(int tab) {
    // Out-of-range or hidden tabs are ignored, and the tab bar stays as it was.
    if (tab < 0 || tab >= kComposerTabCount || !tabs_->isTabVisible(tab)) return;
    filling_ = true;
    tabs_->setCurrentIndex(tab);
    filling_ = false;
    FillTypeList(tab);
}

void Tdatablockcomposerform::FillTypeList(int tab) {
    shownTypes_.clear();
    // The recently used tab lists allowed types in the order recent_ gives them. The break moves
    // on to the next recent entry once a match is found. Other tabs keep the order of allowed_.
    if (tab == ctRecentlyUsed && recent_) {
        for (TBlockTypeId recent : recent_->Types())
            for (const TComposableBlockType* type : allowed_)
                if (type->blockType == recent) {
                    shownTypes_.push_back(type);
                    break;
                }
    } else {
        for (const TComposableBlockType* type : allowed_)
            if (type->IsOnTab(tab)) shownTypes_.push_back(type);
    }
    filling_ = true;
    typeList_->clear();
    int current = 0;
    for (std::size_t i = 0; i < shownTypes_.size(); ++i) {
        const TComposableBlockType& type = *shownTypes_[i];
        QIcon icon = blockImages_ ? blockImages_->Icon(type.blockType) : QIcon();
        typeList_->addItem(icon, QString::fromLatin1(type.title));
        // In edit mode the entry of the block's own type becomes current. Otherwise the first
        // entry does.
        if (model_.EditMode() && &type == model_.Type()) current = static_cast<int>(i);
    }
    // A single entry leaves nothing to choose, so the list is disabled.
    typeList_->setEnabled(shownTypes_.size() > 1);
    typeList_->setCurrentIndex(shownTypes_.empty() ? -1 : current);
    filling_ = false;
    if (shownTypes_.empty()) return;
    // The loaded block's rows are kept: the grid, the buttons and the memory editor are refreshed
    // without SelectComposable, which would replace them.
    if (model_.EditMode() && shownTypes_[static_cast<std::size_t>(current)] == model_.Type()) {
        FillGrid();
        UpdateButtons();
        UpdateMemoryEditor();
        return;
    }
    ChooseTypeEntry(current);
}

void Tdatablockcomposerform::ChooseTypeEntry(int entry) {
    if (entry < 0 || entry >= static_cast<int>(shownTypes_.size())) return;
    // The combo box is changed under filling_, so its signal does not call this method a second
    // time.
    if (typeList_->currentIndex() != entry) {
        filling_ = true;
        typeList_->setCurrentIndex(entry);
        filling_ = false;
    }
    SelectComposable(*shownTypes_[static_cast<std::size_t>(entry)]);
}

void Tdatablockcomposerform::SelectComposable(const TComposableBlockType& type) {
    // Choosing the current type again keeps its rows and values.
    if (model_.Type() == &type) return;
    // A sister type of an edited block keeps the values of rows with the same label.
    if (model_.EditMode())
        model_.SelectEditType(type.blockType);
    else
        model_.SelectComposable(type);
    FillGrid();
    UpdateButtons();
    UpdateMemoryEditor();
}

// The value grid ----------------------------------------------------------------

void Tdatablockcomposerform::FillGrid() {
    TDatabaseTable& table = valueGrid_->Table();
    filling_ = true;
    const int rows = model_.RowCount();
    // The grid always has at least one record. Extra records are deleted from the end, since
    // records count from 1 and the last one is numbered GetRecordCount.
    table.SetRecordCount(std::max(rows, 1));
    while (table.GetRecordCount() > std::max(rows, 1))
        table.DeleteRecord(table.GetRecordCount());
    // With no rows, the single record shows "(no values)" and an empty value.
    if (rows == 0) {
        table.SetCell(kParameterColumn, 1, "(no values)");
        table.SetCell(kValueColumn, 1, "");
    }
    const int lineHeight = valueGrid_->fontMetrics().lineSpacing();
    const int rowHeight = valueGrid_->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < rows; ++row) {
        const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
        table.SetCell(kParameterColumn, row + 1, r.caption);
        table.SetCell(kValueColumn, row + 1, r.text);
        int height = rowHeight;
        if (ValueKindIsMultiLine(r.kind)) {
            // The line count is the number of separators plus one, capped at kMultiLineRowLines,
            // times the line spacing, plus 4, and never below the default height. For example, two
            // separators, a spacing of 15 and a cap of at least 3 give 3 * 15 + 4 = 49 pixels.
            const int lines = static_cast<int>(std::count(r.text.begin(), r.text.end(),
                                                          kRowLineSeparator)) +
                              1;
            height = std::max(rowHeight,
                              static_cast<int>(std::min<double>(lines, kMultiLineRowLines) *
                                               lineHeight) +
                                  4);
        }
        valueGrid_->verticalHeader()->resizeSection(row, height);
    }
    filling_ = false;
    FitParameterColumn();
    valueGrid_->viewport()->update();
    // filling_ is off by now, so the current row also updates the memory editor.
    CurrentRowChanged(table.CurrentRow() - 1);
}

void Tdatablockcomposerform::RefreshCells() {
    TDatabaseTable& table = valueGrid_->Table();
    // A different record count means the rows were rebuilt, so everything is filled again.
    // Otherwise only the value cells are rewritten from the model's values.
    if (table.GetRecordCount() != std::max(model_.RowCount(), 1)) {
        FillGrid();
        return;
    }
    for (int row = 0; row < model_.RowCount(); ++row)
        table.SetCell(kValueColumn, row + 1, model_.Value(row));
    valueGrid_->viewport()->update();
}

void Tdatablockcomposerform::CurrentRowChanged(int row) {
    TDatabaseTable& table = valueGrid_->Table();
    const bool valid = row >= 0 && row < model_.RowCount();
    // A record without a row is treated as read-only text: no drop-down list and no button.
    const TValueKind kind = valid ? model_.Rows()[static_cast<std::size_t>(row)].kind : vkText;
    const bool readOnly = !valid || model_.Rows()[static_cast<std::size_t>(row)].readOnly;
    const bool choices = valid && !readOnly && ValueKindHasChoices(kind);
    const bool action = valid && !readOnly && ValueKindAction(kind) != TValueAction::none;
    // The lookup and button columns are changed only when they differ from what the row needs.
    if ((table.LookupColumns() == kValueColumnName) != choices)
        table.SetLookupColumns(choices ? kValueColumnName : "");
    if ((table.ButtonColumns() == kValueColumnName) != action)
        table.SetButtonColumns(action ? kValueColumnName : "");
    valueGrid_->viewport()->update();
    // Skipped while FillGrid runs; FillGrid updates the memory editor itself once it has finished.
    if (!filling_) UpdateMemoryEditor();
}

const TDatabaseTable* Tdatablockcomposerform::ChoiceTable(int row) {
    if (row < 0 || row >= model_.RowCount()) return nullptr;
    const TValueKind kind = model_.Rows()[static_cast<std::size_t>(row)].kind;
    int hardwareType = 0;
    // A hardware id's choices depend on the hardware type in the row above, read as a number.
    // Every other row uses type 0.
    if (kind == vkHardwareId && row > 0) hardwareType = static_cast<int>(ValueNumber(model_.Value(row - 1)));
    // The cache key joins kind and hardware type. For example, a hardware id row under a row whose
    // value reads 2 gets "<kind>:2".
    const std::string key = std::to_string(kind) + ":" + std::to_string(hardwareType);
    auto found = choiceTables_.find(key);
    if (found != choiceTables_.end()) return found->second.get();
    std::vector<TValueChoice> choices = ValueKindChoices(kind, hardwareType);
    // Kinds without choices are not cached and are asked for again on every call.
    if (choices.empty()) return nullptr;
    auto table = std::make_unique<TDatabaseTable>();
    table->SetDatabaseColumns("ID|Value");
    table->SetPrimaryKeyColumn("ID");
    for (const TValueChoice& choice : choices) {
        const int record = table->InsertRecord(-1);
        table->SetCell(0, record, choice.key);
        table->SetCell(1, record, choice.text);
    }
    // The tables stay owned by choiceTables_, so the pointers handed to the grid remain valid
    // while the dialog lives.
    return choiceTables_.emplace(key, std::move(table)).first->second.get();
}

// The text a drop-down row shows for its value; a null text for other rows.
QString Tdatablockcomposerform::ChoiceText(int row) const {
    // Out-of-range rows and rows without choices give a null text, which the owner draw uses to
    // tell the cases apart.
    if (row < 0 || row >= model_.RowCount()) return {};
    const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
    if (!ValueKindHasChoices(r.kind)) return {};
    const int hardwareType =
        r.kind == vkHardwareId && row > 0 ? static_cast<int>(ValueNumber(model_.Value(row - 1))) : 0;
    for (const TValueChoice& choice : ValueKindChoices(r.kind, hardwareType))
        if (choice.key == r.text) return Latin1(choice.text);
    // A value that matches no key is shown as it is.
    return Latin1(r.text);
}

void Tdatablockcomposerform::EnterValue(int row, const QString& text) {
    // Takes the same path as an edit typed into the grid, after conversion to Latin-1.
    ValueEdited(row, text.toLatin1().toStdString());
}

void Tdatablockcomposerform::ValueEdited(int row, const std::string& text) {
    if (row < 0 || row >= model_.RowCount()) return;
    // Copied: a count row rebuilds the rows, and a reference would dangle.
    const TComposerRow edited = model_.Rows()[static_cast<std::size_t>(row)];
    const int oldCount = model_.RowCount();
    // For data-length kinds the normalised number is checked first. If the user declines the large
    // size, RefreshCells puts the model's unchanged text back into the cell.
    if (DataLengthMaximum(edited.kind) > 0) {
        const std::string normalised = NormaliseValueText(edited.kind, text, edited.maxLength);
        if (!AskForLargeData(ValueNumber(normalised))) {
            RefreshCells();
            return;
        }
    }
    model_.SetValue(row, text);
    // The rows that depend on a hardware type follow the value just set.
    FollowHardwareType(model_, row);
    // For an ASCII block, the row's value also becomes the model's data bytes.
    if (edited.kind == vkAsciiBlock) {
        std::string bytes = model_.Value(row);
        model_.SetData(TByteBuffer(bytes.begin(), bytes.end()));
    }
    // A change in row count means the rows were rebuilt.
    AfterValueChange(row, model_.RowCount() != oldCount);
}

// After a value changed: the grid shows the normalised texts (a new repeat
// group once the cell editor has gone), the memory editor the data.
void Tdatablockcomposerform::AfterValueChange(int row, bool rebuild) {
    (void)row;
    if (rebuild)
        QMetaObject::invokeMethod(this, [this] { FillGrid(); }, Qt::QueuedConnection);
    else
        RefreshCells();
    // The memory editor is given the data after every change, whether the grid is rebuilt or only
    // refreshed.
    PushDataToEditor();
}

// Placement -------------------------------------------------------------------------

QPushButton* Tdatablockcomposerform::PlacementButton(TComposerResult mode) const {
    auto found = placementButtons_.find(mode);
    // Null for a mode without a button of its own, such as Cancel.
    return found == placementButtons_.end() ? nullptr : found->second;
}

void Tdatablockcomposerform::UpdateButtons() {
    // A type that is listed but cannot be built says why at once.
    const std::string_view unbuildable =
        model_.Type() ? UnbuildableTypeMessage(model_.Type()->blockType) : std::string_view();
    typeNote_->setText(Latin1(unbuildable));
    typeNote_->setVisible(!unbuildable.empty());
    const std::uint8_t offered = model_.OfferedButtons();
    // In edit mode or when nested, only OK is shown. Otherwise the model's bits choose which
    // placement buttons appear; for example, kPlaceAdd | kPlaceInsert shows Add and Insert.
    const bool okOnly = model_.EditMode() || nested_.has_value();
    const std::pair<TComposerResult, std::uint8_t> bits[] = {
        {TComposerResult::Add, kPlaceAdd},
        {TComposerResult::Insert, kPlaceInsert},
        {TComposerResult::Connect, kPlaceConnect},
        {TComposerResult::AddFirst, kPlaceAddFirst},
    };
    for (const auto& [mode, bit] : bits)
        placementButtons_[mode]->setVisible(!okOnly && (offered & bit) != 0);
    placementButtons_[TComposerResult::Ok]->setVisible(okOnly);
    for (auto& [mode, button] : placementButtons_)
        button->setEnabled(!editorOpen_ && model_.Type() != nullptr);
    // The first offered button answers Enter.
    for (auto& [mode, button] : placementButtons_)
        button->setDefault(false);
    // Insert is never made the default. isVisibleTo is used because the dialog may not be shown
    // yet, when isVisible would report false.
    for (TComposerResult mode : {TComposerResult::Ok, TComposerResult::Add,
                                 TComposerResult::Connect, TComposerResult::AddFirst})
        if (placementButtons_[mode]->isVisibleTo(this)) {
            placementButtons_[mode]->setDefault(true);
            break;
        }
}

void Tdatablockcomposerform::Place(TComposerResult mode) {
    if (!model_.Type() || editorOpen_) return;
    if (nested_) {
        // A nested dialog only checks its values and builds nothing; the outer caller reads the
        // model.
        if (!NestedResultValid()) return;
        result_ = mode;
        accept();
        return;
    }
    // If composing fails, the dialog stays open with its values.
    if (!model_.Compose(composed_, *prompt_)) return;
    // The type and mode are recorded as recently used only after composing has succeeded.
    if (recent_) recent_->Note(model_.Type()->blockType, mode);
    result_ = mode;
    accept();
}

// Entries ---------------------------------------------------------------------------

TComposerResult Tdatablockcomposerform::ComposeBlock(const TSpectrumFile& userFile,
                                                     const QTableView* listView,
                                                     const std::vector<TBlockTypeId>& allowedTypes,
                                                     std::optional<TBlockTypeId> preselectedType,
                                                     const QString& title) {
    if (!PrepareCompose(&userFile, listView, allowedTypes, preselectedType, title))
        return TComposerResult::Cancel;
    exec();
    // Either the mode set by Place or the Cancel set by Reset.
    return result_;
}

TComposerResult Tdatablockcomposerform::EditBlock(const TSpectrumFile& userFile,
                                                  const QTableView* listView, int index) {
    // A block that cannot be loaded is reported by PrepareEdit and gives Cancel.
    if (!PrepareEdit(userFile, listView, index)) return TComposerResult::Cancel;
    exec();
    return result_;
}

TComposerResult Tdatablockcomposerform::AppendTurboBlock(const TSpectrumFile& userFile,
                                                         const QTableView* listView) {
    // Only the turbo data addition type is allowed, and it is also preselected.
    return ComposeBlock(userFile, listView, {btTurboDataAddition}, btTurboDataAddition,
                        QString::fromLatin1(kAppendTurboCaption));
}
