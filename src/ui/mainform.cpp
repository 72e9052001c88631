#include "mainform.h"

#include "blocklistmodel.h"
#include "model/listcolumns.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tapeloom    "));
    setObjectName(QStringLiteral("mainform"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    fileStructureLabel_ = new QLabel(QStringLiteral("File structure:"), central);
    layout->addWidget(fileStructureLabel_);

    blocksListView_ = new QTableView(central);
    blocksListView_->setObjectName(QStringLiteral("blocksListView"));
    listModel_ = new TBlockListModel(spectrumFile_, &blockImages_, this);
    blocksListView_->setModel(listModel_);
    blocksListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    blocksListView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    blocksListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    blocksListView_->setShowGrid(true);
    blocksListView_->verticalHeader()->hide();
    blocksListView_->verticalHeader()->setDefaultSectionSize(blocksListView_->fontMetrics().height() + 4);
    blocksListView_->horizontalHeader()->setHighlightSections(false);
    for (std::size_t column = 0; column < kListColumns.size(); ++column)
        blocksListView_->setColumnWidth(static_cast<int>(column), kListColumns[column].initialWidth);
    fileStructureLabel_->setBuddy(blocksListView_);
    layout->addWidget(blocksListView_);

    setCentralWidget(central);
    resize(900, 560);
}

Tmainform::~Tmainform() {
    // The model unbinds itself from the block file before the file goes.
    delete listModel_;
    listModel_ = nullptr;
}
