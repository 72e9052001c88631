// SPDX-License-Identifier: GPL-3.0-or-later
// What the composer window offers per value kind, and the window-free halves
// of its questions, nested composers and the file attributes dialog.

#include "editors/composerrowkinds.h"
#include "model/userprompt.h"

#include <gtest/gtest.h>

namespace {

// Each choice carries a stored key and a shown text, and the tests below compare keys wherever the
// texts could collide or differ from the stored value.
TEST(ComposerRowKinds, ChoicesMapValuesByKeyNotByText) {
    // VIDEOSYNC lists "Normal" twice: the keys keep the two apart.
    std::vector<TValueChoice> sync = ValueKindChoices(vkVideoSync);
    ASSERT_EQ(sync.size(), 4u);
    // Entries 0 and 2 show the same text, so only their keys "0" and "2" tell which value the row
    // stores.
    EXPECT_EQ(sync[0].text, sync[2].text);
    EXPECT_EQ(sync[0].key, "0");
    EXPECT_EQ(sync[2].key, "2");

    std::vector<TValueChoice> headerTypes = ValueKindChoices(vkHeadType);
    // One entry per byte value 0 to 255, so an entry's index equals its key. Only some entries,
    // such as 3 and 4, add a description in brackets after the number.
    ASSERT_EQ(headerTypes.size(), 256u);
    EXPECT_EQ(headerTypes[3].text, "3 (bytes)");
    EXPECT_EQ(headerTypes[4].text, "4 (custom)");
    EXPECT_EQ(headerTypes[255].key, "255");

    // This list starts at key "1" rather than "0", so a list index cannot stand in for the stored
    // value.
    EXPECT_EQ(ValueKindChoices(vkRunAbility).front().key, "1");
    EXPECT_EQ(ValueKindChoices(vkMsxType).back().text, "tokenized BASIC");
    EXPECT_EQ(ValueKindChoices(vkMsxType).back().key, "3");
    std::vector<TValueChoice> letters = ValueKindChoices(vkTrdHeadType);
    ASSERT_EQ(letters.size(), 4u);
    // Keys of this kind are letters, not numbers; the text quotes the letter and names the block
    // kind.
    EXPECT_EQ(letters[2].key, "C");
    EXPECT_EQ(letters[2].text, "\"C\" (CODE)");
    // The extent list starts with the key "-1" ahead of the non-negative values.
    EXPECT_EQ(ValueKindChoices(vkTrdExtent).front().key, "-1");
    EXPECT_EQ(ValueKindChoices(vkMgtFileType).size(), 32u);
    EXPECT_EQ(ValueKindChoices(vkColour)[7].text, "white");

    // Kinds without a drop-down: numbers, names, the bit.
    for (TValueKind kind : {vkAdr, vkName, vkBit, vkText, vkBlock})
        EXPECT_FALSE(ValueKindHasChoices(kind)) << ValueKindName(kind);
}

// The identifier list depends on the type: type 0 yields more identifiers than type 5, so the last
// key of the type 0 list is one that type 5 lacks.
TEST(ComposerRowKinds, HardwareIdFollowsTheHardwareType) {
    TComposerModel model;
    ASSERT_TRUE(model.SelectType(btHardwareInfo));
    const int typeRow = model.FindRow("hardware type #1");
    ASSERT_GE(typeRow, 0);
    const std::vector<TValueChoice> computers = ValueKindChoices(vkHardwareId, 0);
    const std::vector<TValueChoice> mice = ValueKindChoices(vkHardwareId, 5);
    ASSERT_GT(computers.size(), mice.size());
    // An identifier only computers know is reset when the type becomes a mouse.
    const std::string computerOnly = computers.back().key;
    // The identifier row sits directly below the type row, at typeRow + 1.
    ASSERT_TRUE(model.SetValue(typeRow + 1, computerOnly));
    // FollowHardwareType returns false when the identifier is still in the list for the current
    // type and leaves it unchanged.
    EXPECT_FALSE(FollowHardwareType(model, typeRow)); // still valid for computers
    ASSERT_TRUE(model.SetValue(typeRow, "5"));
    // After the type becomes 5, the stored identifier is no longer listed, so it is reset to "0"
    // and the call returns true.
    EXPECT_TRUE(FollowHardwareType(model, typeRow));
    EXPECT_EQ(model.Value(typeRow + 1), "0");
}

TEST(ComposerRowKinds, ActionsAndSeveralLineRows) {
    // Each kind that opens a dialog or a nested composer maps to its own action; plain numbers
    // such as vkAdr map to none.
    EXPECT_EQ(ValueKindAction(vkBlock), TValueAction::chooseBlock);
    EXPECT_EQ(ValueKindAction(vkDskAttr), TValueAction::fileAttributes);
    EXPECT_EQ(ValueKindAction(vkMgtAttr), TValueAction::fileAttributes);
    EXPECT_EQ(ValueKindAction(vkRead), TValueAction::chooseFile);
    EXPECT_EQ(ValueKindAction(vkPulseSequence255), TValueAction::pulseSequence);
    EXPECT_EQ(ValueKindAction(vkUlaBytes), TValueAction::ulaBytes);
    EXPECT_EQ(ValueKindAction(vkPokes), TValueAction::pokes);
    EXPECT_EQ(ValueKindAction(vkDataSymbol), TValueAction::dataSymbols);
    EXPECT_EQ(ValueKindAction(vkAdr), TValueAction::none);
    EXPECT_TRUE(ValueKindIsMultiLine(vkTextBlock));
    EXPECT_FALSE(ValueKindIsMultiLine(vkText));
}

TEST(ComposerRowKinds, InputMasks) {
    struct TCase {
        TValueKind kind;
        int maxLength;
        const char* mask;
    };
    // The mask length is the field width: ten characters for a name, five digits for an address.
    // vkText takes its length from maxLength, and 0 yields no mask at all.
    const TCase cases[] = {
        {vkName, 0, "CCCCCCCCCC"},   {vkIdentName16, 0, "CCCCCCCCCCCCCCCC"},
        {vkDskName, 0, ">CCCCCCCC.CCC"}, {vkTrdName, 0, "CCCCCCCC"},
        {vkMsxName, 0, "CCCCCC"},    {vkAdr, 0, "99999"},
        {vkPause, 0, "99999"},       {vkQuad, 0, "9999999999"},
        {vkDataTriple, 0, "99999999"}, {vkNumberArrayVar, 0, ">L<()"},
        {vkCharArrayVar, 0, ">L<$()"}, {vkLine, 0, "9999"},
        {vkBlock, 0, "9999"},        {vkHeadType, 0, "999"},
        {vkHexByte, 0, "CC"},        {vkDskAttr, 0, "CCC"},
        {vkIntDiv3500, 0, "999999"}, {vkText, 5, "CCCCC"},
        {vkText, 0, ""},             {vkBit, 0, "9"},
        {vkHardwareId, 0, "99"},     {vkTextBlock, 0, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ValueKindInputMask(c.kind, c.maxLength), c.mask) << ValueKindName(c.kind);
    // A data length read from a named file cannot be typed over.
    EXPECT_EQ(ValueKindInputMask(vkDataQuad, 0, "120", true), "\\1\\2\\0");
    EXPECT_EQ(ValueKindInputMask(vkDataQuad, 0, "120", false), "9999999999");
}

TEST(ComposerRowKinds, LargeDataIsAskedFor) {
    // 99999999 / 1048576 is about 95.4, yet the question shows "96 MB", so the megabyte figure is
    // rounded up rather than to the nearest whole number.
    EXPECT_NE(LargeDataQuestion(99999999).find("99999999 bytes"), std::string::npos);
    EXPECT_NE(LargeDataQuestion(99999999).find("96 MB"), std::string::npos);
}

TEST(ComposerRowKinds, NestedComposerLinesRoundTrip) {
    TComposerModel pokes;
    ASSERT_TRUE(pokes.SelectType(btTrainerPoke));
    // Poke lines are separated by '\r'. Loading two lines sets row 0 to the count "2", and
    // PokeLines rebuilds the exact same text.
    ASSERT_TRUE(LoadPokeLines(pokes, "POKE 32768,12; RAM:3; Old:201\rPOKE 40000,0; RAM:0; Old:1"));
    EXPECT_EQ(pokes.Value(0), "2");
    EXPECT_EQ(PokeLines(pokes), "POKE 32768,12; RAM:3; Old:201\rPOKE 40000,0; RAM:0; Old:1");
    // Text with no poke line fails to load.
    EXPECT_FALSE(LoadPokeLines(pokes, "no pokes here"));

    TComposerModel symbols;
    ASSERT_TRUE(symbols.SelectType(btDataSymbol));
    const std::string lines =
        "#0: Pol.:Same as current; Pulses:855, 855\r#1: Pol.:Force low; Pulses:1710";
    // Two symbol lines give five rows. Rows 1 and 3 hold polarity drop-down keys ("1" and "2"),
    // not the polarity texts, and SymbolLines turns the keys back into the original text.
    ASSERT_TRUE(LoadSymbolLines(symbols, lines));
    EXPECT_EQ(symbols.RowCount(), 5);
    EXPECT_EQ(symbols.Value(1), "1"); // the polarity row holds its drop-down value
    EXPECT_EQ(symbols.Value(3), "2");
    EXPECT_EQ(SymbolLines(symbols), lines);
    // A "#n:" prefix without polarity and pulses is not accepted as a symbol line.
    EXPECT_FALSE(LoadSymbolLines(symbols, "#0: no symbol"));
}

} // namespace
