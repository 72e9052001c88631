// SPDX-License-Identifier: GPL-3.0-or-later
#include "actionstates.h"

#include "actiontable.h"
#include "exportrules.h"
#include "formats/audio/tapeplayback.h"
#include "formats/picture/ulapalette.h"
#include "model/groupops.h"
#include "model/selectionops.h"
#include "model/textnumbers.h"
#include "model/spectrummemory.h"

namespace {

bool HasData(const TSpectrumFile& file, int row) { return file.HasBlockData(row); }

// Reached only with two or more types, and it reads types[1] for the trainer family. A trainer run
// must open with a poke trainer list, then a trainer, then any mix of trainers and trainer pokes.
// For example, {PokeTrainerList, Trainer, TrainerPoke} passes but {Trainer, Trainer} does not. A
// generalized run must open with a pilot/sync or a data type and stay inside that range. Any other
// run must hold one type only, and pulse text sequences are never modified together.
bool MultiBlockTypesAllowed(const std::vector<int>& types) {
    int first = types.front();
    if (first == btPokeTrainerList || first == btTrainer || first == btTrainerPoke) {
        if (first != btPokeTrainerList || types[1] != btTrainer) return false;
        for (std::size_t i = 2; i < types.size(); ++i)
            if (types[i] != btTrainer && types[i] != btTrainerPoke) return false;
        return true;
    }
    if (first >= btGeneralizedPilotSync && first <= btGeneralizedDataStream) {
        if (first != btGeneralizedPilotSync && first != btGeneralizedData) return false;
        for (int type : types)
            if (type < btGeneralizedPilotSync || type > btGeneralizedDataStream) return false;
        return true;
    }
    for (int type : types)
        if (type != first) return false;
    return first != btPulseTextSequence;
}

} // namespace

// A meta block can always be exploded. Any other block with data can be exploded only when it is
// not part of a fragment run.
bool CanExplode(const TSpectrumFile& file, int row) {
    if (!HasData(file, row)) return false;
    return file.GetBlockType(row) == btMetaBlock || !GetFragmentRun(file, row).isRun;
}

// Unlike the other tests, this one does no HasData check, so it checks the row's bounds itself. It
// is true inside a fragment run or a group.
bool CanImplode(const TSpectrumFile& file, int row) {
    if (row < 0 || row >= file.Count()) return false;
    return GetFragmentRun(file, row).isRun || FindGroupRange(file, row).ok;
}

// Only tape block types with data qualify. The block is refused when the row after it is already a
// grouped addition.
bool CanAddTurboData(const TSpectrumFile& file, int row) {
    return HasData(file, row) && TapeBlockTypes().Contains(file.GetBlockType(row)) &&
           !IsGroupedAddition(file, row + 1);
}

// Every row must have the block number of the first row and a modifiable type. One row is enough
// on its own, and several rows must form an allowed multi-block run.
bool IsModifiableSelection(const TSpectrumFile& file, const TBlockSelection& selection) {
    if (!selection.IsContiguous() || selection.Last() >= file.Count()) return false;
    int number = file.GetBlockNumber(selection.First());
    std::vector<int> types;
    for (int row : selection.Rows()) {
        if (file.GetBlockNumber(row) != number) return false;
        TBlockTypeId type = file.GetBlockType(row);
        if (!ModifiableTypes().Contains(type)) return false;
        types.push_back(type);
    }
    return types.size() == 1 || MultiBlockTypesAllowed(types);
}

// Each main action starts from the TActionState defaults, enabled and visible, so an action that
// is not set below stays enabled.
std::map<std::string, TActionState> ComputeActionStates(const TActionContext& context) {
    std::map<std::string, TActionState> states;
    for (const TActionDefinition& action : MainActions()) states[action.name] = {};
    auto enable = [&](const char* name, bool enabled) { states[name].enabled = enabled; };
    auto show = [&](const char* name, bool visible) { states[name].visible = visible; };

    const TSpectrumFile& file = context.file;
    const TBlockSelection& selection = context.selection;
    // row is -1 when the selection starts past the end of the file. The length and type getters
    // below are still called with that -1.
    int row = selection.First() < file.Count() ? selection.First() : -1;
    bool selected = row >= 0;
    bool hasBlocks = file.Count() > 0;
    int length = file.GetBlockLength(row);
    TBlockTypeId type = file.GetBlockType(row);

    // The move tests use a normalized copy of the selection, so the selection itself stays as
    // chosen for the modify and turbo tests.
    TBlockSelection extended = selection;
    bool contiguous = NormalizeSelection(file, extended, true, true);
    bool modifiable = selected && IsModifiableSelection(file, selection);
    bool screenSized = length == kScreenSize || length == kTimexHiColourScreenSize;
    bool painter = modifiable && screenSized;

    enable("FileSaveAction", file.Modified());
    enable("FileSaveAsAction", hasBlocks);
    enable("FileExportAsAction", hasBlocks);
    enable("RunFileAction", file.Modified() || context.name.HasName());
    // Play needs a playable signal and no tape already playing. Stop is enabled only while a tape
    // is playing.
    enable("PlayTapeAction", !context.tapePlaying && HasPlayableSignal(file));
    enable("StopTapeAction", context.tapePlaying);
    enable("EditUndoAction", context.canUndo);
    enable("EditRedoAction", context.canRedo);
    enable("EditCopyAction", selected);
    enable("EditCutAction", selected);
    enable("EditPasteAction", context.clipboardHasBlocks);
    enable("EditDeleteAction", selected);
    enable("EditMoveUpAction", contiguous && extended.First() > 0);
    enable("EditMoveDownAction", contiguous && extended.Last() < file.Count() - 1);
    enable("EditAddTurboAction", CanAddTurboData(file, row));
    enable("EditModifyAction", modifiable);
    enable("EditExplodeAction", selected && CanExplode(file, row));
    enable("EditImplodeAction", CanImplode(file, row));
    enable("SeparateBlockAction", CanSeparate(file, row));
    enable("AppendBlockAction", CanAppendToPrevious(file, row));
    enable("EditSkipExpandAction", HasData(file, row));
    bool turbo = selected && CanEditTurboData(file, selection);
    enable("DeleteTurboAction", turbo);
    enable("CopyTurboAction", turbo);
    enable("CutTurboAction", turbo);
    // Pasting turbo data is never enabled here, whatever the selection.
    enable("PasteTurboAction", false);
    // These three editors are hidden rather than greyed when they do not apply.
    show("EditQuillpadAction", modifiable && (type == btProgramSection || type == btVariablesSection));
    show("EditKoloristAction", modifiable && (BlockPictureWord(file, row) == "KOL" || type == btBifrostCtile ||
                                              type == btNirvanaBtile || type == btNirvanaWtile || screenSized));
    show("EditOpforgeAction", modifiable && type >= btFirstSection && type <= btFragmentData);
    // Each export kind gets its own state, from whether the row can be exported as that kind's
    // file type.
    for (const TExportKind& kind : ExportKinds()) enable(kind.action, CanExportBlockAs(file, row, kind.fileType));
    enable("SendBlockToKoloristAction", painter);
    // BASIC sections can be sent to Quillpad even when they are not modifiable. Painter-ready
    // screens are sent too, meaning modifiable blocks of screen or Timex hi-colour screen size.
    enable("SendBlockToQuillpadAction", (selected && (type == btProgramSection || type == btVariablesSection)) || painter);
    enable("SendBlockToGlancerAction", modifiable);
    enable("InsertBlockInAnotherTapeloomAction", selected);
    enable("AppendBlockToAnotherTapeloomAction", selected);
    enable("CompareAction", hasBlocks);
    enable("ImportFileAction", true);
    enable("MergeRecordingsAction", true);
    enable("HeaderChangerAction", selection.IsContiguous());
    // The palette editor needs a ULAplus palette block of exactly the expected size.
    enable("EditPaletteAction", type == btUlaPlusPalette && length == kUlaPlusPaletteBlockSize);
    return states;
}
