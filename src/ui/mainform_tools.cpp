// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tools: Compare and Import (another file is loaded into a
// block file of its own and shown in a dialog), Merge recordings, Run file, the address/skip/
// expand editor and the header changer.

#include "comparefileform.h"
#include "headerchangerform.h"
#include "importfileform.h"
#include "mainform.h"
#include "mergetakesform.h"
#include "progressbarform.h"
#include "shell/actiontable.h"
#include "shell/fileinformation.h"
#include "shell/otherfile.h"
#include "skipexpandform.h"

#include <QProgressBar>

namespace {

// The progress bar shows while the other file loads.
class TLoadingBar {
  public:
    explicit TLoadingBar(QProgressBar* bar) : bar_(bar) {
        bar_->setRange(0, 0);
        bar_->setVisible(true);
    }
    ~TLoadingBar() { bar_->setVisible(false); }

  private:
    QProgressBar* bar_;
};

QString FromFileName(const std::string& name) {
    return QString::fromUtf8(name.c_str());
}

// A selection made before the list's information rows at the top went from
// before to after rows: the blocks below them stay selected in their new rows.
TBlockSelection WithInformationRowsMoved(const TBlockSelection& selection, int before, int after) {
    if (before == after) return selection;
    auto moved = [before, after](int row) {
        if (row >= before) return row + after - before;
        return row < after ? row : -1;
    };
    TBlockSelection result;
    for (int row : selection.Rows())
        result.Select(moved(row));
    result.focused = selection.focused < 0 ? -1 : moved(selection.focused);
    return result;
}

} // namespace

void Tmainform::RunFile() {
    RunCurrentFile(document_, applications_, *runServices_, host_->Prompt(),
                   [this] { EditOptions(true); });
    setbuttonstates();
}

void Tmainform::CompareWithFile() {
    TSpectrumFile other;
    TOtherFile loaded;
    {
        TLoadingBar loading(fileinfo_ProgressBar);
        loaded = LoadOtherFile(*host_, settings_.Options, TOtherFilePurpose::Compare, other);
    }
    if (!loaded.loaded) return;
    Tcomparefileform form(this);
    form.ShowComparison(blocksListView_, document_.File(), FromFileName(loaded.title),
                        FromFileName(CurrentFileTitle(document_.Name())), other, &blockImages_);
}

void Tmainform::ImportFile() {
    TSpectrumFile imported;
    TOtherFile loaded;
    {
        TLoadingBar loading(fileinfo_ProgressBar);
        loaded = LoadOtherFile(*host_, settings_.Options, TOtherFilePurpose::Import, imported);
    }
    if (!loaded.loaded) return;
    Timportfileform form(this);
    if (!form.SelectImportBlocks(blocksListView_, imported, FromFileName(loaded.title),
                                 &blockImages_))
        return;
    // The undo point is taken once there is something to undo.
    RunEdit("ImportFileAction", [this, &imported](TBlockSelection& selection) {
        InsertImportedBlocks(document_.File(), selection, imported);
    });
}

void Tmainform::MergeRecordings() {
    TMergeTakesForm form(settings_.Options, this);
    if (form.exec() != QDialog::Accepted || !form.Merged()) return;
    // The merged tape is a new document that is not saved yet, as File > New
    // would start one: the current list goes only after its changes are saved or dropped.
    if (!document_.ConfirmSaveChanges(1)) return;
    StopTape();
    document_.File().ReplaceContent(*form.Merged());
    document_.Name().Assign("", false, ftNone);
    document_.File().SetModified(true);
    if (document_.onBaseUndoPoint) document_.onBaseUndoPoint();
    ApplySelection(TBlockSelection{0});
    setbuttonstates();
}

void Tmainform::EditSkipExpand() {
    TSpectrumFile& file = document_.File();
    const int index = CurrentSelection().First();
    if (index < 0 || index >= file.Count()) return;
    int start = file.GetBlockAddress(index);
    int skip = file.GetBlockSkip(index);
    int expand = file.GetBlockExpand(index);
    Tskipexpandform form(this);
    if (!form.EditSkipExpand(file.GetBlockLength(index), start, expand, skip)) return;
    RunEdit("EditSkipExpandAction", [&file, index, start, skip, expand](TBlockSelection&) {
        TUpdateGuard update(file);
        file.SetBlockAddress(index, start);
        file.SetBlockSkip(index, skip);
        file.SetBlockExpand(index, expand);
    });
}

void Tmainform::RunHeaderChanger() {
    // The blocks selected when the changer starts are the ones converted,
    // also after the save it may ask for first.
    TSpectrumFile& file = document_.File();
    TBlockSelection selection = CurrentSelection();
    const int informationRows = FileInformationRows(file);
    if (!document_.ConfirmSaveChanges(1)) return;
    selection = WithInformationRowsMoved(selection, informationRows, FileInformationRows(file));
    ApplySelection(selection);
    int family = HeaderFamilyOfFileType(document_.Name().FileType());
    THeaderChangerForm form(this);
    // Cancel ends here, before there is anything to undo.
    if (!form.SelectHeaderFamily(family)) return;
    const TActionDefinition* action = FindMainAction("HeaderChangerAction");
    TProgressbarMonitor monitor(ProgressbarForm());
    // The undo point is taken once a header is about to change: a run that
    // changes nothing leaves nothing to undo.
    ChangeHeaders(file, selection, family, host_->Prompt(), &monitor, [this, action, &selection] {
        undo_.RecordUndoPoint(action->undoCode, selection);
    });
    ApplySelection(selection);
}

TProgressbarForm& Tmainform::ProgressbarForm() {
    if (!progressbarForm_) {
        progressbarForm_ = new TProgressbarForm(this);
        // Queued: the operation that finished unwinds first.
        connect(progressbarForm_, &TProgressbarForm::finished, this,
                &Tmainform::HandleDeferredMessages, Qt::QueuedConnection);
        connect(progressbarForm_, &TProgressbarForm::started, this, &Tmainform::WriteRecoveryNow);
    }
    return *progressbarForm_;
}
