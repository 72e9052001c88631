// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/snapshot/machinemodels.h"

#include "formats/snapshot/snapshotitems.h"
#include "model/spectrumfile.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// R stands for kRomSlot in the expected slots, marking a slot that shows ROM rather than a RAM
// page.
constexpr int R = kRomSlot;

// One paging case: the memory class and the two port values go in, and slots holds the four slots
// ResolvePaging must give.
struct TPagingCase {
    int memoryClass;
    int port7FFD;
    int port1FFD;
    TPagingSlots slots;
};

// Names each case by its inputs in gtest output, so a failing case can be told apart from the
// others.
void PrintTo(const TPagingCase& c, std::ostream* os) {
    *os << "class " << c.memoryClass << ", 7FFDh=" << c.port7FFD << ", 1FFDh=" << c.port1FFD;
}

class ResolvePagingTest : public testing::TestWithParam<TPagingCase> {};

TEST_P(ResolvePagingTest, MapsSlots) {
    const TPagingCase& c = GetParam();
    auto slots = ResolvePaging(c.memoryClass, c.port7FFD, c.port1FFD);
    ASSERT_TRUE(slots.has_value());
    EXPECT_EQ(*slots, c.slots);
}

// Worked banks: 128K with 7FFDh=FFh keeps bits 0-2 and maps page 7; Scorpion with bit 4 of 1FFDh
// adds 8, so page 5 becomes 13; mcExtendedBanks with C2h gives 2 + 8 * 3 = 26 and ignores bit 5,
// so 22h gives 2; mcExtendedBanksBit5 adds 32 for bit 5, so E2h gives 2 + 24 + 32 = 58 and 61h
// gives 1 + 8 + 32 = 41. On the +2A, bit 0 of 1FFDh turns on the all-RAM layouts, which bits 1-2
// choose; 04h alone keeps normal paging.
INSTANTIATE_TEST_SUITE_P(AllClasses, ResolvePagingTest,
                         testing::Values(
                             // 48K and Timex always show pages 5, 2, 0.
                             TPagingCase{mc48k, 0x07, 0x00, {R, 5, 2, 0}},
                             TPagingCase{mcTimex, 0x03, 0x07, {R, 5, 2, 0}},
                             // 128K and Pentagon: bits 0-2 of 7FFDh; the other bits do not page.
                             TPagingCase{mc128k, 0x03, 0x00, {R, 5, 2, 3}},
                             TPagingCase{mc128k, 0xFF, 0x01, {R, 5, 2, 7}},
                             TPagingCase{mcPentagon, 0x16, 0x00, {R, 5, 2, 6}},
                             // +2A/+3 in normal mode, and the four all-RAM modes.
                             TPagingCase{mcPlus2A, 0x03, 0x00, {R, 5, 2, 3}},
                             TPagingCase{mcPlus2A, 0x03, 0x04, {R, 5, 2, 3}},
                             TPagingCase{mcPlus2A, 0x03, 0x01, {0, 1, 2, 3}},
                             TPagingCase{mcPlus2A, 0x00, 0x03, {4, 5, 6, 7}},
                             TPagingCase{mcPlus2A, 0x07, 0x05, {4, 5, 6, 3}},
                             TPagingCase{mcPlus2A, 0x07, 0x07, {4, 7, 6, 3}},
                             // Scorpion: bit 4 of 1FFDh selects the upper eight banks.
                             TPagingCase{mcScorpion, 0x05, 0x00, {R, 5, 2, 5}},
                             TPagingCase{mcScorpion, 0x05, 0x10, {R, 5, 2, 13}},
                             // Extended 128K machines: bits 6-7 of 7FFDh, and bit 5 in class 7.
                             TPagingCase{mcExtendedBanks, 0xC2, 0x00, {R, 5, 2, 26}},
                             TPagingCase{mcExtendedBanks, 0x22, 0x00, {R, 5, 2, 2}},
                             TPagingCase{mcExtendedBanksBit5, 0xE2, 0x00, {R, 5, 2, 58}},
                             TPagingCase{mcExtendedBanksBit5, 0x61, 0x00, {R, 5, 2, 41}},
                             // The class counts modulo 128.
                             TPagingCase{128 + mc128k, 0x04, 0x00, {R, 5, 2, 4}}));

TEST(ResolvePaging, ClassesWithoutPaging) {
    // Classes 8, 9, 64 and 127 have no paging, and 255 is 127 once taken modulo 128.
    for (int memoryClass : {8, 9, 64, 127, 255})
        EXPECT_FALSE(ResolvePaging(memoryClass, 0, 0).has_value()) << memoryClass;
}

TEST(MachineModels, TableAndClasses) {
    // Model numbers outside the table, 0, 26 and -1 here, all give the text Invalid;
    // MachineModelOfText maps a text back to its number and gives no value for an unknown one.
    EXPECT_EQ(MachineModel(0).text, "Invalid");
    EXPECT_EQ(MachineModel(2).text, "Spectrum 48k");
    EXPECT_EQ(MachineModel(3).text, "Spectrum 128k");
    EXPECT_EQ(MachineModel(6).memoryClass, mcPlus2A);
    EXPECT_EQ(MachineModel(7).memoryClass, mcPentagon);
    EXPECT_EQ(MachineModel(8).memoryClass, mcScorpion);
    EXPECT_EQ(MachineModel(19).text, "Spectrum 2A + M.G.T.");
    EXPECT_EQ(MachineModel(25).text, "Timex TS2068");
    EXPECT_EQ(MachineModel(25).memoryClass, mcTimex);
    EXPECT_EQ(MachineModel(26).text, "Invalid");
    EXPECT_EQ(MachineModel(-1).text, "Invalid");
    EXPECT_EQ(MachineModelOfText("Scorpion 256k"), 8);
    EXPECT_FALSE(MachineModelOfText("Spectrum 64k").has_value());
}

TEST(MachineOfList, HardwareTypeOrPortDecides) {
    // With no hardware item the port alone picks 48K or 128K; with one, the text decides and the
    // port is ignored, as the 48K text with a port shows. A text naming any other machine, or
    // none, fails.
    struct TCase {
        const char* hardware; // nullptr: no item
        bool hasPort;
        TListMachine expected;
    };
    const TCase cases[] = {
        {nullptr, false, TListMachine::spectrum48k},
        {nullptr, true, TListMachine::spectrum128k},
        {"Spectrum 48k", true, TListMachine::spectrum48k},
        {"Spectrum 48k + IF1", false, TListMachine::spectrum48k},
        {"Spectrum 128k + M.G.T.", false, TListMachine::spectrum128k},
        {"Spectrum +3", true, TListMachine::spectrumPlus2A},
        {"Spectrum 2A + M.G.T.", true, TListMachine::spectrumPlus2A},
        {"Scorpion 256k", true, TListMachine::failure},
        {"16k", false, TListMachine::failure},
    };
    for (const TCase& c : cases) {
        TSpectrumFile file;
        // Each list holds a border item, so the hardware item, when added, is never the only one.
        file.AddItem(btBorderColour, false, {1});
        if (c.hardware) file.AddItem(btHardwareType, false, {c.hardware});
        EXPECT_EQ(MachineOfList(file, c.hasPort), c.expected) << (c.hardware ? c.hardware : "none");
    }
}

} // namespace
