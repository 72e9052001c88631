// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog that lists a compressed archive's Spectrum entries and lets the
// user pick the one to open, in a details view or as large symbols, small
// symbols or a list.

#include "formats/archive/compressedfile.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QListView;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class TOpenZipFileForm : public QDialog {
    Q_OBJECT
  public:
    explicit TOpenZipFileForm(QWidget* parent = nullptr);

    void SetEntries(const std::vector<TArchiveEntry>& entries);
    // The chosen entry's name after OK or a double click.
    std::optional<std::string> ChosenEntry() const;
    // Its position in the archive, which is what extraction asks for.
    std::optional<int> ChosenIndex() const;
    QTreeWidget* FileListView() const { return fileListView_; }
    QListView* SymbolView() const { return symbolView_; }
    QPushButton* OkButton() const { return okbutton_; }
    QAction* LargesymbolsAction() const { return largesymbolsAction_; }
    QAction* SmallsymbolsAction() const { return smallsymbolsAction_; }
    QAction* ListAction() const { return listAction_; }
    QAction* DetailsAction() const { return detailsAction_; }

    // Shows the dialog; the chosen entry's index, nothing when cancelled.
    static std::optional<int> Choose(QWidget* parent, const std::vector<TArchiveEntry>& entries);

  private:
    QAction* AddViewAction(const QString& caption, const char* name);
    void ShowSymbols(bool large, bool list);

    QTreeWidget* fileListView_;
    QListView* symbolView_;
    QStackedWidget* views_;
    QPushButton* okbutton_;
    QAction* largesymbolsAction_ = nullptr;
    QAction* smallsymbolsAction_ = nullptr;
    QAction* listAction_ = nullptr;
    QAction* detailsAction_ = nullptr;
    class QToolBar* toolBar_ = nullptr;
    class QActionGroup* viewGroup_ = nullptr;
};

// The type name the desktop gives a file name, or the program's own
// description of a Spectrum type it does not know.
QString FileTypeNameOf(const QString& fileName);
