// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskimagecontentform.h"

#include "shell/displayscaling.h"

#include "blockcontentform.h"
#include "byteeditor.h"
#include "controls/cakediagram.h"
#include "controls/diskblockgrid.h"
#include "formats/disk/commondiskimage.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Both the minimum width of the byte view and its share of the starting width.
constexpr int kByteViewWidth = 520;
// The file list gives way first when the screen is narrow.
constexpr int kFileListWidth = 200;
constexpr int kFileListMinimumWidth = 100;
constexpr int kStartHeight = 560;
} // namespace

// Every widget is built in the initialiser list and parented to the dialog, so the dialog deletes
// them all.
Tdiskimagecontentform::Tdiskimagecontentform(QWidget* parent)
    : QDialog(parent), fileList_(new QTreeWidget(this)), grid_(new TDiskBlockGrid(this)),
      byteView_(new TByteEditor(this)), displayModeButton_(new QToolButton(this)),
      saveButton_(new QPushButton(QStringLiteral("save selection to a file"), this)),
      status_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Disk image content..."));
    fileList_->setColumnCount(1);
    fileList_->setHeaderLabels({QStringLiteral("FAT entry:")});
    fileList_->setRootIsDecorated(false);
    fileList_->setMinimumWidth(kFileListMinimumWidth);
    grid_->SetCellSize(kCellSize);
    grid_->UsedTextColor = Qt::white;
    grid_->FreeTextColor = Qt::black;
    grid_->ReservedTextColor = Qt::white;
    grid_->OnGetBlockType = [this](int unit, TUnitAppearance& cell) {
        TUnitAppearance answer = model_.Appearance(unit);
        // Until the model is filled, every cell is drawn as dbnone; after that, the model's
        // appearance for the unit is used.
        if (!model_.Filled()) {
            cell.kind = dbnone;
            return;
        }
        cell = answer;
    };
    byteView_->SetDenied(true);
    byteView_->SetDisplayMode(bd_decimal);
    byteView_->setMinimumWidth(kByteViewWidth);
    byteView_->FileDialogs().SaveFilter = "all files (*.*)|*";

    auto* menu = new QMenu(displayModeButton_);
    const std::pair<const char*, TByteDisplayMode> modes[] = {
        {"&Decimal", bd_decimal}, {"&Hexadecimal", bd_hexadecimal}, {"&ASCII", bd_ascii}};
    // The lambda captures a copy of mode, so each menu action keeps its own display mode.
    for (const auto& [caption, mode] : modes) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        connect(action, &QAction::triggered, this,
                [this, mode = mode] { byteView_->SetDisplayMode(mode); });
    }
    displayModeButton_->setText(QStringLiteral("Display Mode"));
    displayModeButton_->setPopupMode(QToolButton::InstantPopup);
    displayModeButton_->setMenu(menu);
    // Save stays disabled until the byte view reports a valid selection, and it follows every
    // selection change after that.
    saveButton_->setEnabled(false);
    connect(saveButton_, &QPushButton::clicked, byteView_, &TByteEditor::SaveSelection);
    connect(byteView_, &TByteEditor::SelectionChanged, this,
            [this] { saveButton_->setEnabled(byteView_->Core().SelectionValid()); });

    connect(fileList_, &QTreeWidget::itemSelectionChanged, this,
            &Tdiskimagecontentform::RowSelectionChanged);
    connect(grid_, &TDiskBlockGrid::BlockClick, this, &Tdiskimagecontentform::BlockClick);
    connect(grid_, &TDiskBlockGrid::BlockDblClick, this, &Tdiskimagecontentform::BlockDblClick);

    auto* bytePanel = new QWidget(this);
    auto* byteLayout = new QVBoxLayout(bytePanel);
    byteLayout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->addWidget(displayModeButton_);
    tools->addWidget(saveButton_);
    tools->addStretch();
    byteLayout->addLayout(tools);
    byteLayout->addWidget(byteView_);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(fileList_);
    splitter->addWidget(grid_);
    splitter->addWidget(bytePanel);
    // Only the file list takes extra width; the grid and byte panel keep their sizes, and no pane
    // can be collapsed to nothing.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 0);
    splitter->setChildrenCollapsible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // The starting width adds up the three panes, plus 60 pixels for the splitter handles and
    // margins.
    resize(kFileListWidth + grid_->sizeHint().width() + kByteViewWidth + 60, kStartHeight);
}

TBlockContentForm& Tdiskimagecontentform::BlockContent() {
    // The block content form is created on first use and parented to this dialog, so it is deleted
    // with it.
    if (!blockContent_) blockContent_ = new TBlockContentForm(this);
    return *blockContent_;
}

bool Tdiskimagecontentform::Fill(const Tcommondiskimage& image) {
    // While busy_ is set, selection signals from clearing and refilling the list do not reach the
    // model. busy_ returns to 0 only on success; after a failure, Empty leaves it at 1.
    busy_ = 1;
    image_ = &image;
    // The byte view gets the image data before the model check, and Empty clears it again if the
    // check fails.
    byteView_->SetDataBlock(image.GetImageData());
    if (!model_.Fill(image)) {
        Empty();
        return false;
    }
    byteView_->SetAreas(model_.FixedAreas());
    grid_->SetBlockCount(model_.BlockCount());
    fileList_->clear();
    for (const TDiskContentRow& row : model_.Rows()) {
        auto* item = new QTreeWidgetItem(fileList_);
        item->setText(0, QString::fromLatin1(row.caption.c_str()));
        // Each row's state is stored with its item, and rows that are not live are shown in light
        // grey.
        item->setData(0, Qt::UserRole, row.state);
        if (!row.live) item->setForeground(0, QColor(0xC0, 0xC0, 0xC0));
    }
    status_->clear();
    busy_ = 0;
    return true;
}

void Tdiskimagecontentform::AfterScaling(TIconScaling oldScaling, TIconScaling newScaling) {
    // The current cell size is rescaled from the old display scaling to the new one.
    grid_->SetCellSize(ScaledLength(grid_->CellSize(), oldScaling, newScaling));
}

void Tdiskimagecontentform::Empty() {
    // busy_ stays at 1 after emptying, so the list and grid handlers ignore input until the next
    // successful Fill.
    busy_ = 1;
    model_.Clear();
    fileList_->clear();
    grid_->SetBlockCount(0);
    byteView_->SetAreas({});
    byteView_->SetDataBlock({});
    status_->clear();
    // With no image, a double click only beeps.
    image_ = nullptr;
}

void Tdiskimagecontentform::Execute(const Tcommondiskimage& image) {
    if (!Fill(image)) return;
    exec();
    // Emptying after the modal loop leaves the dialog with no pointer to the image.
    Empty();
}

void Tdiskimagecontentform::Apply(const TRowUnits& shown) {
    // The fixed areas always come first, and the shown row's areas are added after them. The view
    // then scrolls to the start of the first shown area.
    TByteAreas areas = model_.FixedAreas();
    areas.insert(areas.end(), shown.areas.begin(), shown.areas.end());
    byteView_->SetAreas(std::move(areas));
    for (int unit : shown.cellsToRepaint)
        grid_->InvalidateBlock(unit);
    if (shown.focusUnit) grid_->FocusBlock(*shown.focusUnit);
    if (!shown.areas.empty()) byteView_->ScrollToByte(shown.areas.front().Start);
    status_->setText(QString::fromLatin1(shown.status.c_str()));
}

void Tdiskimagecontentform::RowSelectionChanged() {
    // busy_ is a counter that guards against feedback: BlockClick changes the list selection, and
    // the resulting signal must not run SelectRow again.
    if (busy_ > 0) return;
    ++busy_;
    QList<QTreeWidgetItem*> selected = fileList_->selectedItems();
    // With nothing selected, -1 is passed to the model.
    int row = selected.isEmpty() ? -1 : fileList_->indexOfTopLevelItem(selected.front());
    Apply(model_.SelectRow(row));
    --busy_;
}

void Tdiskimagecontentform::SelectListRow(int row) {
    fileList_->clearSelection();
    // Selection is cleared first, so a row of -1, or a row past the end, leaves nothing selected.
    if (row < 0) return;
    QTreeWidgetItem* item = fileList_->topLevelItem(row);
    if (!item) return;
    item->setSelected(true);
    fileList_->scrollToItem(item);
}

void Tdiskimagecontentform::BlockClick(int unit) {
    if (busy_ > 0) return;
    ++busy_;
    TRowUnits shown;
    // The model reports the row that owns the unit, plus what to show. Selecting that row in the
    // list triggers RowSelectionChanged, which returns early because busy_ is set.
    int row = model_.ClickUnit(unit, &shown);
    SelectListRow(row);
    Apply(shown);
    // The whole grid viewport is repainted, on top of the single cells Apply invalidates.
    grid_->viewport()->update();
    --busy_;
}

void Tdiskimagecontentform::BlockDblClick(int unit) {
    std::vector<std::uint8_t> bytes;
    // With no image, or a unit whose bytes cannot be read, the double click only beeps.
    if (!image_ || !image_->GetBlock(unit, bytes)) {
        QApplication::beep();
        return;
    }
    TBlockContentForm& form = BlockContent();
    // The unit's bytes are copied into a TByteBuffer for the block content form.
    form.Execute(TByteBuffer(bytes.begin(), bytes.end()), unit, unit);
}
