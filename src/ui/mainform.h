// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: the block report of the loaded file, every
// action in menus, toolbars and the list's context menu, the file flows, the
// editing operations with undo, and the transfers to other programs.

#include "blockclipboard.h"
#include "editors/composermodel.h"
#include "channel/familychannel.h"
#include "qtprompt.h"
#include "shell/documentflows.h"
#include "shell/fileidentity.h"
#include "shell/executing.h"
#include "qtrunservices.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "shell/undocontroller.h"
#include "spectrumblockimages.h"
#include "ui/scaling/displayresizing.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QTableView;
class TBlockListModel;
class TBlockPreview;
class TDiskPropertiesForm;
class TPicturesForm;
class TProgressbarForm;
class TTapePlayer;
class Tdiskimagecontentform;
class TFileChangeWatch;
class TFileChangedBar;
class TLeftJournals;
class TRecoveryKeeper;
struct TLeftJournal;

class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    // store: where settings live (the user's QSettings when none is given);
    // host: who answers questions and save dialogs (message boxes when none).
    explicit Tmainform(SettingsStore* store = nullptr, TFlowHost* host = nullptr,
                       QWidget* parent = nullptr);
    ~Tmainform() override;

    // The first activation: the command line (a file, the launcher switch), the settings.
    void Start(const QStringList& arguments);

    TSpectrumFile& SpectrumFile() { return document_.File(); }
    TDocument& Document() { return document_; }
    TUndoController& Undo() { return undo_; }
    TSettings& Settings() { return settings_; }
    QTableView* blocksListView() const { return blocksListView_; }
    QAction* Action(const std::string& name) const;
    QLabel* StatusField(const QString& name) const;
    TFamilyChannel* Channel() const { return channel_; }
    // The programs files are run in; live, so a change counts for the next run.
    TApplicationsTable& Applications() { return applications_; }
    const TQtRunServices& DesktopRunServices() const { return qtRunServices_; }
    // Who finds and starts programs (the desktop's services unless given).
    void SetRunServices(TRunServices* services) { runServices_ = services ? services : &qtRunServices_; }
    TBlockPreview* Preview() const { return preview_; }
    // Plays the tape on the sound output (tests give it an output of their own).
    TTapePlayer& TapePlayer() const { return *tapePlayer_; }
    bool TapePlaying() const;

    TBlockSelection CurrentSelection() const;
    void ApplySelection(const TBlockSelection& selection);
    // Recomputes every action state, the status bar and the caption.
    void setbuttonstates();
    // Opens a file as the Open action does, without asking for the name.
    // member opens that entry of an archive without asking.
    bool OpenFile(const QString& path, bool recordUndoPoint, const QString& member = {});
    // Files dropped on the window.
    void DropFiles(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void ConnectActions();
    void ReadSettings();
    void WriteSettings();
    void UpdateLastUsedMenu();
    void UpdateCaption();
    // The first start: about three quarters of the screen, centred.
    void PlaceForFirstStart();
    void ArrangeToolBarRows(int windowWidth);
    // The list's columns follow the list's width and contents (see FitColumns).
    void SetUpColumnFitting();
    void RequestColumnFit();
  public:
    // Every column as wide as its caption and values; the name and info
    // columns share the rest of the list's width.
    void FitColumns();
  private:
    void ShowAbout();
    // After undo or redo: back at the saved blocks, the file is unmodified again.
    void FollowSavedState();
    void RequestStateRefresh();

    // Editing: record the action's undo point, run, show the result.
    void RunEdit(const char* action, const std::function<void(TBlockSelection&)>& work);
    void ExportSelectedBlock(TFileTypeId fileType);
    void SendSelection(int programIndex, bool allRows, bool appendAtEnd);
    void ShowInPreview(bool startIfMissing);
    // Edits the selected block in a sibling program hosted in a dialog.
    void EditBlockInProgram(int programIndex, const char* action);
    void HandleMessage(const TTransferMessage& message);
    // Messages that came while a long operation ran, handled once it ends.
    void HandleDeferredMessages();
    void ListActivated(bool doubleClick);
    void ShowColumnMenu();
    void DiskAction();
    void ShowDiskProperties();
    void ShowDiskImage();
  public:
    // The disk dialogs, made on first use and kept.
    TDiskPropertiesForm& DiskPropertiesForm();
    Tdiskimagecontentform& DiskImageContentForm();
  private:
    // applicationsPage: opens the Options on the page of the programs files run in.
    void EditOptions(bool applicationsPage = false);
    // Compare and Import: another file loaded beside the current one.
    void CompareWithFile();
    void ImportFile();
    void MergeRecordings();
    // Hands the current file to the program its extension is associated with.
    void RunFile();
    // The datablock composer: new blocks, turbo data for the selected block,
    // or the selected block changed; each placement is one undo step.
    void ComposeDatablock();
    void AddTurboData();
    void ModifyDatablock();
    void PlaceComposition(const char* action, const TComposerModel& model,
                          TSpectrumFile& composed, TComposerResult result, bool diskFormat);
    void KeepComposerSettings(const class Tdatablockcomposerform& form);
    // The selected block's start address, skip and expand values.
    void EditSkipExpand();
    // Converts the headers of the selection to another storage medium.
    void RunHeaderChanger();
    // View > Pictures: every screen and picture of the list in a gallery;
    // a double click there selects the block here.
    void ShowPictures();
    // Tools > Edit palette: the selected palette block in the palette editor,
    // a change as one undo step.
    void EditPaletteBlock();
    // Playing the tape: several selected blocks alone, else from the current
    // block to the end; the list follows the block that sounds.
    void CreateTapePlayer();
    void PlayTape();
    void StopTape();
    void ShowPlayedBlock(int block);
  public:
    // The progress window of long operations, made on first use and kept.
    TProgressbarForm& ProgressbarForm();
    // The picture gallery, made on first use and kept.
    TPicturesForm& PicturesForm();
  private:

    TSettings settings_;
    TSettingsBranch branch_ = TSettingsBranch::Normal;
    std::unique_ptr<SettingsStore> ownStore_;
    SettingsStore* store_;
    std::unique_ptr<SettingsStore> ownApplicationsStore_;
    SettingsStore* applicationsStore_ = nullptr;
    TQtPrompt qtPrompt_;
    TFlowHost* host_;
    TDocument document_;
    TUndoController undo_;
    TSpectrumBlockImages blockImages_;
    TMainformResizing resizer_;
    TTransferReceiver receiver_;

    TBlockListModel* listModel_ = nullptr;
    QTableView* blocksListView_ = nullptr;
    QProgressBar* fileinfo_ProgressBar = nullptr;
    std::map<std::string, QAction*> actions_;
    std::map<QString, QLabel*> statusFields_;
    QMenu* lastUsedMenu_ = nullptr;
    QMenu* blocksPopupMenu_ = nullptr;
    QMenu* toolbarsMenu_ = nullptr;
    TBlockPreview* preview_ = nullptr;
    TBlockClipboard* clipboard_ = nullptr;
    TFamilyChannel* channel_ = nullptr;
    bool refreshPending_ = false;
    bool started_ = false;
    bool columnFitPending_ = false;
    TApplicationsTable applications_ = InitialApplicationsTable();
    TQtRunServices qtRunServices_;
    TRunServices* runServices_ = &qtRunServices_;
    TDiskPropertiesForm* diskPropertiesForm_ = nullptr;
    Tdiskimagecontentform* diskImageContentForm_ = nullptr;
    TRecentComposerTypes recentComposerTypes_;
    TProgressbarForm* progressbarForm_ = nullptr;
    TPicturesForm* picturesForm_ = nullptr;
    std::vector<TTransferMessage> deferredMessages_;
    TTapePlayer* tapePlayer_ = nullptr;
    bool playingSelection_ = false;

    // Unsaved changes kept across a crash, the file watched for changes by
    // other programs, the file open in another window (mainform_recovery.cpp).
  public:
    TRecoveryKeeper& Recovery() { return *recovery_; }
    TFileChangeWatch& DiskWatch() { return *diskWatch_; }
    TFileChangedBar& FileChangedBar() { return *changedBar_; }
  private:
    void SetUpRecovery();
    void FollowDocumentOnDisk();
    void DocumentFileOpened();
    // At the start: the journals a program that did not close properly left.
    void OfferLeftJournals(const std::string& onlyId, bool intoThisWindow);
    bool RecoverLeftJournal(TLeftJournals& left, const TLeftJournal& journal);
    void ShowChangedOnDisk(TFileChange change);
    void ReloadFromDisk();
    bool ConfirmSaveOver(const std::string& path);
    // Before a long operation: what is unsaved goes on the disk at once.
    void WriteRecoveryNow();
    bool ConfirmOpenHere(const QString& path);
    bool HandleWindowRequest(const TTransferMessage& message);
    // The index of the choice made, -1 for none.
    int AskChoice(const std::string& question, const std::vector<QString>& choices);
    TFileChangeWatch* diskWatch_ = nullptr;
    TFileChangedBar* changedBar_ = nullptr;
    // Last, so that it goes first and can still write what the list holds.
    std::unique_ptr<TRecoveryKeeper> recovery_;
};
