// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's block list columns: each as wide as its caption and
// values, the name and info columns sharing the rest of the list's width,
// again whenever the list's width or its contents change.

#include "blocklistmodel.h"
#include "mainform.h"
#include "shell/listcolumnfit.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace {

// Of its caption's width, the least a text column of the list keeps, in percent.
constexpr int kTextCaptionShare = 60;

// Calls back when the watched widget changes its width.
class TWidthWatcher : public QObject {
  public:
    TWidthWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent), changed_(std::move(changed)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width()) changed_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> changed_;
};

} // namespace

void Tmainform::SetUpColumnFitting() {
    blocksListView_->viewport()->installEventFilter(
        new TWidthWatcher(blocksListView_, [this] { FitColumns(); }));
    // A new file, or rows added: fitted once the view has taken them.
    connect(listModel_, &QAbstractItemModel::modelReset, this, [this] { RequestColumnFit(); });
    connect(listModel_, &QAbstractItemModel::rowsInserted, this, [this] { RequestColumnFit(); });
}

void Tmainform::RequestColumnFit() {
    if (columnFitPending_) return;
    columnFitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        columnFitPending_ = false;
        FitColumns();
    });
}

void Tmainform::FitColumns() {
    QHeaderView* header = blocksListView_->horizontalHeader();
    // The view's size hints are protected in QTableView, public in its base.
    const QAbstractItemView* view = blocksListView_;
    TListColumnWidths wanted{};
    TListColumnWidths least{};
    for (int column = 0; column < static_cast<int>(wanted.size()); ++column) {
        if (blocksListView_->isColumnHidden(column) || blocksListView_->columnWidth(column) == 0)
            continue;
        const int caption = header->sectionSizeHint(column);
        least[static_cast<std::size_t>(column)] = caption;
        wanted[static_cast<std::size_t>(column)] = std::max(caption, view->sizeHintForColumn(column));
    }
    // Where even the captions do not fit (large fonts on a small screen), the
    // two text columns narrow below theirs (shortened) rather than push the
    // last columns out of view.
    const int room = blocksListView_->viewport()->width();
    int needed = 0;
    for (int column = 0; column < static_cast<int>(wanted.size()); ++column) {
        const bool text = column == kNameColumn || column == kInfoColumn;
        needed += (text ? least : wanted)[static_cast<std::size_t>(column)];
    }
    if (needed > room)
        for (int column : {kNameColumn, kInfoColumn})
            least[static_cast<std::size_t>(column)] =
                least[static_cast<std::size_t>(column)] * kTextCaptionShare / 100;
    const TListColumnWidths widths = FitListColumns(wanted, least, room);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        if (widths[static_cast<std::size_t>(column)] > 0 &&
            widths[static_cast<std::size_t>(column)] != blocksListView_->columnWidth(column))
            blocksListView_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}
