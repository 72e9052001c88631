// The main window's tools: Compare and Import (another file is loaded into a
// block file of its own and shown in a dialog), Run file, the address/skip/
// expand editor and the header changer.

#include "comparefileform.h"
#include "headerchangerform.h"
#include "importfileform.h"
#include "mainform.h"
#include "progressbarform.h"
#include "shell/actiontable.h"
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

} // namespace

void Tmainform::RunFile() {
    RunCurrentFile(document_, applications_, *runServices_, host_->Prompt());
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
    if (!document_.ConfirmSaveChanges(1)) return;
    int family = HeaderFamilyOfFileType(document_.Name().FileType());
    THeaderChangerForm form(this);
    // Cancel ends here, before there is anything to undo.
    if (!form.SelectHeaderFamily(family)) return;
    RunEdit("HeaderChangerAction", [this, family](TBlockSelection& selection) {
        TProgressbarMonitor monitor(ProgressbarForm());
        ChangeHeaders(document_.File(), selection, family, host_->Prompt(), &monitor);
    });
}

TProgressbarForm& Tmainform::ProgressbarForm() {
    if (!progressbarForm_) {
        progressbarForm_ = new TProgressbarForm(this);
        // Queued: the operation that finished unwinds first.
        connect(progressbarForm_, &TProgressbarForm::finished, this,
                &Tmainform::HandleDeferredMessages, Qt::QueuedConnection);
    }
    return *progressbarForm_;
}
