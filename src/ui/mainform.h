#pragma once
// The program's main window: the block report of the loaded file.

#include "model/spectrumfile.h"
#include "spectrumblockimages.h"

#include <QMainWindow>

class QLabel;
class QTableView;
class TBlockListModel;

class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(QWidget* parent = nullptr);
    ~Tmainform() override;

    TSpectrumFile& SpectrumFile() { return spectrumFile_; }
    QTableView* blocksListView() const { return blocksListView_; }

private:
    TSpectrumFile spectrumFile_;
    TSpectrumBlockImages blockImages_;
    TBlockListModel* listModel_ = nullptr;
    QTableView* blocksListView_ = nullptr;
    QLabel* fileStructureLabel_ = nullptr;
};
