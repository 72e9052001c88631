// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/actionstates.h"
#include "shell/actiontable.h"
#include "shell/statustexts.h"

#include <gtest/gtest.h>

namespace {

// Lists of a few blocks, each row one of these kinds.
enum TRowKind { Header, Data, Turbo, Section, GroupStart, GroupEnd, Item, Meta, Screen, Palette, ShortPalette };

// Appends one block of the given kind. Section passes true as the second argument only when the
// block before it is also a screen section, so the first of a run gets false and every later one
// true.
void Add(TSpectrumFile& file, TRowKind kind) {
    switch (kind) {
    case Header: file.AddDataBlock(btCodeHeader, false, TByteBuffer(17), -1, {"c", 32768, 4}); break;
    case Data: file.AddDataBlock(btStandardData, false, TByteBuffer(4), -1); break;
    case Turbo: file.AddItem(btTurboDataAddition, true, {1, 2, 3, 4, 5, 6, 7}); break;
    case Section: file.AddDataBlock(btScreenSection, file.Count() > 0 && file.GetBlockType(file.Count() - 1) == btScreenSection, TByteBuffer(4), -1); break;
    case GroupStart:
        file.AddItem(btGroupStart, false, {"G"});
        break;
    case GroupEnd:
        file.AddItem(btGroupEnd, false, {});
        break;
    case Item:
        file.AddItem(btTapePause, false, {100});
        break;
    case Meta: file.AddDataBlock(btMetaBlock, false, TByteBuffer(41), -1, {"m"}); break;
    // Screen differs from Data only in its 6912-byte length, so the screen-only actions in the
    // "screen" case are turned on by size alone.
    case Screen: file.AddDataBlock(btStandardData, false, TByteBuffer(6912), -1); break;
    case Palette: file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(64), -1); break;
    // ShortPalette is one byte shorter than Palette with the same type, which is what the "wrong
    // size" case relies on.
    case ShortPalette: file.AddDataBlock(btUlaPlusPalette, false, TByteBuffer(63), -1); break;
    }
}

// what labels failures, rows are built in order by Add, selection holds row indices, and enabled
// lists only the actions checked; every other entry of the computed states is left unexamined.
struct StateCase {
    const char* what;
    std::vector<TRowKind> rows;
    TBlockSelection selection;
    std::vector<std::pair<const char*, bool>> enabled;
};

TEST(ActionStates, RulesOnSmallLists) {
    const StateCase cases[] = {
        {"nothing selected", {Header, Data}, {},
         {{"EditCopyAction", false}, {"EditDeleteAction", false}, {"EditMoveUpAction", false},
          {"FileSaveAsAction", true}, {"EditExplodeAction", false}, {"CompareAction", true}}},
        {"data block", {Header, Data}, {1},
         {{"EditCopyAction", true}, {"EditMoveUpAction", true}, {"EditMoveDownAction", false},
          {"EditAddTurboAction", true}, {"EditExplodeAction", true}, {"EditImplodeAction", false},
          {"EditSkipExpandAction", true}, {"DeleteTurboAction", false}, {"ExportAsBinAction", true},
          {"ExportAsScrAction", false}, {"SeparateBlockAction", false}, {"AppendBlockAction", false}}},
        {"data with turbo", {Header, Data, Turbo}, {1},
         {{"EditAddTurboAction", false}, {"EditMoveDownAction", false}}},
        {"turbo addition", {Header, Data, Turbo}, {2},
         {{"DeleteTurboAction", true}, {"CopyTurboAction", true}, {"CutTurboAction", true},
          {"PasteTurboAction", false}, {"SeparateBlockAction", false}, {"EditSkipExpandAction", false}}},
        {"sections", {Section, Section}, {1},
         {{"EditImplodeAction", true}, {"EditExplodeAction", false}, {"SeparateBlockAction", true}}},
        {"inside a group range", {GroupStart, Item, GroupEnd}, {1},
         {{"EditImplodeAction", true}, {"EditExplodeAction", false}}},
        {"meta block", {Meta}, {0}, {{"EditExplodeAction", true}}},
        {"not contiguous", {Data, Data, Data}, {0, 2},
         {{"EditMoveUpAction", false}, {"EditMoveDownAction", false}, {"HeaderChangerAction", false},
          {"EditModifyAction", false}, {"EditCopyAction", true}}},
        {"contiguous two groups", {Data, Data, Data}, {1, 2},
         {{"EditMoveUpAction", true}, {"EditModifyAction", false}, {"HeaderChangerAction", true}}},
        {"screen", {Screen}, {0},
         {{"ExportAsScrAction", true}, {"SendBlockToKoloristAction", true}, {"SendBlockToGlancerAction", true},
          {"ExportAsPNGAction", true}, {"ExportAsKOLAction", true}, {"ExportAsKOTAction", false},
          {"EditPaletteAction", false}}},
        {"palette block", {Screen, Palette}, {1},
         {{"EditPaletteAction", true}, {"ExportAsPNGAction", false}, {"ExportAsBinAction", true}}},
        {"palette block of the wrong size", {ShortPalette}, {0}, {{"EditPaletteAction", false}}},
        {"palette block not selected", {Palette, Data}, {1}, {{"EditPaletteAction", false}}},
        {"appendable section", {Section, Data}, {1}, {{"AppendBlockAction", true}}},
    };
    // Each case gets a fresh file and name, so no case sees blocks or state left by another.
    for (const StateCase& c : cases) {
        TSpectrumFile file;
        for (TRowKind kind : c.rows) Add(file, kind);
        TSpectrumFileName name;
        TActionContext context{file, c.selection, name};
        auto states = ComputeActionStates(context);
        for (const auto& [action, enabled] : c.enabled)
            EXPECT_EQ(states.at(action).enabled, enabled) << c.what << ": " << action;
    }
}

TEST(ActionStates, FileUndoAndClipboard) {
    TSpectrumFile file;
    TSpectrumFileName name;
    TBlockSelection none;
    // Only file, selection and name are given here; with the three trailing flags passed as true,
    // false, true further down, the expectations see undo on, redo off and paste on.
    auto states = ComputeActionStates({file, none, name});
    EXPECT_FALSE(states.at("FileSaveAction").enabled);
    EXPECT_FALSE(states.at("FileSaveAsAction").enabled);
    EXPECT_FALSE(states.at("RunFileAction").enabled);
    EXPECT_FALSE(states.at("EditUndoAction").enabled);
    EXPECT_FALSE(states.at("EditPasteAction").enabled);
    EXPECT_TRUE(states.at("EditComposeAction").enabled);
    EXPECT_TRUE(states.at("FileNewAction").enabled);
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    // Assigning a name and then clearing the modified flag makes the list look just opened, which
    // is why Save stays off while Run turns on.
    name.Assign("/tmp/x.tap", false, ftNone);
    file.SetModified(false);
    states = ComputeActionStates({file, none, name, true, false, true});
    EXPECT_FALSE(states.at("FileSaveAction").enabled); // right after opening
    EXPECT_TRUE(states.at("RunFileAction").enabled);
    EXPECT_TRUE(states.at("EditUndoAction").enabled);
    EXPECT_FALSE(states.at("EditRedoAction").enabled);
    EXPECT_TRUE(states.at("EditPasteAction").enabled);
    // Save is expected on right after the rename, so SetBlockName must leave the file marked
    // modified.
    file.SetBlockName(0, "  Standard data");
    EXPECT_TRUE(ComputeActionStates({file, none, name}).at("FileSaveAction").enabled);
}

// Play needs a block that gives a signal: a lone text item keeps it off and a data block turns it
// on. Setting tapePlaying swaps the two, Play off and Stop on.
TEST(ActionStates, PlayWantsASignalAndStopAPlayingTape) {
    TSpectrumFile file;
    TBlockSelection none;
    TSpectrumFileName name;
    auto states = ComputeActionStates({file, none, name});
    EXPECT_FALSE(states.at("PlayTapeAction").enabled);
    EXPECT_FALSE(states.at("StopTapeAction").enabled);
    file.AddItem(btText, false, {"no signal"});
    EXPECT_FALSE(ComputeActionStates({file, none, name}).at("PlayTapeAction").enabled);
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    EXPECT_TRUE(ComputeActionStates({file, none, name}).at("PlayTapeAction").enabled);
    TActionContext playing{file, none, name};
    playing.tapePlaying = true;
    states = ComputeActionStates(playing);
    EXPECT_FALSE(states.at("PlayTapeAction").enabled);
    EXPECT_TRUE(states.at("StopTapeAction").enabled);
}

// Each number goes through BlockTypeOfNumber; every row after the first passes true as the second
// argument and every row is selected. The table shows, for example, that dropping the first type
// from a run that is modifiable makes it not, and that one 252 alone is modifiable while two are
// not.
TEST(ActionStates, ModifiableSelections) {
    struct Case {
        std::vector<int> types;
        bool modifiable;
    };
    const Case cases[] = {
        {{59, 60, 61, 61, 60}, true}, {{60, 61}, false},       {{59, 61}, false},
        {{243, 244, 245}, true},      {{244, 245}, false},     {{246, 247, 248}, true},
        {{18, 18}, true},             {{18, 19}, false},       {{252, 252}, false},
        {{252}, true},                {{58}, false},           {{35, 35, 35}, true},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        TBlockSelection selection;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            file.AddItem(BlockTypeOfNumber(c.types[i]), i > 0, {});
            selection.Select(static_cast<int>(i));
        }
        // The failure message names the first type and the count, such as "59 x5".
        EXPECT_EQ(IsModifiableSelection(file, selection), c.modifiable) << c.types.front() << " x" << c.types.size();
    }
}

// Visible and enabled are separate: a program section shows the Quillpad and Opforge edit actions
// but not Kolorist, and a picture block given {"pic", "kol"} shows Kolorist but not Quillpad.
TEST(ActionStates, EditWithSiblingsVisibility) {
    TSpectrumFile file;
    file.AddDataBlock(btProgramSection, false, TByteBuffer(10), -1);
    file.AddDataBlock(btPictureData, false, TByteBuffer(10), -1, {"pic", "kol"});
    TSpectrumFileName name;
    TBlockSelection program{0}, picture{1};
    auto states = ComputeActionStates({file, program, name});
    EXPECT_TRUE(states.at("EditQuillpadAction").visible);
    EXPECT_TRUE(states.at("EditOpforgeAction").visible);
    EXPECT_FALSE(states.at("EditKoloristAction").visible);
    EXPECT_TRUE(states.at("SendBlockToQuillpadAction").enabled);
    states = ComputeActionStates({file, picture, name});
    EXPECT_TRUE(states.at("EditKoloristAction").visible);
    EXPECT_FALSE(states.at("EditQuillpadAction").visible);
}

TEST(StatusTexts, Fields) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(3), -1);
    // With one row selected the total row count is reported; with two selected the selection count
    // is.
    EXPECT_EQ(LinesInfoText(file, TBlockSelection{0}), "2 lines");
    EXPECT_EQ(LinesInfoText(file, TBlockSelection{0, 1}), "2 selected");
    // A file with added blocks reads as modified until SetModified(false) clears it, after which
    // the field is empty.
    EXPECT_EQ(ModifiedInfoText(file), "modified");
    file.SetModified(false);
    EXPECT_EQ(ModifiedInfoText(file), "");
    EXPECT_EQ(FileTypeInfoText(ftTap), "*.tap-file");
    EXPECT_EQ(FileTypeInfoText(ftNone), "");
    EXPECT_EQ(DiskInfoText(file), "");
    TSpectrumFileName name;
    // Without an assigned name the path argument is ignored and the caption is the program name
    // plus four spaces; once a name is assigned the path follows in brackets.
    EXPECT_EQ(CaptionText(name, "x"), "Tapeloom    ");
    name.Assign("/tmp/a.tap", false, ftNone);
    EXPECT_EQ(CaptionText(name, "/tmp/a.tap"), "Tapeloom    [/tmp/a.tap]");
    // A modified file is marked the desktop's way, before its name.
    EXPECT_EQ(CaptionText(name, "/tmp/a.tap", true), "Tapeloom    [*/tmp/a.tap]");
    // With no name the modified star goes before the program name instead of inside the brackets.
    EXPECT_EQ(CaptionText(TSpectrumFileName{}, "", true), "*Tapeloom    ");
    // Only the first letter is raised; text already capitalised and the empty string come back
    // unchanged.
    EXPECT_EQ(TipText("create a new file"), "Create a new file");
    EXPECT_EQ(TipText("Undo: Delete"), "Undo: Delete");
    EXPECT_EQ(TipText(""), "");
}

// FindMainAction returns the table entry or nullptr for an unknown name; the Ctrl+Alt+S check
// dereferences its result unchecked, so that entry must exist.
TEST(ActionTable, Definitions) {
    const TActionDefinition* cut = FindMainAction("EditCutAction");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->caption, std::string("Cu&t to clipboard"));
    EXPECT_EQ(cut->shortcut, std::string("Ctrl+X"));
    EXPECT_EQ(cut->undoCode, 5);
    EXPECT_EQ(FindMainAction("AppendBlockToAnotherTapeloomAction")->shortcut, std::string("Ctrl+Alt+S"));
    EXPECT_EQ(FindMainAction("NoSuchAction"), nullptr);
}

} // namespace
