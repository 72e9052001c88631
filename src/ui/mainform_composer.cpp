// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's Compose, Add turbo and Modify actions: the datablock
// composer builds the blocks in its own block file, and the main window
// places them in its file as one undoable change.

#include "composer/datablockcomposerform.h"
#include "mainform.h"

// Called after every composer run, cancelled or not, so the next composer opens with the number
// format and recent types the user last had. The recent list is cleared and refilled, so the
// settings hold the same types in the same order as recentComposerTypes_.
void Tmainform::KeepComposerSettings(const Tdatablockcomposerform& form) {
    settings_.DatablockComposerNumberFormat = form.NumberFormat();
    settings_.DatablockComposerRecentTypes.clear();
    for (TBlockTypeId type : recentComposerTypes_.Types())
        settings_.DatablockComposerRecentTypes.push_back(static_cast<int>(type));
}

// Only this action can pass diskFormat as true, so only a new composition can lead to the question
// about replacing an existing disk format block.
void Tmainform::ComposeDatablock() {
    Tdatablockcomposerform form(this);
    form.SetPrompt(&host_->Prompt());
    form.SetRecentTypes(&recentComposerTypes_);
    form.SetBlockImages(&blockImages_);
    form.SetNumberFormat(settings_.DatablockComposerNumberFormat);
    const TComposerResult result =
        form.ComposeBlock(document_.File(), blocksListView_, {}, std::nullopt,
                          QStringLiteral("Add/insert a new datablock..."));
    KeepComposerSettings(form);
    // A model without a type never counts as a disk format composition.
    const bool diskFormat =
        form.Model().Type() && ComposesDiskFormat(form.Model().Type()->blockType);
    PlaceComposition("EditComposeAction", form.Model(), form.Composed(), result, diskFormat);
}

void Tmainform::AddTurboData() {
    // Without a selected block there is nothing to append turbo data to, so the action ends
    // silently.
    if (CurrentSelection().Empty()) return;
    Tdatablockcomposerform form(this);
    form.SetPrompt(&host_->Prompt());
    form.SetRecentTypes(&recentComposerTypes_);
    form.SetBlockImages(&blockImages_);
    form.SetNumberFormat(settings_.DatablockComposerNumberFormat);
    const TComposerResult result = form.AppendTurboBlock(document_.File(), blocksListView_);
    KeepComposerSettings(form);
    PlaceComposition("EditAddTurboAction", form.Model(), form.Composed(), result, false);
}

void Tmainform::ModifyDatablock() {
    const TBlockSelection selection = CurrentSelection();
    if (selection.Empty()) return;
    Tdatablockcomposerform form(this);
    form.SetPrompt(&host_->Prompt());
    form.SetRecentTypes(&recentComposerTypes_);
    form.SetBlockImages(&blockImages_);
    form.SetNumberFormat(settings_.DatablockComposerNumberFormat);
    // Only the first selected block is edited, however many rows are selected.
    const TComposerResult result = form.EditBlock(document_.File(), blocksListView_, selection.First());
    KeepComposerSettings(form);
    PlaceComposition("EditModifyAction", form.Model(), form.Composed(), result, false);
}

// Nothing changes on Cancel or when the composer built no blocks. If the composition is a disk
// format and the file already has a disk format block (searched from block 0), any answer but Yes
// ends the call. After a Yes, the fixed Yes prompt keeps PrepareDiskFormatPlacement from asking a
// second time inside the edit.
void Tmainform::PlaceComposition(const char* action, const TComposerModel& model,
                                 TSpectrumFile& composed, TComposerResult result,
                                 bool diskFormat) {
    if (result == TComposerResult::Cancel || composed.Count() == 0) return;
    TSpectrumFile& file = document_.File();
    // Asked before the undo point, so that a No leaves no empty undo step.
    const bool replaceFormat = diskFormat && file.FindBlockOfType(0, btDiskFormatType) >= 0;
    if (replaceFormat &&
        host_->Prompt().Ask(file.DiskImage() ? kReplaceDiskImageQuestion
                                             : kReplaceDiskFormatQuestion,
                            TPromptButtons::YesNoCancel) != TPromptAnswer::Yes)
        return;
    RunEdit(action, [&](TBlockSelection& selection) {
        if (replaceFormat) {
            TFixedPrompt agreed(TPromptAnswer::Yes);
            PrepareDiskFormatPlacement(file, agreed);
        }
        // Counted before PlaceResult, which takes composed by non-const reference.
        const int placedCount = composed.Count();
        const int first = model.PlaceResult(file, composed, result, selection.First());
        selection.Clear();
        // Selects the placed rows from first on, clipped to the file's end, and selects nothing
        // when first is negative. Example: first 3, two placed blocks, file count 4: only row 3 is
        // selected.
        for (int row = first; first >= 0 && row < first + placedCount && row < file.Count(); ++row)
            selection.Select(row);
    });
}
