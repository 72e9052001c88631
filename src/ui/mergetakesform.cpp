// SPDX-License-Identifier: GPL-3.0-or-later
#include "mergetakesform.h"

#include "qtfilter.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Takes are recordings above all, but any tape file can be one.
constexpr const char* kRecordingsFilter = "Recordings (*.wav *.flac)|*.wav;*.flac|Tape files "
                                          "(*.tap *.tzx *.pzx *.csw)|*.tap;*.tzx;*.pzx;*.csw|"
                                          "All files (*)|*";

// The column indices of the report; rcCount is the number of columns and also the size of each
// row's cell array.
enum TReportColumn { rcNumber, rcBlock, rcStatus, rcSource, rcDisputed, rcCount };

// Each byte becomes one character in Latin-1, so no byte sequence can fail to convert.
QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Sound blocks plain; the others in the colours a traffic light gives them.
QColor StatusColour(TMergedStatus status) {
    // Sound is light green and Repaired light yellow. The default branch covers every other
    // status, Voted among them, in light red.
    switch (status) {
    case TMergedStatus::Sound:
        return QColor(0xE6, 0xF4, 0xE6);
    case TMergedStatus::Repaired:
        return QColor(0xFF, 0xF2, 0xCC);
    default:
        return QColor(0xFC, 0xDE, 0xDC);
    }
}

} // namespace

// options_ is kept for MergeTakeFiles. The last call, RecordingsChanged, sets the starting state:
// Merge and Open are disabled, and the summary asks for two recordings.
TMergeTakesForm::TMergeTakesForm(const TOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("MergeTakesForm"));
    setWindowTitle(QStringLiteral("Merge recordings"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Recordings of one tape: each block is taken from a recording where "
                       "its checksum holds, else voted byte by byte."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* listRow = new QHBoxLayout;
    recordings_ = new QListWidget(this);
    recordings_->setObjectName(QStringLiteral("Recordings"));
    recordings_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listRow->addWidget(recordings_, 1);
    auto* listButtons = new QVBoxLayout;
    add_ = new QPushButton(QStringLiteral("&Add ..."), this);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    merge_ = new QPushButton(QStringLiteral("&Merge"), this);
    listButtons->addWidget(add_);
    listButtons->addWidget(remove_);
    listButtons->addStretch(1);
    listButtons->addWidget(merge_);
    listRow->addLayout(listButtons);
    layout->addLayout(listRow, 1);

    // One column for each TReportColumn value before rcCount.
    report_ = new QTableWidget(0, rcCount, this);
    report_->setObjectName(QStringLiteral("MergeReport"));
    report_->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Block"),
                                        QStringLiteral("Status"), QStringLiteral("From"),
                                        QStringLiteral("Disputed bytes")});
    report_->verticalHeader()->hide();
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->horizontalHeader()->setSectionResizeMode(rcBlock, QHeaderView::Stretch);
    layout->addWidget(report_, 2);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("MergeSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    // The accept button stays disabled until a merge succeeds, so an accepted dialog has a merge
    // result.
    auto* buttons = new QDialogButtonBox(this);
    open_ =
        buttons->addButton(QStringLiteral("&Open as new document"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &TMergeTakesForm::ChooseRecordings);
    // Deleting the selected items removes them from the list; RecordingsChanged then drops any
    // report and renumbers the takes that remain.
    connect(remove_, &QPushButton::clicked, this, [this] {
        qDeleteAll(recordings_->selectedItems());
        RecordingsChanged();
    });
    connect(merge_, &QPushButton::clicked, this, [this] { Merge(); });
    connect(recordings_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!recordings_->selectedItems().isEmpty()); });
    resize(640, 480);
    RecordingsChanged();
}

TMergeTakesForm::~TMergeTakesForm() = default;

// A cancelled file dialog gives an empty list. AddRecordings still calls RecordingsChanged, which
// clears a shown report.
void TMergeTakesForm::ChooseRecordings() {
    QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Add recordings"),
                                                      QString(), ToQtFilter(kRecordingsFilter));
    AddRecordings(paths);
}

// The full path is kept in the item's UserRole data and tooltip. The file name given here is
// replaced by RecordingsChanged with the numbered take text.
void TMergeTakesForm::AddRecordings(const QStringList& paths) {
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), recordings_);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    RecordingsChanged();
}

// Every change of the list discards the merge result, disables Open and renumbers all items.
// Example: removing Take 1 of three turns the old Take 2 into Take 1. Merge needs at least two
// recordings.
void TMergeTakesForm::RecordingsChanged() {
    // A report of other recordings than those listed would mislead.
    merged_.reset();
    report_->setRowCount(0);
    int count = recordings_->count();
    merge_->setEnabled(count >= 2);
    remove_->setEnabled(!recordings_->selectedItems().isEmpty());
    open_->setEnabled(false);
    for (int i = 0; i < count; ++i)
        recordings_->item(i)->setText(
            QStringLiteral("Take %1: %2")
                .arg(i + 1)
                .arg(QFileInfo(recordings_->item(i)->data(Qt::UserRole).toString()).fileName()));
    summary_->setText(count >= 2 ? QStringLiteral("Merge to see where each block comes from.")
                                 : QStringLiteral("Add two or more recordings of the same tape."));
}

// Starts from RecordingsChanged, so a failed merge leaves no earlier result or report behind.
// Returns true only when MergeTakeFiles reports ok. On failure the summary shows the failing
// file's name before the message, or only the message when no failed path is given, and Merged()
// then returns null.
bool TMergeTakesForm::Merge() {
    RecordingsChanged();
    if (recordings_->count() < 2) return false;
    std::vector<std::string> paths;
    for (int i = 0; i < recordings_->count(); ++i)
        paths.push_back(recordings_->item(i)->data(Qt::UserRole).toString().toStdString());
    auto merged = std::make_unique<TMergedTakeFiles>();
    MergeTakeFiles(paths, options_, *merged);
    if (!merged->ok) {
        QString which = merged->failedPath.empty()
                            ? QString()
                            : QFileInfo(QString::fromStdString(merged->failedPath)).fileName() +
                                  QStringLiteral(": ");
        summary_->setText(which + Text(merged->message));
        return false;
    }
    merged_ = std::move(merged);
    ShowReport();
    open_->setEnabled(true);
    open_->setDefault(true);
    return true;
}

// Needs merged_ to be set, so it is called only after a successful merge. The disputed byte count
// is filled in only for Voted blocks.
void TMergeTakesForm::ShowReport() {
    const std::vector<TMergedBlock>& blocks = merged_->merge.blocks;
    report_->setRowCount(static_cast<int>(blocks.size()));
    int sound = 0, repaired = 0, voted = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TMergedBlock& block = blocks[i];
        const int row = static_cast<int>(i);
        QString cells[rcCount] = {
            QString::number(row + 1).rightJustified(4, QLatin1Char('0')),
            Text(MergedBlockName(block)), QString::fromLatin1(MergedStatusText(block.status)),
            Text(MergedSourceText(block)),
            block.status == TMergedStatus::Voted ? QString::number(block.disputed) : QString()};
        for (int column = 0; column < rcCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setBackground(StatusColour(block.status));
            item->setForeground(QColor(Qt::black));
            report_->setItem(row, column, item);
        }
        sound += block.status == TMergedStatus::Sound ? 1 : 0;
        repaired += block.status == TMergedStatus::Repaired ? 1 : 0;
        voted += block.status == TMergedStatus::Voted ? 1 : 0;
    }
    report_->resizeColumnsToContents();
    // resizeColumnsToContents sets fixed widths, so the Block column is given its stretch mode
    // again.
    report_->horizontalHeader()->setSectionResizeMode(rcBlock, QHeaderView::Stretch);
    // Example: 12 blocks with 10 sound and 2 voted give "12 blocks: 10 sound, 2 voted (not sound
    // in any recording)."; repaired or voted counts of zero are left out.
    QString text = QStringLiteral("%1 blocks: %2 sound").arg(blocks.size()).arg(sound);
    if (repaired) text += QStringLiteral(", %1 repaired").arg(repaired);
    if (voted) text += QStringLiteral(", %1 voted (not sound in any recording)").arg(voted);
    summary_->setText(text + QLatin1Char('.'));
}

// Points into merged_, so it is valid only until the next change of the list or the form's
// destruction. It is null when no merge has succeeded.
TSpectrumFile* TMergeTakesForm::Merged() {
    return merged_ ? &merged_->list : nullptr;
}
