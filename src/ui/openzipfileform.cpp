#include "openzipfileform.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TOpenZipFileForm::TOpenZipFileForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open compressed file..."));
    auto* layout = new QVBoxLayout(this);
    fileListView_ = new QTreeWidget(this);
    fileListView_->setObjectName(QStringLiteral("FileListView"));
    fileListView_->setRootIsDecorated(false);
    fileListView_->setHeaderLabels({QStringLiteral("File name:"), QStringLiteral("Size:"), QStringLiteral("Type:"),
                                    QStringLiteral("Time:"), QStringLiteral("Attrs:"), QStringLiteral("CRC:")});
    fileListView_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(fileListView_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okbutton_ = buttons->button(QDialogButtonBox::Ok);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    okbutton_->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fileListView_, &QTreeWidget::itemSelectionChanged, this,
            [this] { okbutton_->setEnabled(!fileListView_->selectedItems().isEmpty()); });
    connect(fileListView_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(560, 320);
}

void TOpenZipFileForm::SetEntries(const std::vector<TArchiveEntry>& entries) {
    fileListView_->clear();
    for (const TArchiveEntry& entry : entries) {
        QStringList columns = QString::fromStdString(ArchiveEntryText(entry)).split(QLatin1Char('\t'));
        auto* item = new QTreeWidgetItem(fileListView_, columns);
        item->setData(0, Qt::UserRole, QString::fromStdString(entry.name));
    }
    okbutton_->setEnabled(false);
}

std::optional<std::string> TOpenZipFileForm::ChosenEntry() const {
    QList<QTreeWidgetItem*> selected = fileListView_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, Qt::UserRole).toString().toStdString();
}

std::optional<std::string> TOpenZipFileForm::Choose(QWidget* parent, const std::vector<TArchiveEntry>& entries) {
    TOpenZipFileForm form(parent);
    form.SetEntries(entries);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.ChosenEntry();
}
