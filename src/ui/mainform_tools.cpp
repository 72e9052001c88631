// The main window's Compare and Import actions: another file is loaded into
// a block file of its own and shown in the compare or import dialog.

#include "comparefileform.h"
#include "importfileform.h"
#include "mainform.h"
#include "shell/actiontable.h"
#include "shell/otherfile.h"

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
