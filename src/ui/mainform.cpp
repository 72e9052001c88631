// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainform.h"

#include "actionicons.h"
#include "blocklistmodel.h"
#include "blockpreview.h"
#include "blockrowsmodel.h"
#include "model/filetypes.h"
#include "model/listcolumns.h"
#include "progressbarform.h"
#include "recoverykeeper.h"
#include "qsettingsstore.h"
#include "qtpicturedecoder.h"
#include "ui/help/helpcontext.h"
#include "shell/actionstates.h"
#include "shell/actiontable.h"
#include "shell/commandline.h"
#include "shell/displayscaling.h"
#include "shell/helptopics.h"
#include "shell/loadlimit.h"
#include "shell/statustexts.h"

#include <QApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


// One toolbar: its caption, which is also the bar's object name, the dock area it starts in, and
// the names of its actions, looked up with Action().
struct TToolBarDefinition {
    const char* caption;
    Qt::ToolBarArea area;
    std::vector<const char*> actions;
};

// Built on the first call and kept. The order of the entries is the order in which CreateToolBars
// adds the bars to each area and lists them in the Toolbars menu.
const std::vector<TToolBarDefinition>& ToolBars() {
    static const std::vector<TToolBarDefinition> bars = {
        {"Browse bar", Qt::TopToolBarArea,
         {"FileNewAction", "FileOpenAction", "FileSaveAction", "FileSaveAsAction", "RunFileAction"}},
        {"Edit bar", Qt::TopToolBarArea,
         {"EditUndoAction", "EditRedoAction", "EditDeleteAction", "EditCopyAction", "EditCutAction",
          "EditPasteAction", "EditMoveUpAction", "EditMoveDownAction"}},
        {"Datablock bar", Qt::TopToolBarArea,
         {"EditExplodeAction", "EditImplodeAction", "EditSkipExpandAction", "EditComposeAction",
          "EditAddTurboAction", "EditModifyAction", "EditQuillpadAction", "EditKoloristAction",
          "EditOpforgeAction"}},
        {"Edit turbo bar", Qt::TopToolBarArea,
         {"DeleteTurboAction", "CopyTurboAction", "CutTurboAction", "PasteTurboAction"}},
        {"Options bar", Qt::TopToolBarArea, {"AdjustColumnsAction", "OptionsAction"}},
        {"Help bar", Qt::TopToolBarArea, {"HelpContextAction"}},
        {"Tape bar", Qt::LeftToolBarArea, {"PlayTapeAction", "StopTapeAction"}},
        {"Tools bar", Qt::LeftToolBarArea,
         {"ImportFileAction", "CompareAction", "HeaderChangerAction", "AppendBlockAction",
          "SeparateBlockAction"}},
        {"Send bar", Qt::LeftToolBarArea,
         {"InsertBlockInAnotherTapeloomAction", "AppendBlockToAnotherTapeloomAction"}},
    };
    return bars;
}

// Of the screen, the share a first start's window takes in each direction.
constexpr double kFirstStartShare = 0.75;

} // namespace

// The initialisers follow the declaration order of the members. qtPrompt_ exists before host_ may
// point at it, host_ exists before document_ takes it, and document_ exists before undo_ takes its
// file.
Tmainform::Tmainform(SettingsStore* store, TFlowHost* host, QWidget* parent)
    : QMainWindow(parent), qtPrompt_(this), host_(host ? host : &qtPrompt_),
      document_(settings_, *host_), undo_(document_.File()) {
    setObjectName(QStringLiteral("mainform"));
    InstallQtPictureDecoder();
    // The prompt gets the progress window only on demand, so the window is made when it is first
    // needed rather than here.
    qtPrompt_.progressForm = [this]() -> TProgressbarForm& { return ProgressbarForm(); };
    // Without a given store, the window owns a store of its own, kept in ownStore_ for the
    // window's lifetime.
    if (!store) {
        ownStore_ = std::make_unique<TQSettingsStore>();
        store = ownStore_.get();
    }
    store_ = store;
    // The program table is a settings file of its own, shared by the family;
    // a given store (tests) keeps it beside the other values.
    if (ownStore_) {
        ownApplicationsStore_ =
            std::make_unique<TQSettingsStore>(QString::fromLatin1(kApplicationsSettingsName));
        applicationsStore_ = ownApplicationsStore_.get();
    } else {
        applicationsStore_ = store_;
    }
    // The associations are read into applications_, which already holds InitialApplicationsTable()
    // from member initialisation.
    LoadAssociations(*applicationsStore_, applications_);
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* caption = new QLabel(QStringLiteral("File structure:"), central);
    layout->addWidget(caption);
    blocksListView_ = new QTableView(central);
    blocksListView_->setObjectName(QStringLiteral("blocksListView"));
    // The model reads the document's file and the block images directly. It is parented to the
    // window but deleted in the destructor.
    listModel_ = new TBlockListModel(document_.File(), &blockImages_, this);
    blocksListView_->setModel(listModel_);
    blocksListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    blocksListView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    blocksListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    blocksListView_->setShowGrid(true);
    blocksListView_->setWordWrap(false);
    blocksListView_->verticalHeader()->hide();
    // Rows get a fixed height. SetListRowHeight sets it here and again in ReadSettings, once the
    // icon scaling from the settings is known.
    blocksListView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetListRowHeight(blocksListView_);
    blocksListView_->horizontalHeader()->setHighlightSections(false);
    blocksListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    // eventFilter is where the list handles the Delete key, because that action's shortcut is
    // limited to a widget context in CreateActions.
    blocksListView_->installEventFilter(this);
    // Default widths come from the column table. ReadSettings later replaces them with the stored
    // widths, scaled.
    for (std::size_t column = 0; column < kListColumns.size(); ++column)
        blocksListView_->setColumnWidth(static_cast<int>(column), kListColumns[column].initialWidth);
    caption->setBuddy(blocksListView_);
    layout->addWidget(blocksListView_);
    SetUpColumnFitting();
    setCentralWidget(central);

    // Made before CreateMenus, which puts the preview's toggle action in the View menu.
    preview_ = new TBlockPreview(this);
    // Below the list, so that all nine columns keep their room.
    addDockWidget(Qt::BottomDockWidgetArea, preview_);

    // The order matters. Menus, toolbars and the status bar look actions up by name, so
    // CreateActions runs first. CreateToolBars fills toolbarsMenu_, which CreateMenus makes.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    ConnectActions();
    CreateTapePlayer();

    clipboard_ = new TBlockClipboard(this);
    // A change in what the clipboard holds updates the states at once, without waiting for a
    // deferred refresh.
    connect(clipboard_, &TBlockClipboard::availabilityChanged, this, [this] { setbuttonstates(); });
    channel_ = new TFamilyChannel(fpTapeloom, false, this);
    channel_->Listen();
    // Each message from another program of the family arrives in HandleMessage.
    connect(channel_, &TFamilyChannel::messageReceived, this, &Tmainform::HandleMessage);

    // Changes to the file and to its name only ask for a refresh, so a burst of changes costs one
    // setbuttonstates.
    document_.File().OnModified = [this](TSpectrumFile&) { RequestStateRefresh(); };
    document_.Name().OnChange = [this] { RequestStateRefresh(); };
    document_.onBaseUndoPoint = [this] {
        // Another file (or a new one) replaces what plays.
        StopTape();
        // When the document takes on a new base, a restart undo point is recorded with the
        // selection of the moment.
        undo_.RecordUndoPoint(ucRestart, CurrentSelection());
    };
    // Save as into another type shows the file written, as Open would.
    document_.onReloaded = [this](const TBlockSelection& selection) { ApplySelection(selection); };
    undo_.OnStateChanged = [this] {
        // An edit is about to change the list: what plays would no longer
        // match the rows it highlights, so the tape stops, as a deck would.
        StopTape();
        RequestStateRefresh();
    };
    // Selection changes in the list also refresh the states, since the context passed to
    // ComputeActionStates holds the selection.
    connect(blocksListView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RequestStateRefresh(); });
    connect(listModel_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset replaces the selection model's rows; keep following it.
        RequestStateRefresh();
    });

    SetUpRecovery();
    // The first undo point: a restart with no rows selected, made before any settings or file are
    // loaded.
    undo_.RecordUndoPoint(ucRestart, {});
    // A fallback size. ReadSettings in Start later resizes the window, or places it for a first
    // start when no size is stored.
    resize(980, 620);
    // Sets every action state once, so no action keeps QAction's default enabled state until the
    // first refresh.
    setbuttonstates();
}

Tmainform::~Tmainform() {
    StopTape();
    // These callbacks capture this. Clearing them here keeps a change made while the members are
    // torn down from reaching a half-destroyed window.
    document_.File().OnModified = nullptr;
    document_.Name().OnChange = nullptr;
    undo_.OnStateChanged = nullptr;
    // Members are destroyed after this body, and QObject children only in the base destructors,
    // later still. Deleting the model here keeps it from outliving the document file it reads.
    delete listModel_;
    listModel_ = nullptr;
    // A window of its own, not a child: it goes with the main window.
    delete progressbarForm_;
    progressbarForm_ = nullptr;
}

QAction* Tmainform::Action(const std::string& name) const {
    // An unknown name gives nullptr. The callers in this file that dereference the result rely on
    // the name being one of those in MainActions().
    auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

QLabel* Tmainform::StatusField(const QString& name) const {
    // Only the five labels made by CreateStatusBar are found. Any other name gives nullptr.
    auto found = statusFields_.find(name);
    return found == statusFields_.end() ? nullptr : found->second;
}

void Tmainform::CreateActions() {
    for (const TActionDefinition& definition : MainActions()) {
        // One QAction per definition, owned by the window. Its object name is the definition's
        // name, which is also its key in actions_.
        auto* action = new QAction(QString::fromLatin1(definition.caption), this);
        action->setObjectName(QString::fromLatin1(definition.name));
        QList<QKeySequence> keys;
        // Key texts are parsed in PortableText form, so they read the same way on every platform.
        for (const std::string& key : ShortcutKeys(definition))
            keys << QKeySequence(QString::fromStdString(key), QKeySequence::PortableText);
        action->setShortcuts(keys);
        SetHelpPage(action, QString::fromLatin1(HelpPageOfAction(definition.name).c_str()));
        QString hint = QString::fromLatin1(TipText(definition.hint).c_str());
        action->setToolTip(hint);
        // The same hint serves as tool tip and status tip. For undo and redo, setbuttonstates
        // rewrites both on every refresh.
        action->setStatusTip(hint);
        action->setIcon(ActionIcon(definition.name, style()));
        actions_[definition.name] = action;
    }
    Action("HelpContextAction")->setCheckable(true);
    // The menus show the Delete key, but only the list acts on it (see
    // eventFilter): in a text field of the window it keeps editing the text.
    Action("EditDeleteAction")->setShortcutContext(Qt::WidgetShortcut);
}

void Tmainform::CreateMenus() {
    menuBar()->setObjectName(QStringLiteral("Main menu bar"));
    // Adds the named actions in order. An empty name adds a separator instead.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!*name) menu->addSeparator();
            else menu->addAction(Action(name));
        }
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, {"FileNewAction", "FileOpenAction"});
    // The Last used files submenu sits between Open and Save. UpdateLastUsedMenu fills it, and
    // setbuttonstates disables it while no file is remembered.
    lastUsedMenu_ = file->addMenu(QStringLiteral("Last used files ..."));
    add(file, {"", "FileSaveAction", "FileSaveAsAction", "FileExportAsAction", "", "RunFileAction",
               "PlayTapeAction", "StopTapeAction", "",
               "ExitAction"});

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, {"EditUndoAction", "EditRedoAction", "", "EditCopyAction", "EditCutAction",
               "EditPasteAction", "EditDeleteAction", "", "EditMoveUpAction", "EditMoveDownAction", "",
               "EditComposeAction", "EditAddTurboAction", "EditModifyAction", "EditExplodeAction",
               "EditImplodeAction", "SeparateBlockAction", "AppendBlockAction", "EditSkipExpandAction"});
    // A single Turbo data submenu, also added to the list's popup menu, so both places show the
    // same actions.
    QMenu* turbo = edit->addMenu(QStringLiteral("Turbo data ..."));
    add(turbo, {"DeleteTurboAction", "CopyTurboAction", "CutTurboAction", "PasteTurboAction"});
    add(edit, {"", "EditQuillpadAction", "EditKoloristAction", "EditOpforgeAction"});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, {"AdjustColumnsAction", "OptionsAction"});
    view->addSeparator();
    // The dock's own toggle action, renamed and given the preview shortcut, shows and hides the
    // preview.
    QAction* showPreview = preview_->toggleViewAction();
    showPreview->setText(QStringLiteral("&Preview"));
    showPreview->setShortcut(
        QKeySequence(QString::fromLatin1(kPreviewShortcut), QKeySequence::PortableText));
    showPreview->setStatusTip(QStringLiteral("Shows the selected block's content"));
    view->addAction(showPreview);
    add(view, {"ShowPicturesAction"});

    QMenu* disk = menuBar()->addMenu(QStringLiteral("&Disk"));
    add(disk, {"ShowDiskImageAction", "ShowDiskProperties", "SendDiskImageToGlancer"});

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    add(tools, {"CompareAction", "ImportFileAction", "MergeRecordingsAction", "HeaderChangerAction", "EditPaletteAction"});
    QMenu* exportMenu = tools->addMenu(QStringLiteral("&Export as ..."));
    add(exportMenu, {"ExportAsBinAction", "ExportAsScrAction", "ExportAsJPGAction", "ExportAsGIFAction",
                     "ExportAsPNGAction", "ExportAsBMPAction", "ExportAsKOLAction", "ExportAsKOTAction"});
    QMenu* send = tools->addMenu(QStringLiteral("&Send to ..."));
    add(send, {"SendBlockToKoloristAction", "SendBlockToQuillpadAction", "SendBlockToGlancerAction",
               "SendBlockToOpforgeAction", "", "InsertBlockInAnotherTapeloomAction",
               "AppendBlockToAnotherTapeloomAction"});
    // Left empty here. CreateToolBars adds one toggle per bar, so this menu must exist before that
    // call.
    toolbarsMenu_ = tools->addMenu(QStringLiteral("Toolbars"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, {"HelpContextAction", "AboutAction"});

    // The popup reuses the window's actions, so their enabled states follow setbuttonstates just
    // as the menus do.
    blocksPopupMenu_ = new QMenu(this);
    blocksPopupMenu_->setObjectName(QStringLiteral("BlocksPopupMenu"));
    add(blocksPopupMenu_, {"EditComposeAction", "EditModifyAction", "EditQuillpadAction",
                           "EditKoloristAction", "EditOpforgeAction", "", "EditCopyAction", "EditCutAction",
                           "EditPasteAction", "EditDeleteAction", "", "EditExplodeAction",
                           "EditImplodeAction", "SeparateBlockAction", "AppendBlockAction"});
    // The Turbo data and Export as menus are the same objects as in Edit and Tools, added again
    // rather than copied.
    blocksPopupMenu_->addMenu(turbo);
    blocksPopupMenu_->addMenu(exportMenu);
    QMenu* popupSend = blocksPopupMenu_->addMenu(QStringLiteral("&Send to ..."));
    add(popupSend, {"SendBlockToKoloristAction", "SendBlockToQuillpadAction", "SendBlockToGlancerAction",
                    "SendBlockToOpforgeAction"});
    // A disabled entry that only labels the two transfer actions below it.
    QAction* noFunction = popupSend->addAction(QStringLiteral("Send to another Tapeloom's clipboard"));
    noFunction->setEnabled(false);
    add(popupSend, {"InsertBlockInAnotherTapeloomAction", "AppendBlockToAnotherTapeloomAction"});
    // States are refreshed at once before the menu opens, since a queued refresh may not have run
    // yet. The click point is mapped from viewport to screen coordinates.
    connect(blocksListView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        setbuttonstates();
        blocksPopupMenu_->popup(blocksListView_->viewport()->mapToGlobal(at));
    });
}

void Tmainform::CreateToolBars() {
    for (const TToolBarDefinition& definition : ToolBars()) {
        auto* bar = new QToolBar(QString::fromLatin1(definition.caption), this);
        // The caption doubles as object name, which saveState and restoreState use to match the
        // stored bar layout to each bar.
        bar->setObjectName(QString::fromLatin1(definition.caption));
        for (const char* name : definition.actions) bar->addAction(Action(name));
        addToolBar(definition.area, bar);
        // Each bar's show/hide toggle goes in Tools > Toolbars.
        toolbarsMenu_->addAction(bar->toggleViewAction());
    }
}

void Tmainform::CreateStatusBar() {
    // The path label gets stretch 1, so it takes the spare width of the status bar. The other
    // labels keep their size hint.
    for (const char* name : {"LinesInfoLabel", "ModifiedInfoLabel", "FileTypeInfoLabel", "DiskInfoLabel", "PathLabel"}) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        // Keyed by object name, the name that StatusField looks up.
        statusFields_[label->objectName()] = label;
        if (QString::fromLatin1(name) == QStringLiteral("PathLabel")) statusBar()->addWidget(label, 1);
        else statusBar()->addWidget(label);
    }
    QLabel* disk = StatusField(QStringLiteral("DiskInfoLabel"));
    // A right click on the disk field shows the two disk actions added below.
    disk->setContextMenuPolicy(Qt::ActionsContextMenu);
    disk->addAction(Action("ShowDiskImageAction"));
    disk->addAction(Action("ShowDiskProperties"));
    SetHelpPage(disk, QStringLiteral("disks.html"));
    fileinfo_ProgressBar = new QProgressBar(this);
    fileinfo_ProgressBar->setObjectName(QStringLiteral("fileinfo_ProgressBar"));
    fileinfo_ProgressBar->setVisible(false);
    statusBar()->addPermanentWidget(fileinfo_ProgressBar);
}

// Several signals can fire in one pass of the event loop, for example a selection change plus a
// modification. The first queues one zero-delay timer, the rest return, and setbuttonstates runs
// once after them.
void Tmainform::RequestStateRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a change made during setbuttonstates queues another
        // refresh.
        refreshPending_ = false;
        setbuttonstates();
    });
}

void Tmainform::setbuttonstates() {
    TBlockSelection selection = CurrentSelection();
    // The context gathers everything the action states depend on. While clipboard_ is null, the
    // clipboard counts as empty.
    TActionContext context{document_.File(), selection, document_.Name(), undo_.CanUndo(),
                           undo_.CanRedo(), clipboard_ && clipboard_->HasBlocks()};
    context.tapePlaying = TapePlaying();
    // Names with no QAction are skipped. Every other action gets both its enabled and its visible
    // state.
    for (const auto& [name, state] : ComputeActionStates(context)) {
        QAction* action = Action(name);
        if (!action) continue;
        action->setEnabled(state.enabled);
        action->setVisible(state.visible);
    }
    // The undo and redo tips follow the controller's current hints, so they are rebuilt on every
    // refresh.
    Action("EditUndoAction")->setToolTip(QString::fromLatin1(TipText(undo_.UndoHint()).c_str()));
    Action("EditUndoAction")->setStatusTip(Action("EditUndoAction")->toolTip());
    Action("EditRedoAction")->setToolTip(QString::fromLatin1(TipText(undo_.RedoHint()).c_str()));
    Action("EditRedoAction")->setStatusTip(Action("EditRedoAction")->toolTip());
    lastUsedMenu_->setEnabled(!settings_.LastUsedFiles.empty());

    const TSpectrumFile& file = document_.File();
    StatusField(QStringLiteral("LinesInfoLabel"))->setText(QString::fromStdString(LinesInfoText(file, selection)));
    StatusField(QStringLiteral("ModifiedInfoLabel"))->setText(QString::fromStdString(ModifiedInfoText(file)));
    StatusField(QStringLiteral("FileTypeInfoLabel"))
        ->setText(QString::fromStdString(FileTypeInfoText(document_.Name().FileType())));
    StatusField(QStringLiteral("DiskInfoLabel"))->setText(QString::fromStdString(DiskInfoText(file)));
    QLabel* path = StatusField(QStringLiteral("PathLabel"));
    QString fullName = QString::fromUtf8(document_.Name().FileName().c_str());
    path->setToolTip(fullName);
    // The path is elided in the middle to the label's width, at least 200 pixels, since the label
    // may be narrow or not laid out yet. The tool tip keeps the full name.
    path->setText(path->fontMetrics().elidedText(fullName, Qt::ElideMiddle, std::max(path->width(), 200)));
    UpdateCaption();
    // The preview follows the focused block of the selection.
    preview_->ShowBlock(&file, selection.focused);
}

void Tmainform::UpdateCaption() {
    QString name = QString::fromUtf8(document_.Name().FileName().c_str());
    // The file name in the caption is elided in the middle to 400 pixels of the window's font,
    // keeping its start and end.
    QString shown = fontMetrics().elidedText(name, Qt::ElideMiddle, 400);
    setWindowTitle(QString::fromUtf8(
        CaptionText(document_.Name(), shown.toStdString(), document_.File().Modified()).c_str()));
}

TBlockSelection Tmainform::CurrentSelection() const {
    TBlockSelection selection;
    // Only wholly selected rows count. The view selects whole rows, so each selected row appears
    // once.
    const QModelIndexList rows = blocksListView_->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) selection.Select(index.row());
    QModelIndex current = blocksListView_->selectionModel()->currentIndex();
    // The focused block is the current index's row, or the first selected row when there is no
    // valid current index.
    selection.focused = current.isValid() ? current.row() : selection.First();
    return selection;
}

void Tmainform::ApplySelection(const TBlockSelection& selection) {
    QItemSelectionModel* model = blocksListView_->selectionModel();
    QItemSelection rows;
    // Each range runs from column 0 to the last column, so rows are selected whole.
    int columns = listModel_->columnCount() - 1;
    // Runs of rows become one range each, so large selections stay cheap.
    const std::vector<int>& selected = selection.Rows();
    // Example: rows 2, 3, 4 and 7 give the ranges 2–4 and 7–7. j walks to the end of each run of
    // consecutive rows.
    for (std::size_t i = 0; i < selected.size();) {
        std::size_t j = i;
        while (j + 1 < selected.size() && selected[j + 1] == selected[j] + 1) ++j;
        // A run is added only when its last row lies within the model's rows.
        if (selected[j] < listModel_->rowCount())
            rows.select(listModel_->index(selected[i], 0), listModel_->index(selected[j], columns));
        i = j + 1;
    }
    // ClearAndSelect drops the previous selection, so the result is just the given rows.
    model->select(rows, QItemSelectionModel::ClearAndSelect);
    int focused = selection.focused >= 0 ? selection.focused : selection.First();
    if (focused >= 0 && focused < listModel_->rowCount()) {
        // NoUpdate moves the current index without touching the selection just made, and the view
        // then scrolls to it.
        model->setCurrentIndex(listModel_->index(focused, 0), QItemSelectionModel::NoUpdate);
        blocksListView_->scrollTo(listModel_->index(focused, 0));
    }
    // The selectionChanged signal only queues a refresh. Calling setbuttonstates here updates the
    // states at once.
    setbuttonstates();
}

void Tmainform::Start(const QStringList& arguments) {
    // Runs once. Later calls are ignored.
    if (started_) return;
    started_ = true;
    std::vector<std::string> args;
    for (const QString& argument : arguments) args.push_back(argument.toStdString());
    TCommandLine line = ParseCommandLine(args);
    // The branch is chosen before ReadSettings, which reads the keys of that branch.
    branch_ = line.inHubdeck ? TSettingsBranch::InHubdeck : TSettingsBranch::Normal;
    ReadSettings();
    if (line.inHubdeck)
        for (QToolBar* bar : findChildren<QToolBar*>()) bar->setFloatable(true);
    // Left journals are offered before any file opens. They may go into this window only when no
    // file was named.
    OfferLeftJournals(line.recoverJournal, line.fileName.empty());
    // Opened without an undo point of its own, so the restart point from the constructor stays the
    // first.
    if (!line.fileName.empty()) OpenFile(QString::fromStdString(line.fileName), false);
    setbuttonstates();
}

void Tmainform::ReadSettings() {
    // The options are applied before the column widths are set, because those widths are scaled by
    // the icon scaling set here.
    LoadSettings(*store_, branch_, settings_);
    ApplyLoadBudget(settings_.Options);
    undo_.SetRange(settings_.Options.UndoRange);
    blockImages_.SetIconScaling(settings_.Options.IconScaling);
    resizer_.SetIconScaling(this, settings_.Options.IconScaling);
    UseIconTheme(QString::fromStdString(settings_.Options.IconTheme));
    SetListRowHeight(blocksListView_);
    recentComposerTypes_ = TRecentComposerTypes();
    const std::vector<int>& recent = settings_.DatablockComposerRecentTypes;
    // The stored types are noted from last to first, so the first stored type is the last one
    // noted.
    for (auto type = recent.rbegin(); type != recent.rend(); ++type)
        recentComposerTypes_.Note(BlockTypeOfNumber(*type), TComposerResult::Add);
    // Widths are kept for the small display size.
    for (std::size_t column = 0; column < settings_.BlockColumnWidths.size(); ++column)
        blocksListView_->setColumnWidth(static_cast<int>(column),
                                        ScaledLength(settings_.BlockColumnWidths[column], ics_small,
                                                     resizer_.IconScaling()));
    // The block number stays readable beside its icon in every font.
    QStyleOptionViewItem number;
    // A view item with an icon and the text 0000 measures the narrowest first column in the
    // current style and font. One pixel more covers the grid line.
    number.initFrom(blocksListView_);
    number.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    int icon = blocksListView_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, blocksListView_);
    number.decorationSize = QSize(icon, icon);
    number.text = QStringLiteral("0000");
    int numberWidth =
        blocksListView_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &number, QSize(), blocksListView_).width() +
        (blocksListView_->showGrid() ? 1 : 0);
    // Only a visible first column narrower than that is widened. A column of width 0 is left
    // alone.
    if (blocksListView_->columnWidth(0) > 0 && blocksListView_->columnWidth(0) < numberWidth)
        blocksListView_->setColumnWidth(0, numberWidth);
    const TWindowPlacement& placement = settings_.MainWindow;
    // With no stored size, the window takes three quarters of the screen. The placement fields
    // stay unset, so the next two lines leave it there.
    if (!placement.Width || !placement.Height) PlaceForFirstStart();
    if (placement.Width && placement.Height) resize(*placement.Width, *placement.Height);
    if (placement.LeftPos && placement.TopPos) move(*placement.LeftPos, *placement.TopPos);
    // 2 is the maximized code that WriteSettings stores. Code 1, minimized, is not restored.
    if (placement.State == 2) setWindowState(Qt::WindowMaximized);
    // The toolbar and dock layout, stored as base64 text of saveState's bytes.
    if (auto bars = store_->Read(SettingsBaseKey(branch_) + "Settings/Bars"))
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*bars)));
    if (auto folder = store_->Read(SettingsBaseKey(branch_) + "Settings/LastFolder"))
        qtPrompt_.SetLastFolder(QString::fromStdString(*folder));
    // Columns are refitted after the widths and the window size are set.
    FitColumns();
    UpdateLastUsedMenu();
}

void Tmainform::WriteSettings() {
    // Widths are converted back from the current icon scaling to the small size they are stored
    // in, the reverse of ReadSettings.
    for (std::size_t column = 0; column < settings_.BlockColumnWidths.size(); ++column)
        settings_.BlockColumnWidths[column] =
            ScaledLength(blocksListView_->columnWidth(static_cast<int>(column)), resizer_.IconScaling(), ics_small);
    TWindowPlacement& placement = settings_.MainWindow;
    // 0 is normal, 1 minimized and 2 maximized, the codes that ReadSettings reads back.
    placement.State = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    placement.LeftPos = x();
    placement.TopPos = y();
    placement.Width = width();
    placement.Height = height();
    settings_.Path = QCoreApplication::applicationFilePath().toStdString();
    SaveSettings(*store_, branch_, settings_);
    // The layout and the last folder go under the same branch key that ReadSettings reads.
    store_->Write(SettingsBaseKey(branch_) + "Settings/Bars", saveState().toBase64().toStdString());
    store_->Write(SettingsBaseKey(branch_) + "Settings/LastFolder", qtPrompt_.LastFolder().toStdString());
}

void Tmainform::PlaceForFirstStart() {
    // The window's own screen if it has one yet, else the primary screen. With no screen at all,
    // the size is left as it is.
    QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display) return;
    QRect available = display->availableGeometry();
    // Example: an available area of 1920 by 1040 gives 1440 by 780, moved so that its centre meets
    // the area's centre.
    QSize size(static_cast<int>(available.width() * kFirstStartShare),
               static_cast<int>(available.height() * kFirstStartShare));
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    // The toolbar rows are fitted to the new width, as measured before the window is shown.
    ArrangeToolBarRows(size.width());
    // The list keeps most of the height; the preview below it a third.
    resizeDocks({preview_}, {size.height() / 3}, Qt::Vertical);
}

void Tmainform::ArrangeToolBarRows(int windowWidth) {
    // The top bars stay in one row when it holds them; otherwise they are
    // split into two rows of about equal width, so that no button hides
    // behind a chevron (bar widths measured before the window is first shown
    // are only close, hence the even split rather than filling a row).
    constexpr int kRowMargin = 24;
    constexpr int kBarSpacing = 6;
    std::vector<std::pair<QToolBar*, int>> bars;
    int total = 0;
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        if (toolBarArea(bar) != Qt::TopToolBarArea || bar->isHidden()) continue;
        // Any earlier break is removed first, so the bars are measured and arranged as one row
        // again.
        removeToolBarBreak(bar);
        bar->ensurePolished();
        // ensurePolished lets the style settle the size hint. Each bar counts with its spacing.
        int width = bar->sizeHint().width() + kBarSpacing;
        bars.emplace_back(bar, width);
        total += width;
    }
    // The bars fit in one row, less the margin, so nothing more is needed.
    if (total <= windowWidth - kRowMargin) return;
    int used = 0;
    for (const auto& [bar, width] : bars) {
        // The break goes before the first bar whose middle passes half the total. Example: widths
        // 300, 400, 200 and 300 (total 1200) in a window 1000 wide. For the second bar, 300+200 >
        // 600 fails; for the third, 700+100 > 600 holds, giving rows of 700 and 500.
        if (used > 0 && used + width / 2 > total / 2) {
            insertToolBarBreak(bar);
            return;
        }
        used += width;
    }
}
