// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compare dialog: the current file's blocks above, the other file's
// below, each row marked as equal at the same position, equal at another
// position, or without counterpart, with a summary line under each list.
// Clicking a row selects its partner in the other list.

#include "editors/filecomparison.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TCompareListModel;
class TSpectrumBlockImages;

class Tcomparefileform : public QDialog {
    Q_OBJECT
  public:
    explicit Tcomparefileform(QWidget* parent = nullptr);
    ~Tcomparefileform() override;

    // Fills both lists (columns as on mainList) and works out the matches.
    void Prepare(const QTableView* mainList, const TSpectrumFile& current,
                 const QString& otherTitle, const QString& currentTitle, const TSpectrumFile& other,
                 const TSpectrumBlockImages* images);
    // Prepare, then show the dialog modally.
    void ShowComparison(const QTableView* mainList, const TSpectrumFile& current,
                        const QString& otherTitle, const QString& currentTitle,
                        const TSpectrumFile& other, const TSpectrumBlockImages* images);

    QTableView* sourceListView() const { return sourceListView_; }
    QTableView* destListView() const { return destListView_; }
    QLabel* SourceFileText() const { return sourceFileText_; }
    QLabel* DestFileText() const { return destFileText_; }
    QString SourceStatus() const;
    QString DestStatus() const;
    QAction* ComparePauseAction() const { return comparePauseAction_; }
    QAction* CompareSkipExpandAction() const { return compareSkipExpandAction_; }
    QPushButton* OkButton() const { return okbutton_; }
    const TFileComparison* Comparison() const { return comparison_.get(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FlagsChanged();
    void SelectPartner(QTableView* from);

    QLabel* sourceFileText_;
    QLabel* destFileText_;
    QTableView* sourceListView_;
    QTableView* destListView_;
    QLabel* sourceStatus_;
    QLabel* destStatus_;
    QAction* comparePauseAction_;
    QAction* compareSkipExpandAction_;
    QPushButton* okbutton_;
    std::unique_ptr<TFileComparison> comparison_;
    TCompareListModel* sourceModel_ = nullptr;
    TCompareListModel* destModel_ = nullptr;
};
