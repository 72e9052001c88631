// SPDX-License-Identifier: GPL-3.0-or-later
#include "importfileform.h"

#include "blockrowsmodel.h"
#include "model/spectrumfile.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {
// Extra width passed to CopyListColumns for the tick box in the first column.
constexpr int kTickBoxWidth = 16; // the tick box in front of the block icon
}

// The imported file's rows with their tick boxes.
class TImportListModel : public TBlockRowsModel {
  public:
    // The selection is referenced, not owned: the form deletes this model in Prepare before it
    // replaces the selection.
    TImportListModel(const TSpectrumFile& file, TImportSelection& selection,
                     const TSpectrumBlockImages* images, QObject* parent)
        : TBlockRowsModel(file, images, parent), selection_(selection) {}

    // Called after each tick change made through the list so the form can rewrite its status; when
    // empty, nothing is called.
    std::function<void()> onTicksChanged;

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = TBlockRowsModel::flags(index);
        // Only the first column gets a tick box; the other columns keep the base flags.
        if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0)
            return selection_.IsTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return TBlockRowsModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
        // Any value other than Qt::Checked, partial included, unticks the row.
        selection_.SetTicked(index.row(), value.toInt() == Qt::Checked);
        // Only this cell's check state is reported, so the view redraws just the box before the
        // form is told.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (onTicksChanged) onTicksChanged();
        return true;
    }

  private:
    TImportSelection& selection_;
};

Timportfileform::Timportfileform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import file..."));
    auto* layout = new QVBoxLayout(this);
    auto* toolBar = new QToolBar(this);
    selectAllAction_ = toolBar->addAction(QStringLiteral("Select all"));
    selectAllAction_->setObjectName(QStringLiteral("SelectAllAction"));
    selectAllAction_->setToolTip(QStringLiteral("enables all checkboxes"));
    unSelectAllAction_ = toolBar->addAction(QStringLiteral("Unselect all"));
    unSelectAllAction_->setObjectName(QStringLiteral("UnSelectAllAction"));
    unSelectAllAction_->setToolTip(QStringLiteral("disables all checkboxes"));
    layout->addWidget(toolBar);
    sourceFileText_ = new QLabel(QStringLiteral("Source file:"), this);
    sourceFileText_->setObjectName(QStringLiteral("SourceFileText"));
    layout->addWidget(sourceFileText_);
    sourceListView_ = new QTableView(this);
    sourceListView_->setObjectName(QStringLiteral("sourceListView"));
    SetUpReportList(sourceListView_);
    layout->addWidget(sourceListView_, 1);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SourceFileStatusBar"));
    bar->setSizeGripEnabled(false);
    status_ = new QLabel(bar);
    bar->addWidget(status_, 1);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okbutton_ = buttons->button(QDialogButtonBox::Ok);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    cancelbutton_ = buttons->button(QDialogButtonBox::Cancel);
    cancelbutton_->setObjectName(QStringLiteral("cancelbutton"));
    cancelbutton_->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(selectAllAction_, &QAction::triggered, this, [this] {
        // Before the first Prepare there is no selection, so the action does nothing.
        if (!selection_) return;
        selection_->SelectAll();
        // The selection changed without the model hearing of it, so Refresh makes the view read
        // the ticks again, and the status text follows.
        model_->Refresh();
        UpdateStatus();
    });
    connect(unSelectAllAction_, &QAction::triggered, this, [this] {
        if (!selection_) return;
        selection_->UnSelectAll();
        model_->Refresh();
        UpdateStatus();
    });
    resize(900, 480);
}

Timportfileform::~Timportfileform() = default;

void Timportfileform::Prepare(const QTableView* mainList, TSpectrumFile& imported,
                              const QString& title, const TSpectrumBlockImages* images) {
    sourceFileText_->setText(title);
    // The view is detached before the old model is deleted, so it never points at a deleted model.
    sourceListView_->setModel(nullptr);
    delete model_;
    RemoveFileInformation(imported);
    // A fresh selection sized to the imported file's block count, one tick per row.
    selection_ = std::make_unique<TImportSelection>(imported.Count());
    model_ = new TImportListModel(imported, *selection_, images, this);
    model_->onTicksChanged = [this] { UpdateStatus(); };
    sourceListView_->setModel(model_);
    // The main list's columns are copied onto this view, with kTickBoxWidth given for the tick
    // box.
    CopyListColumns(mainList, sourceListView_, kTickBoxWidth);
    UpdateStatus();
}

bool Timportfileform::SelectImportBlocks(const QTableView* mainList, TSpectrumFile& imported,
                                         const QString& title, const TSpectrumBlockImages* images) {
    Prepare(mainList, imported, title, images);
    bool accepted = exec() == QDialog::Accepted;
    // The view lets go of the model when the dialog closes, accepted or not; the model and
    // selection stay until the next Prepare or the form's destruction.
    sourceListView_->setModel(nullptr);
    if (!accepted) return false;
    // Only on OK does the selection act on imported, and its result is what the caller gets.
    return selection_->KeepTicked(imported);
}

QString Timportfileform::Status() const {
    return status_->text();
}

void Timportfileform::UpdateStatus() {
    // Nothing is written before the first Prepare, when there is no selection yet.
    if (selection_) status_->setText(QString::fromStdString(selection_->StatusText()));
}
