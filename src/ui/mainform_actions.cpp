// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's action handlers and its reactions to the list, keys,
// dropped files and messages from other programs.

#include "actionicons.h"
#include "blocklistmodel.h"
#include "diskimagecontentform.h"
#include "diskpropertiesform.h"
#include "formats/disk/commondiskimage.h"
#include "mainform.h"
#include "model/explode.h"
#include "model/filetypes.h"
#include "model/groupops.h"
#include "model/listcolumns.h"
#include "model/selectionops.h"
#include "optionsform.h"
#include "progressbarform.h"
#include "qtfilter.h"
#include "recoverykeeper.h"
#include "shell/aboutinfo.h"
#include "shell/actiontable.h"
#include "shell/exportrules.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "shell/savetarget.h"
#include "shell/statustexts.h"
#include "ui/help/helpcontext.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QTimer>

namespace {

// Connects the main window's actions to their handlers and handles the block list's clicks and
// keys, dropped files, closing and messages from other programs. Edits that change blocks go
// through RunEdit: it looks up the action's undo code, records an undo point with the current
// selection, lets the edit change the blocks and the selection, then shows that selection and
// refreshes the button states. Opening goes through OpenFile, whether from the Open dialog, the
// recent list, a drop or a message. Messages arriving while a progress form runs are queued in
// deferredMessages_ and replayed later by HandleDeferredMessages. Disk image forms are created on
// first use and then reused.
int UndoCodeOf(const char* action) {
    const TActionDefinition* definition = FindMainAction(action);
    return definition ? definition->undoCode : -1;
}

// Busy caption while blocks go to another program, so it does not find us.
class TBusyCaption {
public:
    // The old title is kept so the destructor can put it back when the object leaves scope, on
    // every return path of the function holding it.
    explicit TBusyCaption(QWidget* window) : window_(window), caption_(window->windowTitle()) {
        window_->setWindowTitle(QString::fromLatin1(kBusyCaption));
    }
    ~TBusyCaption() { window_->setWindowTitle(caption_); }

private:
    QWidget* window_;
    QString caption_;
};

} // namespace

void Tmainform::ConnectActions() {
    // The handler is taken as auto, so handlers with no argument and handlers taking the action's
    // checked flag can both be connected. Passing this as the context drops each connection when
    // the window is destroyed.
    auto on = [this](const char* name, auto handler) { connect(Action(name), &QAction::triggered, this, handler); };
    TPrompt& prompt = host_->Prompt();

    on("FileNewAction", [this] { document_.New(); setbuttonstates(); });
    on("FileOpenAction", [this] {
        // Through the host, as Compare and Import: it starts in the folder last used.
        std::optional<std::string> name = host_->ChooseOpenName(OpenDialogFilter());
        // A cancelled dialog or an empty name does nothing. The true asks OpenFile to record an
        // undo point.
        if (name && !name->empty()) OpenFile(QString::fromStdString(*name), true);
    });
    on("FileSaveAction", [this] {
        // A file without a name of its own is saved through Save as.
        if (document_.Save()) UpdateLastUsedMenu();
        setbuttonstates();
    });
    on("FileSaveAsAction", [this] {
        if (document_.SaveAs()) UpdateLastUsedMenu();
        setbuttonstates();
    });
    on("FileExportAsAction", [this] { document_.SaveACopy(); });
    on("ExitAction", [this] { close(); });
    on("RunFileAction", [this] { RunFile(); });

    on("EditUndoAction", [this] {
        StopTape();
        // The selection before the undo goes in, and the one to show afterwards comes back in
        // result.
        TUndoResult result = undo_.Undo(CurrentSelection());
        // When the undo reaches the state last saved, the file's modified flag is cleared.
        if (result.done) FollowSavedState();
        if (result.done) ApplySelection(result.selection);
    });
    on("EditRedoAction", [this] {
        StopTape();
        TUndoResult result = undo_.Redo(CurrentSelection());
        if (result.done) FollowSavedState();
        if (result.done) ApplySelection(result.selection);
    });
    // Copy does not go through RunEdit: it records no undo point and leaves the selection as it
    // was.
    on("EditCopyAction", [this, &prompt] {
        TBlockSelection selection = CurrentSelection();
        TSpectrumFile transfer;
        CopySelection(document_.File(), selection, transfer, true, true);
        QString error;
        if (!clipboard_->Copy(transfer, &error)) prompt.ShowMessage(error.toStdString());
    });
    on("EditCutAction", [this, &prompt] {
        RunEdit("EditCutAction", [this, &prompt](TBlockSelection& selection) {
            TSpectrumFile transfer;
            CutSelection(document_.File(), selection, transfer, true, true, true);
            QString error;
            if (!clipboard_->Copy(transfer, &error)) prompt.ShowMessage(error.toStdString());
        });
    });
    // Both paste actions share this handler, so both record their undo point under the code of
    // EditPasteAction. A failed paste with an empty error text shows no message.
    auto paste = [this, &prompt] {
        RunEdit("EditPasteAction", [this, &prompt](TBlockSelection& selection) {
            TSpectrumFile transfer;
            QString error;
            if (clipboard_->Paste(transfer, &error)) PasteBlocks(document_.File(), selection, transfer);
            else if (!error.isEmpty()) prompt.ShowMessage(error.toStdString());
        });
    };
    on("EditPasteAction", paste);
    on("PasteTurboAction", paste);
    on("EditDeleteAction", [this] {
        RunEdit("EditDeleteAction", [this](TBlockSelection& selection) {
            DeleteSelection(document_.File(), selection, true, true);
        });
    });
    on("EditMoveUpAction", [this] {
        RunEdit("EditMoveUpAction", [this](TBlockSelection& selection) { MoveSelectionUp(document_.File(), selection); });
    });
    on("EditMoveDownAction", [this] {
        RunEdit("EditMoveDownAction", [this](TBlockSelection& selection) { MoveSelectionDown(document_.File(), selection); });
    });
    on("EditExplodeAction", [this, &prompt] {
        RunEdit("EditExplodeAction", [this, &prompt](TBlockSelection& selection) {
            ExplodeSelected(document_.File(), selection, prompt);
        });
    });
    on("EditImplodeAction", [this, &prompt] {
        RunEdit("EditImplodeAction", [this, &prompt](TBlockSelection& selection) {
            ImplodeSelected(document_.File(), selection, prompt);
        });
    });
    on("SeparateBlockAction", [this] {
        RunEdit("SeparateBlockAction", [this](TBlockSelection& selection) { Separate(document_.File(), selection.First()); });
    });
    on("AppendBlockAction", [this] {
        RunEdit("AppendBlockAction", [this](TBlockSelection& selection) {
            AppendToPrevious(document_.File(), selection.First());
        });
    });
    on("DeleteTurboAction", [this] {
        RunEdit("DeleteTurboAction", [this](TBlockSelection& selection) { DeleteTurboData(document_.File(), selection); });
    });
    // The result of Copy is not checked here, so a failed copy shows nothing.
    on("CopyTurboAction", [this] {
        TBlockSelection selection = CurrentSelection();
        TSpectrumFile transfer;
        CopyTurboData(document_.File(), selection, transfer);
        clipboard_->Copy(transfer);
    });
    on("CutTurboAction", [this] {
        RunEdit("CutTurboAction", [this](TBlockSelection& selection) {
            TSpectrumFile transfer;
            CutTurboData(document_.File(), selection, transfer);
            clipboard_->Copy(transfer);
        });
    });

    on("AdjustColumnsAction", [this] { ShowColumnMenu(); });
    on("OptionsAction", [this] { EditOptions(); });
    on("CompareAction", [this] { CompareWithFile(); });
    on("ImportFileAction", [this] { ImportFile(); });
    on("MergeRecordingsAction", [this] { MergeRecordings(); });
    on("EditComposeAction", [this] { ComposeDatablock(); });
    on("EditAddTurboAction", [this] { AddTurboData(); });
    on("EditModifyAction", [this] { ModifyDatablock(); });
    on("EditSkipExpandAction", [this] { EditSkipExpand(); });
    on("HeaderChangerAction", [this] { RunHeaderChanger(); });
    on("EditPaletteAction", [this] { EditPaletteBlock(); });
    on("ShowPicturesAction", [this] { ShowPictures(); });
    // One action per export kind. The file type is captured by value, so each action exports to
    // its own type.
    for (const TExportKind& kind : ExportKinds()) {
        TFileTypeId fileType = kind.fileType;
        on(kind.action, [this, fileType] { ExportSelectedBlock(fileType); });
    }
    on("EditQuillpadAction", [this] { EditBlockInProgram(fpQuillpad, "EditQuillpadAction"); });
    on("EditKoloristAction", [this] { EditBlockInProgram(fpKolorist, "EditKoloristAction"); });
    on("EditOpforgeAction", [this] { EditBlockInProgram(fpOpforge, "EditOpforgeAction"); });
    on("SendBlockToKoloristAction", [this] { SendSelection(fpKolorist, false, false); });
    on("SendBlockToQuillpadAction", [this] { SendSelection(fpQuillpad, false, false); });
    on("SendBlockToGlancerAction", [this] { SendSelection(fpGlancer, false, false); });
    on("SendBlockToOpforgeAction", [this] { SendSelection(fpOpforge, false, false); });
    on("InsertBlockInAnotherTapeloomAction", [this] { SendSelection(fpTapeloom, true, false); });
    on("AppendBlockToAnotherTapeloomAction", [this] { SendSelection(fpTapeloom, true, true); });
    on("ShowDiskImageAction", [this] { ShowDiskImage(); });
    on("ShowDiskProperties", [this] { ShowDiskProperties(); });
    on("SendDiskImageToGlancer", [this] { DiskAction(); });
    // This handler receives the action's checked state, so toggling the action enters or leaves
    // help mode.
    on("HelpContextAction", [](bool checked) {
        if (checked) THelpContext::Install().EnterHelpMode();
        else THelpContext::Install().LeaveHelpMode();
    });
    // Keeps the action's checked mark in step when help mode is left by other means.
    connect(&THelpContext::Install(), &THelpContext::HelpModeChanged, Action("HelpContextAction"),
            &QAction::setChecked);
    on("AboutAction", [this] { ShowAbout(); });
    connect(blocksListView_, &QAbstractItemView::clicked, this, [this] { ListActivated(false); });
    connect(blocksListView_, &QAbstractItemView::doubleClicked, this, [this] { ListActivated(true); });
}

// An action missing from the action table gives code -1, and then no undo point is recorded, but
// the edit still runs. The undo point is recorded before work runs, so it holds the selection as
// it was before the change. The work may change the selection, and the changed one is what gets
// shown.
void Tmainform::RunEdit(const char* action, const std::function<void(TBlockSelection&)>& work) {
    int code = UndoCodeOf(action);
    TBlockSelection selection = CurrentSelection();
    if (code >= 0) undo_.RecordUndoPoint(code, selection);
    work(selection);
    ApplySelection(selection);
    setbuttonstates();
}

bool Tmainform::OpenFile(const QString& path, bool recordUndoPoint, const QString& member) {
    // If ConfirmOpenHere returns false, nothing is stopped or opened and the function returns
    // false.
    if (!ConfirmOpenHere(path)) return false;
    TBlockSelection selection;
    // The tape is stopped before the document is replaced under it.
    StopTape();
    // Open fills selection with the blocks to show. An empty member string is passed on when none
    // was given.
    bool opened = document_.Open(path.toStdString(), recordUndoPoint, selection, member.toStdString());
    if (opened) {
        UpdateLastUsedMenu();
        ApplySelection(selection);
        DocumentFileOpened();
        // A file opened from the recent list, a drop or the command line
        // makes its folder the one the next Open starts in.
        qtPrompt_.SetLastFolder(QFileInfo(path).absolutePath());
        RequestColumnFit();
    }
    // Runs on failure too, so the buttons match whatever state the document is left in.
    setbuttonstates();
    return opened;
}

// Rebuilds the recent files menu from settings_.LastUsedFiles each time it is called. Entries are
// middle-elided to 240 pixels, and the full path goes in the tooltip.
void Tmainform::UpdateLastUsedMenu() {
    lastUsedMenu_->clear();
    for (const std::string& file : settings_.LastUsedFiles) {
        QString name = QString::fromStdString(file);
        QAction* entry = lastUsedMenu_->addAction(fontMetrics().elidedText(name, Qt::ElideMiddle, 240));
        entry->setToolTip(name);
        connect(entry, &QAction::triggered, this, [this, name] {
            // The path is checked only when the entry is clicked, since the file may have gone
            // since the list was written.
            if (!QFileInfo::exists(name)) {
                host_->Prompt().ShowMessage("The file does not exist!");
                return;
            }
            OpenFile(name, true);
        });
    }
    lastUsedMenu_->addSeparator();
    connect(lastUsedMenu_->addAction(QStringLiteral("&Clear last used files list")), &QAction::triggered, this, [this] {
        settings_.LastUsedFiles.clear();
        UpdateLastUsedMenu();
        setbuttonstates();
    });
    // With an empty list the whole menu is disabled, which also hides its Clear entry.
    lastUsedMenu_->setEnabled(!settings_.LastUsedFiles.empty());
}

void Tmainform::ExportSelectedBlock(TFileTypeId fileType) {
    // Only the first selected block is exported, and a block that cannot take this type returns
    // silently.
    int row = CurrentSelection().First();
    if (!CanExportBlockAs(document_.File(), row, fileType)) return;
    TSpectrumFileName current = document_.Name();
    TSpectrumFileName proposal;
    std::string base = current.FileName();
    // The proposed name keeps only the part after the last slash. For example, "games/demo.tap"
    // becomes "demo.tap".
    std::size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    proposal.Assign(base, true, fileType);
    TFileDialogSetup setup = PrepareFileDialog(proposal, {fileType}, 0);
    std::optional<TFlowHost::TSaveChoice> choice = host_->ChooseSaveTarget(setup);
    // A cancelled dialog or an empty name ends the export without a message.
    if (!choice || choice->fileName.empty()) return;
    // The dialog offers one type: a name typed without an extension gets its extension.
    std::optional<std::string> chosen = SaveTargetOf(choice->fileName, setup.filter, 1).fileName;
    // The block's stored bytes, or for a screen block its drawn picture.
    TExportOutput output = ExportBlockBytes(document_.File(), row, fileType);
    if (!output.bytes) {
        host_->Prompt().ShowMessage(output.message);
        return;
    }
    std::string error;
    // The error text filled in by WriteFileAtomically is not shown; the user gets a fixed message
    // instead.
    if (!WriteFileAtomically(*chosen, *output.bytes, error))
        host_->Prompt().ShowMessage("Disk writing error! File not saved.");
}

void Tmainform::SendSelection(int programIndex, bool allRows, bool appendAtEnd) {
    TBlockSelection selection = CurrentSelection();
    if (selection.Empty()) return;
    // With allRows the whole selection is sent, otherwise only its first block.
    std::vector<int> rows = allRows ? selection.Rows() : std::vector<int>{selection.First()};
    std::vector<TTransferMessage> messages =
        SelectionMessages(document_.File(), rows, programIndex, appendAtEnd);
    if (messages.empty()) return; // nothing this program takes: done
    // The busy title stays up while SendMessages runs and is restored when the function returns.
    TBusyCaption busy(this);
    if (!channel_->SendMessages(programIndex, messages, true))
        host_->Prompt().ShowMessage(ProgramNotFoundMessage(programIndex));
}

// Shows the first selected block in the preview program. It starts that program only when
// startIfMissing is true.
void Tmainform::ShowInPreview(bool startIfMissing) {
    TBlockSelection selection = CurrentSelection();
    TTransferMessage message = PreviewMessage(document_.File(), selection.First());
    std::string target = channel_->FindOrStartProgram(fpGlancer, startIfMissing).toStdString();
    // An empty name means the program was not found or started. Only an explicit request reports
    // this, so single clicks and cursor moves fail silently.
    if (target.empty()) {
        if (startIfMissing) host_->Prompt().ShowMessage(ProgramNotFoundMessage(fpGlancer));
        return;
    }
    channel_->SendMessagesTo(QString::fromStdString(target), {message});
}

void Tmainform::ListActivated(bool doubleClick) {
    const TOptions& options = settings_.Options;
    int row = CurrentSelection().First();
    // A single click shows the block in the preview only when MouseClick is 1. The state refresh
    // runs in either case.
    if (!doubleClick) {
        if (options.MouseClick == 1) ShowInPreview(false);
        RequestStateRefresh();
        return;
    }
    // On a double click, exploding a metablock comes first when that option is on and the action
    // is enabled. Otherwise MouseDoubleClick chooses: 1 modifies the block, 2 shows it in the
    // preview.
    if (options.ExplodeMetablocksDblClick && Action("EditExplodeAction")->isEnabled() &&
        document_.File().GetBlockType(row) == btMetaBlock) {
        Action("EditExplodeAction")->trigger();
        return;
    }
    if (options.MouseDoubleClick == 1 && Action("EditModifyAction")->isEnabled()) Action("EditModifyAction")->trigger();
    else if (options.MouseDoubleClick == 2) ShowInPreview(true);
}

bool Tmainform::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses aimed at the block list are handled here. Every other event goes to the
    // base filter at the end.
    if (watched == blocksListView_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const TOptions& options = settings_.Options;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int row = CurrentSelection().First();
            if (options.ExplodeMetablocksEnter && Action("EditExplodeAction")->isEnabled() &&
                document_.File().GetBlockType(row) == btMetaBlock)
                Action("EditExplodeAction")->trigger();
            else if (options.PressingENTER == 1 && Action("EditModifyAction")->isEnabled())
                Action("EditModifyAction")->trigger();
            else if (options.PressingENTER == 2)
                ShowInPreview(true);
            // Enter is consumed even when no option applies, so the view never sees it.
            return true;
        }
        // The Delete key deletes blocks when it reaches the list itself (the
        // action's own shortcut is only shown): elsewhere it edits text.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (Action("EditDeleteAction")->isEnabled()) Action("EditDeleteAction")->trigger();
            return true;
        }
        switch (key->key()) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        case Qt::Key_Up: case Qt::Key_Down: {
            // The base filter normally lets the key through to the view. The zero-delay timer
            // therefore runs the preview after the view has moved the current row, not before.
            bool handled = QMainWindow::eventFilter(watched, event);
            if (options.MovingCursor == 1) QTimer::singleShot(0, this, [this] { ShowInPreview(false); });
            RequestStateRefresh();
            return handled;
        }
        default:
            break;
        }
    }
    // F10 released without modifiers shows the menu bar again, whichever object is watched.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier)
        menuBar()->setVisible(true);
    return QMainWindow::eventFilter(watched, event);
}

void Tmainform::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is offered only while the menu bar is hidden, as a way to bring it back.
    if (menuBar()->isVisible()) return;
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("&Reactivate main menu bar")), &QAction::triggered, this,
            [this] { menuBar()->setVisible(true); });
    menu.exec(event->globalPos());
}

void Tmainform::ShowColumnMenu() {
    QMenu menu(this);
    for (std::size_t column = 0; column < kListColumns.size(); ++column) {
        QString caption = QString::fromLatin1(kListColumns[column].caption);
        // A trailing colon is dropped, so a caption "Name:" is listed as "Name".
        if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
        QAction* entry = menu.addAction(caption);
        entry->setCheckable(true);
        int index = static_cast<int>(column);
        // A column counts as shown only if it is not hidden and also has a width above zero.
        entry->setChecked(blocksListView_->columnWidth(index) > 0 && !blocksListView_->isColumnHidden(index));
        connect(entry, &QAction::triggered, this, [this, index](bool shown) {
            blocksListView_->setColumnHidden(index, !shown);
            // Hiding also sets the width to 0, and showing sets it to 100 before FitColumns sizes
            // the columns again.
            blocksListView_->setColumnWidth(index, shown ? 100 : 0);
            FitColumns();
        });
    }
    menu.exec(QCursor::pos());
}

void Tmainform::DiskAction() {
    // When ConfirmSaveChanges returns false, the action ends before the file is looked at.
    if (!document_.ConfirmSaveChanges(1)) return;
    if (!document_.File().DiskImage()) {
        host_->Prompt().ShowMessage("File must be a disk format!");
        return;
    }
}

TDiskPropertiesForm& Tmainform::DiskPropertiesForm() {
    // Created once, on first use, with the window as its parent, then reused.
    if (!diskPropertiesForm_) diskPropertiesForm_ = new TDiskPropertiesForm(this);
    return *diskPropertiesForm_;
}

Tdiskimagecontentform& Tmainform::DiskImageContentForm() {
    if (!diskImageContentForm_) diskImageContentForm_ = new Tdiskimagecontentform(this);
    return *diskImageContentForm_;
}

void Tmainform::ShowDiskProperties() {
    if (!document_.ConfirmSaveChanges(1)) return;
    // A disk image of any other class is treated as no disk format.
    auto* image = dynamic_cast<const Tcommondiskimage*>(document_.File().DiskImage());
    if (!image) {
        host_->Prompt().ShowMessage("File must be a disk format!");
        return;
    }
    DiskPropertiesForm().Execute(image);
}

void Tmainform::ShowDiskImage() {
    if (!document_.ConfirmSaveChanges(1)) return;
    auto* image = dynamic_cast<const Tcommondiskimage*>(document_.File().DiskImage());
    // An image with no data is rejected the same way as a missing one.
    if (!image || image->GetImageData().empty()) {
        host_->Prompt().ShowMessage("File must be a disk format!");
        return;
    }
    DiskImageContentForm().Execute(*image);
}

void Tmainform::EditOptions(bool applicationsPage) {
    // A copy is edited, so cancelling the dialog leaves the settings untouched.
    TOptions options = settings_.Options;
    if (!Toptionsform::Edit(this, options, {&applications_, runServices_, applicationsStore_},
                            applicationsPage))
        return;
    // Compared before the copy replaces the settings, since afterwards both values would be equal.
    bool sizeChanged = options.IconScaling != settings_.Options.IconScaling;
    if (options.IconTheme != settings_.Options.IconTheme)
        UseIconTheme(QString::fromStdString(options.IconTheme));
    settings_.Options = options;
    if (sizeChanged)
        host_->Prompt().ShowMessage("You changed the display size. Change will be done\rafter restart of program!");
    undo_.SetRange(options.UndoRange);
    setbuttonstates();
}

void Tmainform::HandleMessage(const TTransferMessage& message) {
    if (HandleWindowRequest(message)) return;
    // A long operation lets events through for its stop button; a message
    // must not open a file or insert blocks under it: it waits for the end.
    if (progressbarForm_ && progressbarForm_->Running()) {
        // The message is queued unchanged and passes through this function again when
        // HandleDeferredMessages replays it.
        deferredMessages_.push_back(message);
        return;
    }
    TDecodedMessage decoded = DecodeMessage(message);
    if (decoded.ok && decoded.command == tcOpenFile) {
        // The undo point is recorded here, so OpenFile is told not to record a second one.
        undo_.RecordUndoPoint(20, CurrentSelection());
        TOpenRequest request = SplitOpenRequest(decoded.text);
        OpenFile(QString::fromStdString(request.path), false, QString::fromStdString(request.member));
        return;
    }
    TBlockSelection selection = CurrentSelection();
    bool inserts = decoded.ok && decoded.command == tcSubCommand &&
                   (decoded.subCommand == tsInsertReceived || decoded.subCommand == tsAppendReceived);
    // Only insert and append requests record an undo point. Other messages are handed to the
    // receiver without one.
    if (inserts) undo_.RecordUndoPoint(20, selection);
    // The selection is shown only when the receiver reports that blocks were inserted.
    if (receiver_.Receive(message, document_.File(), selection) == TTransferReceiver::TAction::Inserted)
        ApplySelection(selection);
    RequestStateRefresh();
}

void Tmainform::HandleDeferredMessages() {
    std::vector<TTransferMessage> messages;
    // The queue is emptied before replaying, so a message queued again during the replay is kept
    // for a later call instead of changing the vector being read.
    messages.swap(deferredMessages_);
    for (const TTransferMessage& message : messages)
        HandleMessage(message);
}

void Tmainform::closeEvent(QCloseEvent* event) {
    if (!document_.ConfirmSaveChanges(1)) {
        // Ignoring the event keeps the window open when the save prompt is refused.
        event->ignore();
        return;
    }
    // Saved, or not saved by the user's choice: nothing is left to recover.
    recovery_->Discard();
    // Once closing is decided, no drop can start an open.
    setAcceptDrops(false);
    StopTape();
    WriteSettings();
    event->accept();
}

void Tmainform::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Tmainform::dropEvent(QDropEvent* event) {
    QStringList paths;
    // A URL that is not a local file gives an empty path, which DropFiles reports as a file it
    // cannot load.
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    event->acceptProposedAction();
    DropFiles(paths);
}

void Tmainform::DropFiles(const QStringList& paths) {
    // Of several dropped files only the first is opened.
    if (paths.isEmpty()) return;
    const QString& path = paths.front();
    // An empty path, a folder or a missing file is reported, not opened.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        host_->Prompt().ShowMessage("Cannot load dropped file!");
        return;
    }
    OpenFile(path, true);
}

void Tmainform::FollowSavedState() {
    // The modified flag is only cleared here, never set. A state other than the saved one keeps
    // whatever flag the file already has.
    if (document_.AtSavedState()) document_.File().SetModified(false);
}

void Tmainform::ShowAbout() {
    // Qt comes first in the list, followed by one item for each entry CoreLibraryVersions returns.
    QString libraries = QStringLiteral("<li>Qt %1</li>").arg(QString::fromLatin1(qVersion()));
    for (const auto& [name, version] : CoreLibraryVersions())
        libraries +=
            QStringLiteral("<li>%1 %2</li>")
                .arg(QString::fromLatin1(name.c_str()), QString::fromLatin1(version.c_str()));
    QString text =
        QStringLiteral(
            "<h3>Tapeloom %1</h3>"
            "<p>An editor for ZX Spectrum tape, snapshot, disk, BASIC and picture files.</p>"
            "<p><b>Licence:</b> %2</p>"
            "<p><b>Libraries used:</b></p><ul>%3</ul>")
            .arg(QString::fromLatin1(ProgramVersion().c_str()),
                 QString::fromLatin1(ProgramLicence().c_str()).toHtmlEscaped(), libraries);
    QMessageBox box(QMessageBox::Information, QStringLiteral("About Tapeloom"), text,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("AboutBox"));
    // Rich text is set explicitly so the heading and the library list are rendered as markup.
    box.setTextFormat(Qt::RichText);
    box.exec();
}
