// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparefileform.h"

#include "blockrowsmodel.h"
#include "model/spectrumfile.h"

#include <QAction>
#include <QBrush>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The mark is a square pixmap of this size. CopyListColumns is given the same size for the lists'
// first column.
constexpr int kMarkSize = 16; // the state mark in front of the block icon
// Columns 4 to 6 are struck out together when address, skip and expand values are not compared;
// column 8 is struck out when pauses are not compared.
constexpr int kAddressColumn = 4;
constexpr int kExpandColumn = 6;
constexpr int kPauseColumn = 8;

// The three state marks: a green "=" for the same position, an amber "<>"
// for another position, a red "x" for no counterpart.
QPixmap StateMark(TMatchState state) {
    // Draws a filled circle inset by one pixel, with white two-pixel strokes on top: two bars for
    // the same position, a vertical line with arrowheads at both ends for another position, and a
    // cross for no counterpart.
    QPixmap mark(kMarkSize, kMarkSize);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = state == msSamePosition    ? QColor(0x2e, 0xa0, 0x43)
                    : state == msOtherPosition ? QColor(0xe0, 0x9a, 0x10)
                                               : QColor(0xd0, 0x30, 0x30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, kMarkSize - 2, kMarkSize - 2));
    painter.setPen(QPen(Qt::white, 2));
    if (state == msSamePosition) {
        painter.drawLine(QPointF(4.5, 6), QPointF(11.5, 6));
        painter.drawLine(QPointF(4.5, 10), QPointF(11.5, 10));
    } else if (state == msOtherPosition) {
        painter.drawLine(QPointF(8, 4), QPointF(8, 12));
        painter.drawLine(QPointF(5.5, 6.5), QPointF(8, 4));
        painter.drawLine(QPointF(10.5, 6.5), QPointF(8, 4));
        painter.drawLine(QPointF(5.5, 9.5), QPointF(8, 12));
        painter.drawLine(QPointF(10.5, 9.5), QPointF(8, 12));
    } else {
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return mark;
}

} // namespace

// One list of the dialog: its rows' state marks, and the columns that do not
// take part drawn red and struck out.
class TCompareListModel : public TBlockRowsModel {
  public:
    TCompareListModel(const TSpectrumFile& file, const TSpectrumBlockImages* images,
                      QObject* parent)
        : TBlockRowsModel(file, images, parent) {}

    // Only pointers are kept, not copies. They point into the dialog's comparison, which must
    // outlive the model. Because the flags are read through a pointer, a change of flags needs
    // only a Refresh, not another SetMatches.
    void SetMatches(const std::vector<int>* matches, const TCompareFlags* flags) {
        matches_ = matches;
        flags_ = flags;
    }

    // For ignored columns only the text colour and the font are replaced. Every other role, and
    // every role of the other columns, comes from the base model.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && (role == Qt::ForegroundRole || role == Qt::FontRole) &&
            Ignored(index.column())) {
            if (role == Qt::ForegroundRole) return QBrush(Qt::red);
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return TBlockRowsModel::data(index, role);
    }

  protected:
    QPixmap RowMark(int row) const override {
        // Built once on first use and shared by every model. The array is indexed directly by
        // MatchStateOf's result, so its entries stand in that order.
        static const QPixmap marks[] = {StateMark(msUnequal), StateMark(msOtherPosition),
                                        StateMark(msSamePosition)};
        // Before SetMatches has been called, rows show no mark.
        return matches_ ? marks[MatchStateOf(*matches_, row)] : QPixmap();
    }

  private:
    // A column counts as ignored only while its toggle is off. For example, with compareSkipExpand
    // false, column 5 is drawn red and struck out, while column 3 never is.
    bool Ignored(int column) const {
        if (!flags_) return false;
        if (column == kPauseColumn) return !flags_->comparePause;
        if (column >= kAddressColumn && column <= kExpandColumn) return !flags_->compareSkipExpand;
        return false;
    }

    const std::vector<int>* matches_ = nullptr;
    const TCompareFlags* flags_ = nullptr;
};

namespace {

// Builds a caption label, a report list and a status bar stacked in one panel. The label and the
// status label are handed back through the references, the list as the result. The object names
// let each widget be found by name.
QTableView* AddPanel(QWidget* parent, QVBoxLayout* layout, const QString& caption,
                     const char* textName, const char* listName, const char* statusName,
                     QLabel*& text, QLabel*& status) {
    auto* panel = new QWidget(parent);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    text = new QLabel(caption, panel);
    text->setObjectName(QString::fromLatin1(textName));
    panelLayout->addWidget(text);
    auto* list = new QTableView(panel);
    list->setObjectName(QString::fromLatin1(listName));
    SetUpReportList(list);
    panelLayout->addWidget(list, 1);
    auto* bar = new QStatusBar(panel);
    bar->setObjectName(QString::fromLatin1(statusName));
    bar->setSizeGripEnabled(false);
    status = new QLabel(bar);
    bar->addWidget(status, 1);
    panelLayout->addWidget(bar);
    // Both panels share the height equally.
    layout->addWidget(panel, 1);
    return list;
}

} // namespace

Tcomparefileform::Tcomparefileform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Compare files..."));
    auto* layout = new QVBoxLayout(this);
    auto* toolBar = new QToolBar(this);
    okbutton_ = new QPushButton(QStringLiteral("OK"), toolBar);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    toolBar->addWidget(okbutton_);
    toolBar->addSeparator();
    comparePauseAction_ = toolBar->addAction(QStringLiteral("Pause"));
    comparePauseAction_->setObjectName(QStringLiteral("ComparePauseAction"));
    comparePauseAction_->setToolTip(QStringLiteral("toggle pause comparison"));
    comparePauseAction_->setCheckable(true);
    compareSkipExpandAction_ = toolBar->addAction(QStringLiteral("Address/skip/expand"));
    compareSkipExpandAction_->setObjectName(QStringLiteral("CompareSkipExpandAction"));
    compareSkipExpandAction_->setToolTip(
        QStringLiteral("toggle address, skip and expand value comparison"));
    compareSkipExpandAction_->setCheckable(true);
    layout->addWidget(toolBar);
    sourceListView_ =
        AddPanel(this, layout, QStringLiteral("Source file:"), "SourceFileText", "sourceListView",
                 "SourceFileStatusBar", sourceFileText_, sourceStatus_);
    destListView_ = AddPanel(this, layout, QStringLiteral("Compare file:"), "DestFileText",
                             "destListView", "DestFileStatusBar", destFileText_, destStatus_);
    connect(okbutton_, &QPushButton::clicked, this, &QDialog::accept);
    // Either toggle recomputes the comparison, the summaries and the marks.
    connect(comparePauseAction_, &QAction::toggled, this, [this] { FlagsChanged(); });
    connect(compareSkipExpandAction_, &QAction::toggled, this, [this] { FlagsChanged(); });
    for (QTableView* list : {sourceListView_, destListView_}) {
        // A click and a key release (see eventFilter) both move the other list to the partner, so
        // keyboard moves are followed too.
        connect(list, &QAbstractItemView::clicked, this, [this, list] { SelectPartner(list); });
        list->installEventFilter(this);
    }
    resize(900, 600);
}

Tcomparefileform::~Tcomparefileform() = default;

void Tcomparefileform::Prepare(const QTableView* mainList, const TSpectrumFile& current,
                               const QString& otherTitle, const QString& currentTitle,
                               const TSpectrumFile& other, const TSpectrumBlockImages* images) {
    sourceFileText_->setText(currentTitle);
    destFileText_->setText(otherTitle);
    // The views are detached before the old models are deleted, so they never hold a deleted
    // model.
    sourceListView_->setModel(nullptr);
    destListView_->setModel(nullptr);
    delete sourceModel_;
    delete destModel_;
    // Both toggles start off each time.
    {
        // Signals are blocked so that resetting the toggles does not run FlagsChanged on the
        // comparison that is about to be replaced.
        QSignalBlocker pause(comparePauseAction_), skip(compareSkipExpandAction_);
        comparePauseAction_->setChecked(false);
        compareSkipExpandAction_->setChecked(false);
    }
    // The comparison is built before the models, because SetMatches stores pointers into it.
    comparison_ = std::make_unique<TFileComparison>(current, other);
    sourceModel_ = new TCompareListModel(current, images, this);
    destModel_ = new TCompareListModel(other, images, this);
    sourceModel_->SetMatches(&comparison_->SourceMatches(), &comparison_->Flags());
    destModel_->SetMatches(&comparison_->DestMatches(), &comparison_->Flags());
    sourceListView_->setModel(sourceModel_);
    destListView_->setModel(destModel_);
    // The lists take the main list's column layout, with room for the state mark.
    CopyListColumns(mainList, sourceListView_, kMarkSize);
    CopyListColumns(mainList, destListView_, kMarkSize);
    sourceStatus_->setText(QString::fromStdString(comparison_->SourceSummary()));
    destStatus_->setText(QString::fromStdString(comparison_->DestSummary()));
}

void Tcomparefileform::ShowComparison(const QTableView* mainList, const TSpectrumFile& current,
                                      const QString& otherTitle, const QString& currentTitle,
                                      const TSpectrumFile& other,
                                      const TSpectrumBlockImages* images) {
    Prepare(mainList, current, otherTitle, currentTitle, other, images);
    // Modal: this returns once the dialog is closed with OK or otherwise.
    exec();
    // The lists refer to files that are gone once this returns.
    sourceListView_->setModel(nullptr);
    destListView_->setModel(nullptr);
}

QString Tcomparefileform::SourceStatus() const {
    return sourceStatus_->text();
}

QString Tcomparefileform::DestStatus() const {
    return destStatus_->text();
}

// Does nothing before the first Prepare. SetFlags with the two toggle states changes what the
// summaries and the marks say, so both are read again and both lists redrawn.
void Tcomparefileform::FlagsChanged() {
    if (!comparison_) return;
    comparison_->SetFlags(
        {comparePauseAction_->isChecked(), compareSkipExpandAction_->isChecked()});
    sourceStatus_->setText(QString::fromStdString(comparison_->SourceSummary()));
    destStatus_->setText(QString::fromStdString(comparison_->DestSummary()));
    sourceModel_->Refresh();
    destModel_->Refresh();
}

// The matches vector gives, for each row of one list, the row of its partner in the other list, or
// a negative number when it has none. For example, source row 3 with matches[3] == 7 makes row 7
// of the compare list current, selected and scrolled into view.
void Tcomparefileform::SelectPartner(QTableView* from) {
    if (!comparison_) return;
    bool fromSource = from == sourceListView_;
    QTableView* to = fromSource ? destListView_ : sourceListView_;
    QModelIndex current = from->currentIndex();
    if (!current.isValid()) return;
    const std::vector<int>& matches =
        fromSource ? comparison_->SourceMatches() : comparison_->DestMatches();
    // The row is used as an index without a range check, so the matches must have one entry per
    // row of the list.
    int partner = matches[static_cast<std::size_t>(current.row())];
    if (partner < 0) return;
    QModelIndex target = to->model()->index(partner, 0);
    to->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    to->scrollTo(target);
}

bool Tcomparefileform::eventFilter(QObject* watched, QEvent* event) {
    // Key release is used because by then the key has already moved the current row. The event is
    // still passed on, so the list handles the key as usual.
    if (event->type() == QEvent::KeyRelease &&
        (watched == sourceListView_ || watched == destListView_))
        SelectPartner(static_cast<QTableView*>(watched));
    return QDialog::eventFilter(watched, event);
}
