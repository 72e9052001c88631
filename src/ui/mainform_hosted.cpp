// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the selected block in a sibling program hosted in a dialog.

#include "externalapplicationform.h"
#include "mainform.h"
#include "shell/actiontable.h"

#include <QFileInfo>

namespace {

// If FamilyProgram gives null for the index, the message leaves the program's name empty.
std::string ProgramMissingMessage(int programIndex) {
    const TFamilyProgram* program = FamilyProgram(programIndex);
    return std::string("This function needs ") + (program ? program->name : "") +
           " on your system.\r\nYou can download it from the LoomWorks website.";
}

} // namespace

// The program's path comes from the channel's programPath callback; without the callback, or if
// the path is not an existing file, only the message is shown. An action with an undo code of 0 or
// more records its undo point before the hosted dialog runs, even if the block does not change.
void Tmainform::EditBlockInProgram(int programIndex, const char* action) {
    TBlockSelection selection = CurrentSelection();
    if (selection.Empty()) return;
    QString path = channel_->programPath ? channel_->programPath(programIndex) : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        host_->Prompt().ShowMessage(ProgramMissingMessage(programIndex));
        return;
    }
    const TActionDefinition* definition = FindMainAction(action);
    if (definition && definition->undoCode >= 0)
        undo_.RecordUndoPoint(definition->undoCode, selection);
    TExternalApplicationForm form(host_->Prompt(), this);
    // Each change reported by the hosted program marks the document modified and refreshes the
    // buttons.
    form.OnBlockChanged = [this] {
        document_.File().SetModified(true);
        setbuttonstates();
    };
    form.ExecuteForBlock(path, programIndex, selection.First(), document_.File());
    ApplySelection(selection);
    setbuttonstates();
}
