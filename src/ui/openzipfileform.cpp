// SPDX-License-Identifier: GPL-3.0-or-later
#include "openzipfileform.h"

#include "model/filetypes.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QListView>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Icon edge lengths in pixels: the details view, small symbols and list use 16, large symbols use
// 32.
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;
// Item data roles on column 0. They carry the entry's archive index and its full name, so
// ChosenIndex and ChosenEntry read these rather than the column text.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
// Positions within the six header labels set in the constructor: the size column is right-aligned,
// and the CRC column carries the encrypted tooltip.
constexpr int kSizeColumn = 1;
constexpr int kCrcColumn = 5;

// The desktop's icon for a file of this name, else a plain file icon.
QIcon FileIconOf(const QString& fileName) {
    // The match uses the name's extension only, so no file content is needed.
    QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // When the theme lacks the specific icon, the generic icon name for the type is tried next.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

} // namespace

// The desktop's MIME comment is used first. A default type (the one given to an unknown extension)
// falls through to the program's own Spectrum type list. The result is an empty string when
// neither recognises the name.
QString FileTypeNameOf(const QString& fileName) {
    QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) return type.comment();
    TFileTypeId spectrumType = FileTypeOfName(fileName.toStdString());
    if (spectrumType != ftNone)
        return QString::fromLatin1(FileTypeShortDescription(spectrumType).c_str()).trimmed();
    return QString();
}

TOpenZipFileForm::TOpenZipFileForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open compressed file..."));
    auto* layout = new QVBoxLayout(this);
    toolBar_ = new QToolBar(this);
    viewGroup_ = new QActionGroup(this);
    // All four view actions are checkable members of one QActionGroup, so only one is checked at a
    // time. Details starts checked because the tree is the first page added to the stack and is
    // shown first.
    largesymbolsAction_ = AddViewAction(QStringLiteral("large symbols"), "LargesymbolsAction");
    smallsymbolsAction_ = AddViewAction(QStringLiteral("small symbols"), "SmallsymbolsAction");
    listAction_ = AddViewAction(QStringLiteral("list"), "ListAction");
    detailsAction_ = AddViewAction(QStringLiteral("details"), "DetailsAction");
    detailsAction_->setChecked(true);
    layout->addWidget(toolBar_);

    fileListView_ = new QTreeWidget(this);
    fileListView_->setObjectName(QStringLiteral("FileListView"));
    fileListView_->setRootIsDecorated(false);
    // SetEntries fills these six columns from the tab-separated fields of each entry, overwriting
    // column 2 (Type) with FileTypeNameOf.
    fileListView_->setHeaderLabels({QStringLiteral("File name:"), QStringLiteral("Size:"),
                                    QStringLiteral("Type:"), QStringLiteral("Time:"),
                                    QStringLiteral("Attrs:"), QStringLiteral("CRC:")});
    // The name column takes the spare width. The last section is not stretched, so the other
    // columns keep the content widths set in SetEntries.
    fileListView_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    fileListView_->header()->setStretchLastSection(false);
    fileListView_->setIconSize(QSize(kSmallIcon, kSmallIcon));
    // The symbol views show the same rows and share the selection.
    symbolView_ = new QListView(this);
    symbolView_->setObjectName(QStringLiteral("FileSymbolView"));
    symbolView_->setModel(fileListView_->model());
    // Because the list view uses the tree's selection model, the selectionChanged connection and
    // selectedItems below also cover picks made in any symbol view.
    symbolView_->setSelectionModel(fileListView_->selectionModel());
    symbolView_->setResizeMode(QListView::Adjust);
    symbolView_->setWrapping(true);
    views_ = new QStackedWidget(this);
    views_->addWidget(fileListView_);
    views_->addWidget(symbolView_);
    layout->addWidget(views_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okbutton_ = buttons->button(QDialogButtonBox::Ok);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    // OK stays disabled until a row is selected; SetEntries disables it again after refilling.
    okbutton_->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fileListView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { okbutton_->setEnabled(fileListView_->selectionModel()->hasSelection()); });
    // A double click in either view accepts the dialog at once, just like OK.
    connect(fileListView_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(symbolView_, &QListView::doubleClicked, this, [this] { accept(); });

    // ShowSymbols(large, list): (true, false) gives large symbols, (false, false) small symbols
    // and (false, true) the list.
    connect(largesymbolsAction_, &QAction::triggered, this, [this] { ShowSymbols(true, false); });
    connect(smallsymbolsAction_, &QAction::triggered, this, [this] { ShowSymbols(false, false); });
    connect(listAction_, &QAction::triggered, this, [this] { ShowSymbols(false, true); });
    connect(detailsAction_, &QAction::triggered, this,
            [this] { views_->setCurrentWidget(fileListView_); });
    resize(640, 340);
}

QAction* TOpenZipFileForm::AddViewAction(const QString& caption, const char* name) {
    QAction* action = toolBar_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(caption);
    action->setCheckable(true);
    viewGroup_->addAction(action);
    return action;
}

void TOpenZipFileForm::ShowSymbols(bool large, bool list) {
    // Large symbols: big icons in rows; small symbols: small icons in rows;
    // list: small icons in columns.
    symbolView_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    symbolView_->setFlow(list ? QListView::TopToBottom : QListView::LeftToRight);
    int size = large ? kLargeIcon : kSmallIcon;
    symbolView_->setIconSize(QSize(size, size));
    // For large symbols each grid cell is 128 by 72 pixels (32 × 4 and 32 × 2 + 8). An empty QSize
    // removes the grid, so small items are packed by their own size.
    symbolView_->setGridSize(large ? QSize(kLargeIcon * 4, kLargeIcon * 2 + 8) : QSize());
    // Static stops items from being dragged around inside the view.
    symbolView_->setMovement(QListView::Static);
    views_->setCurrentWidget(symbolView_);
}

// Replaces all rows. Each entry's ArchiveEntryText is split on tabs, and it must yield at least
// three fields because index 2 is written directly.
void TOpenZipFileForm::SetEntries(const std::vector<TArchiveEntry>& entries) {
    fileListView_->clear();
    for (const TArchiveEntry& entry : entries) {
        QStringList columns =
            QString::fromStdString(ArchiveEntryText(entry)).split(QLatin1Char('\t'));
        QString name = QString::fromStdString(entry.name);
        columns[2] = FileTypeNameOf(name);
        // Constructing the item with the tree as parent appends it as the next row.
        auto* item = new QTreeWidgetItem(fileListView_, columns);
        item->setIcon(0, FileIconOf(name));
        item->setToolTip(0, name);
        item->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kIndexRole, entry.index);
        item->setData(0, kNameRole, name);
        // Only encrypted entries get a tooltip on the CRC column.
        if (entry.encrypted) item->setToolTip(kCrcColumn, QStringLiteral("encrypted"));
    }
    // Column 0 is left out because it stretches to fill the remaining width.
    for (int column = 1; column < fileListView_->columnCount(); ++column)
        fileListView_->resizeColumnToContents(column);
    okbutton_->setEnabled(false);
}

// Reads the first selected row's name role. The result is nullopt when nothing is selected.
std::optional<std::string> TOpenZipFileForm::ChosenEntry() const {
    QList<QTreeWidgetItem*> selected = fileListView_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, kNameRole).toString().toStdString();
}

std::optional<int> TOpenZipFileForm::ChosenIndex() const {
    QList<QTreeWidgetItem*> selected = fileListView_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, kIndexRole).toInt();
}

// Runs the dialog modally and returns nullopt on cancel, and also when no row is selected at
// accept time.
std::optional<int> TOpenZipFileForm::Choose(QWidget* parent,
                                            const std::vector<TArchiveEntry>& entries) {
    TOpenZipFileForm form(parent);
    form.SetEntries(entries);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.ChosenIndex();
}
