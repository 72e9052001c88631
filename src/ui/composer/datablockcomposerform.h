// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Datablock composer": the window of TComposerModel. The tab row of block
// categories chooses the types offered in "select block:", the value grid
// edits the type's value rows (drop-down lists, "..." buttons, several-line
// texts), the memory editor holds the data bytes, and the placement buttons
// build the blocks into a private block file that the caller then places in
// the user's file. The user's file is never changed while the dialog is open.

#include "editors/composermodel.h"

#include <QDialog>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabBar;
class QTableView;
class QToolBar;
class QToolButton;
class TByteEditor;
class TComposerValueDelegate;
class TDatabaseGrid;
class TDatabaseTable;
class TSpectrumBlockImages;

// The nested composers that edit one row of another composer.
enum class TNestedComposer { pokes, pilotSymbols, dataSymbols };

class Tdatablockcomposerform : public QDialog {
    Q_OBJECT
  public:
    explicit Tdatablockcomposerform(QWidget* parent = nullptr);
    ~Tdatablockcomposerform() override;

    // Entries; each runs the dialog and returns its result mode. The composed
    // blocks are then in Composed().
    // allowedTypes empty: every type the composer offers.
    TComposerResult ComposeBlock(const TSpectrumFile& userFile, const QTableView* listView,
                                 const std::vector<TBlockTypeId>& allowedTypes,
                                 std::optional<TBlockTypeId> preselectedType,
                                 const QString& title);
    // The block at index with its group, in "Edit datablock"; Cancel when the
    // block is not one the composer can edit (the user is told).
    TComposerResult EditBlock(const TSpectrumFile& userFile, const QTableView* listView, int index);
    // "Append turbo datablock..." with only the turbo data addition.
    TComposerResult AppendTurboBlock(const TSpectrumFile& userFile, const QTableView* listView);
    // A nested composer: the row's lines in, the new lines out; nothing on Cancel.
    std::optional<std::string> EditNested(TNestedComposer kind, const std::string& lines,
                                          const TSpectrumFile* userFile);

    // The same preparations without running the dialog (for the tests and the
    // entries above); false when there is nothing to show.
    bool PrepareCompose(const TSpectrumFile* userFile, const QTableView* listView,
                        const std::vector<TBlockTypeId>& allowedTypes,
                        std::optional<TBlockTypeId> preselectedType, const QString& title);
    bool PrepareEdit(const TSpectrumFile& userFile, const QTableView* listView, int index);

    TComposerResult Result() const { return result_; }
    TSpectrumFile& Composed() { return composed_; }
    TComposerModel& Model() { return model_; }

    // Where messages and questions go (message boxes when not set).
    void SetPrompt(TPrompt* prompt);
    // The run's recently used types; nullptr: none kept.
    void SetRecentTypes(TRecentComposerTypes* recent) { recent_ = recent; }
    void SetBlockImages(const TSpectrumBlockImages* images) { blockImages_ = images; }
    // The memory editor's number format: "Dec", "Hex" or "Asc".
    void SetNumberFormat(const std::string& format);
    std::string NumberFormat() const;

    // The current value row's text as the model holds it, after the user typed it.
    void EnterValue(int row, const QString& text);
    // Runs the "..." action of a row, as its button does.
    void RunValueAction(int row);
    // A placement button's work: builds, and closes on success.
    void Place(TComposerResult mode);
    // Reads a file into the memory editor as its read action does (a CSW
    // recording is decoded first and sets the sampling rate).
    bool ReadDataFileNamed(const QString& fileName);
    // Chooses a shown tab, as a click does.
    void ChooseTab(int tab);
    // Chooses an entry of the "select block:" list.
    void ChooseTypeEntry(int entry);

    // The controls, for the tests.
    QTabBar* Tabs() const { return tabs_; }
    QComboBox* TypeList() const { return typeList_; }
    TDatabaseGrid* ValueGrid() const { return valueGrid_; }
    TByteEditor* MemoryEditor() const { return memoryEditor_; }
    QToolBar* MemoryToolBar() const { return memoryBar_; }
    QPushButton* PlacementButton(TComposerResult mode) const;
    // Why the chosen type cannot be built; hidden for the types that can.
    QLabel* TypeNote() const { return typeNote_; }
    QAction* MemoryAction(const char* name) const;

  private:
    void BuildLayout();
    void BuildMemoryToolBar();
    void ConfigureValueGrid();
    void Reset();
    void ShowTabs(bool recentTab);
    void FillTypeList(int tab);
    void SelectComposable(const TComposableBlockType& type);
    void FillGrid();
    void FitParameterColumn();
    void RefreshCells();
    void UpdateButtons();
    void UpdateMemoryEditor();
    void ValueEdited(int row, const std::string& text);
    void AfterValueChange(int row, bool rebuild);
    void CurrentRowChanged(int row);
    void PushDataToEditor();
    void EditorDataChanged();
    void ReadDataFile();
    bool AcceptNewData(TByteBuffer& bytes);
    bool AskForLargeData(std::int64_t size);
    void SetDisplayMode(int mode);
    const TDatabaseTable* ChoiceTable(int row);
    QString ChoiceText(int row) const;
    bool IsNameRow(int row) const;
    // "..." actions.
    void ChooseBlockNumber(int row);
    void EditAttributes(int row);
    void ChooseFileName(int row);
    void EditTextLines(int row);
    void EditNestedRow(int row, TNestedComposer kind);
    bool NestedResultValid();

    TComposerModel model_;
    TSpectrumFile composed_;
    TComposerResult result_ = TComposerResult::Cancel;
    std::vector<const TComposableBlockType*> allowed_;
    std::vector<const TComposableBlockType*> shownTypes_; // of the current tab
    const TSpectrumFile* userFile_ = nullptr;
    const QTableView* listView_ = nullptr;
    TRecentComposerTypes* recent_ = nullptr;
    const TSpectrumBlockImages* blockImages_ = nullptr;
    std::unique_ptr<TPrompt> ownPrompt_;
    TPrompt* prompt_ = nullptr;
    std::optional<TNestedComposer> nested_;
    std::map<std::string, std::unique_ptr<TDatabaseTable>> choiceTables_;
    bool filling_ = false;
    bool pushingData_ = false;
    bool editorOpen_ = false;

    QTabBar* tabs_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QComboBox* typeList_ = nullptr;
    TDatabaseGrid* valueGrid_ = nullptr;
    QLabel* typeNote_ = nullptr;
    TComposerValueDelegate* valueDelegate_ = nullptr;
    QComboBox* lookupList_ = nullptr;
    QToolButton* ellipsisButton_ = nullptr;
    std::map<TComposerResult, QPushButton*> placementButtons_;
    QPushButton* cancelButton_ = nullptr;
    QGroupBox* memoryBox_ = nullptr;
    QToolBar* memoryBar_ = nullptr;
    std::map<std::string, QAction*> memoryActions_;
    QSpinBox* calculator_ = nullptr;
    TByteEditor* memoryEditor_ = nullptr;
    QStatusBar* memoryStatus_ = nullptr;
};
