// SPDX-License-Identifier: GPL-3.0-or-later
#include "selectblockform.h"

#include "shell/displayscaling.h"

#include "model/listcolumns.h"
#include "model/spectrumfile.h"
#include "shell/visualblocks.h"
#include "spectrumblockimages.h"
#include "visualblocksview.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tab indices in pages_. The constructor adds the report first and the thumbnails second, which is
// what makes these numbers hold.
constexpr int kAllBlocksPage = 0;
constexpr int kVisualBlocksPage = 1;

} // namespace

// The report of all blocks of the dialog's file, read-only and without
// taking the file's list view from whoever shows it.
class TSelectBlockListModel : public QAbstractTableModel {
  public:
    // images_ is not owned: the dialog creates and deletes it. A null pointer only leaves the rows
    // without icons.
    TSelectBlockListModel(TSpectrumBlockImages* images, QObject* parent)
        : QAbstractTableModel(parent), images_(images) {}

    // The reset makes the view drop its rows and selection. Execute sets the file back to nullptr
    // once the dialog closes, so the model reads the file only during that call.
    void SetFile(const TSpectrumFile* file) {
        beginResetModel();
        file_ = file;
        endResetModel();
    }
    // Holds one horizontal alignment per column, taken from the source list. Columns past the
    // vector's end fall back to kListColumns. No signal is sent here: Prepare calls SetFile
    // afterwards, and that reset repaints everything.
    void SetAlignments(std::vector<Qt::Alignment> alignments) {
        alignments_ = std::move(alignments);
    }
    void SetCaptions(std::vector<QString> captions) {
        captions_ = std::move(captions);
        // Covers every column, so the header re-reads all captions. The column count is fixed at
        // the size of kListColumns.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    // A flat table: only the invisible root has children, and with no file the table is empty.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !file_ ? 0 : file_->Count();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
    }
    // Each display request builds the whole row through FillListItem and picks one string from it.
    // Column 0 is the caption; column n is subItems[n-1]. The bytes are read as Latin-1, one
    // character per byte.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!file_ || !index.isValid() || index.row() >= file_->Count()) return {};
        std::size_t column = static_cast<std::size_t>(index.column());
        if (role == Qt::DisplayRole) {
            TListRow row = file_->FillListItem(index.row());
            const std::string& text = column == 0 ? row.caption : row.subItems[column - 1];
            return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        }
        if (role == Qt::DecorationRole && column == 0 && images_)
            return images_->Icon(file_->GetBlockType(index.row()));
        if (role == Qt::TextAlignmentRole) {
            // With three alignments stored, column 4 takes kListColumns[4].rightAligned. Vertical
            // centring is always added on top.
            Qt::Alignment horizontal = column < alignments_.size()         ? alignments_[column]
                                       : kListColumns[column].rightAligned ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
            return QVariant::fromValue(horizontal | Qt::AlignVCenter);
        }
        return {};
    }
    // Serves only horizontal display headers. A caption copied from the source list wins over the
    // built-in one at the same index.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(kListColumns.size()))
            return {};
        if (static_cast<std::size_t>(section) < captions_.size())
            return captions_[static_cast<std::size_t>(section)];
        return QString::fromLatin1(kListColumns[static_cast<std::size_t>(section)].caption);
    }

  private:
    TSpectrumBlockImages* images_;
    const TSpectrumFile* file_ = nullptr;
    std::vector<Qt::Alignment> alignments_;
    std::vector<QString> captions_;
};

// The tabs sit at the bottom, with the report first and the thumbnails second, so the page
// constants hold. blockImages_ is created here and deleted in the destructor.
Tselectblockform::Tselectblockform(QWidget* parent)
    : QDialog(parent), blockImages_(new TSpectrumBlockImages) {
    setWindowTitle(QStringLiteral("Selecting datablock..."));
    setObjectName(QStringLiteral("selectblockform"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setTabPosition(QTabWidget::South);

    blocksListView_ = new QTableView;
    blocksListView_->setObjectName(QStringLiteral("blocksListView"));
    listModel_ = new TSelectBlockListModel(blockImages_, this);
    blocksListView_->setModel(listModel_);
    blocksListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    blocksListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    blocksListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    blocksListView_->setWordWrap(false);
    blocksListView_->verticalHeader()->hide();
    // Row height follows the font at construction time, plus 6 pixels. A font 16 pixels high gives
    // rows 22 pixels high.
    blocksListView_->verticalHeader()->setDefaultSectionSize(
        blocksListView_->fontMetrics().height() + 6);
    // Built-in starting widths. Prepare replaces them with the source list's widths when one is
    // given.
    for (std::size_t column = 0; column < kListColumns.size(); ++column)
        blocksListView_->setColumnWidth(static_cast<int>(column),
                                        kListColumns[column].initialWidth);
    pages_->addTab(blocksListView_, QStringLiteral("all blocks list"));

    visualView_ = new TVisualBlocksView;
    visualView_->setObjectName(QStringLiteral("visualBlocksView"));
    pages_->addTab(visualView_, QStringLiteral("visual blocks list"));
    layout->addWidget(pages_);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    okButton_->setDefault(true);
    layout->addWidget(buttons);
    // Thumbnail sizes for factor 1 until AfterScaling passes the factor of the current display
    // size.
    SetDisplayFactor(1);
    resize(640, 440);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK reads the current index, not the selection. It yields -1 when there is no current row or
    // the row is not acceptable.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        int row =
            blocksListView_->currentIndex().isValid() ? blocksListView_->currentIndex().row() : -1;
        chosenNumber_ = IsAcceptableRow(row) ? BlockNumberOfRow(row) : -1;
        accept();
    });
    // A click and a change of current row both re-evaluate whether OK may be pressed.
    connect(blocksListView_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { EvaluateRow(index.row()); });
    connect(blocksListView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                EvaluateRow(current.isValid() ? current.row() : -1);
            });
    // Shared by a double click in the report and by activating a thumbnail. A row that is not
    // acceptable does nothing, so the dialog stays open.
    auto chooseOnDoubleClick = [this](int row) {
        if (!IsAcceptableRow(row)) return;
        chosenNumber_ = BlockNumberOfRow(row);
        accept();
    };
    connect(blocksListView_, &QAbstractItemView::doubleClicked, this,
            [chooseOnDoubleClick](const QModelIndex& index) { chooseOnDoubleClick(index.row()); });
    // The visual view's second argument is used as a row of the report. Selecting a thumbnail
    // therefore selects that row and updates OK through SelectRow.
    connect(visualView_, &TVisualBlocksView::OnSelectVisualBlock, this,
            [this](int, int blockIndex) { SelectRow(blockIndex); });
    connect(visualView_, &TVisualBlocksView::OnActivateVisualBlock, this,
            [chooseOnDoubleClick](int, int blockIndex) { chooseOnDoubleClick(blockIndex); });
    // Every tab switch drops the thumbnail selection. lastTab_ is recorded only while the
    // thumbnail tab is visible. So when Prepare forces page 0 for a report-only showing, the page
    // chosen earlier is kept for the next showing with both tabs.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        visualView_->clearSelection();
        visualView_->selectionModel()->clearCurrentIndex();
        if (pages_->isTabVisible(kVisualBlocksPage)) lastTab_ = page;
    });
}

Tselectblockform::~Tselectblockform() {
    delete blockImages_;
}

// All four thumbnail metrics come from SelectDialogViewSizes for the factor.
void Tselectblockform::SetDisplayFactor(double factor) {
    TVisualViewSizes sizes = SelectDialogViewSizes(factor);
    visualView_->SetSpacingWidth(sizes.spacingWidth);
    visualView_->SetSpacingHeight(sizes.spacingHeight);
    visualView_->SetIconWidth(sizes.iconWidth);
    visualView_->SetIconHeight(sizes.iconHeight);
}

// Only the new size matters: the thumbnail sizes are recomputed from its factor, not scaled by a
// ratio.
void Tselectblockform::AfterScaling(TIconScaling, TIconScaling newScaling) {
    SetDisplayFactor(DisplaySizesOf(newScaling).scaleFactor);
}

// The order matters here. The visual view gets the type set and the file before ItemCount is read,
// and ItemCount decides whether the thumbnail tab shows.
void Tselectblockform::Prepare(const QTableView* sourceListView, const TSpectrumFile* file,
                               bool showVisual, int blockNumber, const TBlockTypeSet& typeSet) {
    file_ = file;
    typeSet_ = typeSet;
    chosenNumber_ = -1;
    visualView_->SetVisualTypes(typeSet);
    visualView_->SetSpectrumFile(file);

    // Both tabs appear only when thumbnails were asked for and at least one exists. Then the tab
    // last chosen comes back; otherwise the report is shown.
    bool bothTabs = showVisual && visualView_->ItemCount() > 0;
    pages_->setTabVisible(kVisualBlocksPage, bothTabs);
    pages_->setCurrentIndex(bothTabs ? lastTab_ : kAllBlocksPage);

    if (sourceListView && sourceListView->model()) {
        const QAbstractItemModel* source = sourceListView->model();
        std::vector<QString> captions;
        std::vector<Qt::Alignment> alignments;
        // Stops at the smaller column count of the two models. A source with 4 columns against 6
        // here leaves columns 4 and 5 with built-in captions, widths and alignments.
        for (int column = 0; column < source->columnCount() && column < listModel_->columnCount();
             ++column) {
            captions.push_back(
                source->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
            blocksListView_->setColumnWidth(column, sourceListView->columnWidth(column));
            // The alignment is sampled from the source's first row only. An empty source, or a
            // cell without an alignment, falls back to kListColumns. Vertical bits are masked off
            // because data adds AlignVCenter itself.
            QVariant alignment = source->rowCount() > 0
                                     ? source->data(source->index(0, column), Qt::TextAlignmentRole)
                                     : QVariant();
            alignments.push_back(alignment.isValid()
                                     ? (alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask)
                                     : (kListColumns[static_cast<std::size_t>(column)].rightAligned
                                            ? Qt::AlignRight
                                            : Qt::AlignLeft));
        }
        listModel_->SetCaptions(std::move(captions));
        listModel_->SetAlignments(std::move(alignments));
    }
    // The reset comes after captions and alignments are in place. Selection and OK are then
    // cleared so no state carries over from an earlier run. SelectRow enables OK again only for an
    // acceptable preselected row.
    listModel_->SetFile(file);
    blocksListView_->clearSelection();
    okButton_->setEnabled(false);

    // A negative row leaves nothing selected and OK disabled.
    int row = file ? file->FindBlockByNumber(blockNumber) : -1;
    if (row >= 0) SelectRow(row);
}

// Runs modally. Cancel or closing the window gives blockNumber -1. Afterwards both views are
// detached from the file, so neither keeps the pointer past this call.
bool Tselectblockform::Execute(const QTableView* sourceListView, const TSpectrumFile* file,
                               bool showVisual, int& blockNumber, const TBlockTypeSet& typeSet) {
    Prepare(sourceListView, file, showVisual, blockNumber, typeSet);
    bool ok = exec() == QDialog::Accepted;
    blockNumber = ok ? chosenNumber_ : -1;
    visualView_->SetSpectrumFile(nullptr);
    listModel_->SetFile(nullptr);
    file_ = nullptr;
    return ok;
}

void Tselectblockform::SelectRow(int row) {
    if (!file_ || row < 0 || row >= file_->Count()) return;
    QModelIndex index = listModel_->index(row, 0);
    // ClearAndSelect with Rows selects the whole row. EvaluateRow is still called directly,
    // because currentRowChanged does not fire when the row is already current.
    blocksListView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    blocksListView_->scrollTo(index);
    EvaluateRow(row);
}

void Tselectblockform::EvaluateRow(int row) {
    okButton_->setEnabled(IsAcceptableRow(row));
}

// The acceptance rule lives in IsAcceptableBlock. Without a file, no row is acceptable.
bool Tselectblockform::IsAcceptableRow(int row) const {
    return file_ && IsAcceptableBlock(*file_, row, typeSet_);
}

// Maps a report row to the number of its block. Without a file the result is -1.
int Tselectblockform::BlockNumberOfRow(int row) const {
    return file_ ? file_->GetBlockNumber(row) : -1;
}
