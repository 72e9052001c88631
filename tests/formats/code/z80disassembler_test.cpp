// SPDX-License-Identifier: GPL-3.0-or-later
// The disassembly wrapper: our notation over z80ex's, instructions cut by the
// end of their area shown as DEFB (and no byte read past the bytes given),
// the start an entry point gives, data areas, and the entry point found in a
// BASIC loader's USR call.

#include "formats/basic/usrcalls.h"
#include "formats/code/codeblocks.h"
#include "formats/code/z80disassembler.h"
#include "shell/openfile.h"
#include "support/sampletapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TInstructionCase {
    TBytes bytes;
    std::uint16_t address;
    std::size_t length;
    const char* mnemonic;
};

TEST(Z80Disassembler, DecodesInOneNotation) {
    const TInstructionCase cases[] = {
        {{0x00}, 0, 1, "NOP"},
        {{0x21, 0x00, 0x40}, 0, 3, "LD HL,#4000"},
        {{0x18, 0xFE}, 0x8000, 2, "JR #8000"},
        {{0x10, 0x02}, 0xFFFE, 2, "DJNZ #0002"},
        // z80ex counts five bytes for these; they are four.
        {{0xDD, 0xCB, 0x05, 0x06}, 0, 4, "RLC (IX+#05)"},
        {{0xDD, 0xCB, 0x05, 0x00}, 0, 4, "LD B,RLC (IX+#05)"},
        // z80ex writes negative offsets as 32-bit numbers.
        {{0xFD, 0xCB, 0xFE, 0x46}, 0, 4, "BIT 0,(IY-#02)"},
        {{0xDD, 0x7E, 0x80}, 0, 3, "LD A,(IX-#80)"},
        {{0xDD, 0x36, 0xFE, 0x12}, 0, 4, "LD (IX-#02),#12"},
        {{0xDD, 0x7E, 0x7F}, 0, 3, "LD A,(IX+#7F)"},
        // z80ex's own names put into the usual ones.
        {{0xED, 0x57}, 0, 2, "LD A,I"},
        {{0xED, 0x5F}, 0, 2, "LD A,R"},
        {{0xED, 0x4F}, 0, 2, "LD R,A"},
        {{0xED, 0x47}, 0, 2, "LD I,A"},
        {{0xED, 0x70}, 0, 2, "IN F,(C)"},
        {{0xED, 0x71}, 0, 2, "OUT (C),0"},
        {{0xE9}, 0, 1, "JP (HL)"},
        {{0xDD, 0xE9}, 0, 2, "JP (IX)"},
        {{0xFD, 0xE9}, 0, 2, "JP (IY)"},
        {{0xFF}, 0, 1, "RST #38"},
        {{0xC7}, 0, 1, "RST #00"},
        // Undocumented instructions.
        {{0xCB, 0x36}, 0, 2, "SLL (HL)"},
        {{0xDD, 0x24}, 0, 2, "INC IXH"},
        {{0xFD, 0x7D}, 0, 2, "LD A,IYL"},
        // A prefix followed by another has no effect.
        {{0xDD, 0xDD, 0x21, 0x00, 0x40}, 0, 1, "NOP*"},
        {{0xED, 0x00}, 0, 2, "NOP*"},
    };
    for (const TInstructionCase& c : cases) {
        TZ80Line line = DecodeZ80Instruction(c.bytes, 0, c.bytes.size(), c.address);
        EXPECT_EQ(line.length, c.length) << c.mnemonic;
        EXPECT_EQ(line.mnemonic, c.mnemonic);
        EXPECT_EQ(line.address, c.address);
        EXPECT_FALSE(line.data);
    }
}

// Each cut of a long instruction, in a buffer of exactly that size (the
// sanitizer sees a read past it): one DEFB line of the bytes there are.
TEST(Z80Disassembler, AnInstructionCutByTheEndIsData) {
    const TBytes instructions[] = {{0xDD, 0xCB, 0x05, 0x06}, {0x21, 0x00, 0x40}, {0xED, 0xB0},
                                   {0xDD, 0x21, 0x00, 0x40}, {0xCD, 0x00, 0x80}, {0xDD}};
    for (const TBytes& whole : instructions) {
        for (std::size_t size = 1; size < whole.size(); ++size) {
            auto cut = std::make_unique<std::uint8_t[]>(size);
            std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size), cut.get());
            TZ80Listing listing = DisassembleZ80({cut.get(), size}, 0x8000);
            ASSERT_EQ(listing.lines.size(), 1u) << size;
            EXPECT_TRUE(listing.lines[0].data);
            EXPECT_EQ(listing.lines[0].length, size);
            EXPECT_EQ(listing.lines[0].mnemonic,
                      DefbText(std::span<const std::uint8_t>(cut.get(), size)));
        }
    }
    // A lone DD at the end would take the next byte: it is data too.
    TZ80Listing listing = DisassembleZ80(TBytes{0x00, 0xDD}, 0);
    ASSERT_EQ(listing.lines.size(), 2u);
    EXPECT_EQ(listing.lines[1].mnemonic, "DEFB #DD");
}

TEST(Z80Disassembler, AddressesWrapAtTheTopOfMemory) {
    TBytes bytes{0x00, 0xC3, 0x00, 0x80, 0x00};
    TZ80Listing listing = DisassembleZ80(bytes, 0xFFFE);
    ASSERT_EQ(listing.lines.size(), 3u);
    EXPECT_EQ(listing.lines[1].address, 0xFFFF);
    EXPECT_EQ(listing.lines[1].mnemonic, "JP #8000");
    EXPECT_EQ(listing.lines[2].address, 0x0002);
    EXPECT_EQ(LineBytesText(bytes, listing.lines[1]), "C3 00 80");
}

TEST(Z80Disassembler, FallsIntoStepAtTheStart) {
    // From the first byte: LD A,#00 / RET; from offset 1 on: NOP / RET.
    TBytes bytes{0x3E, 0x00, 0xC9};
    TZ80Listing plain = DisassembleZ80(bytes, 0x8000);
    ASSERT_EQ(plain.lines.size(), 2u);
    EXPECT_EQ(plain.lines[0].mnemonic, "LD A,#00");
    TZ80Listing entered = DisassembleZ80(bytes, 0x8000, 1);
    ASSERT_EQ(entered.lines.size(), 3u);
    EXPECT_EQ(entered.lines[0].mnemonic, "DEFB #3E");
    EXPECT_EQ(entered.lines[1].address, 0x8001);
    EXPECT_EQ(entered.lines[1].mnemonic, "NOP");
    EXPECT_EQ(entered.lines[2].mnemonic, "RET");
}

TEST(Z80Disassembler, FallsIntoStepAtEveryAddressCalled) {
    TBytes bytes{0x21, 0x00, 0xC9, 0x3E, 0xC9, 0xC9};
    const std::size_t called[] = {4};
    TZ80Listing listing = DisassembleZ80(bytes, 0x8000, 0, {}, called);
    std::vector<std::string> texts;
    for (const TZ80Line& line : listing.lines)
        texts.push_back(AddressText(line.address) + " " + line.mnemonic);
    EXPECT_EQ(texts, (std::vector<std::string>{"8000 LD HL,#C900", "8003 DEFB #3E", "8004 RET",
                                               "8005 RET"}));
}

TEST(Z80Disassembler, MarkedAreasAreData) {
    TBytes bytes(20, 0x00);
    bytes[1] = 0x21; // LD HL,nn would run into the area
    const TZ80DataArea areas[] = {{3, 10}, {40, 5}};
    TZ80Listing listing = DisassembleZ80(bytes, 0, 0, areas);
    std::vector<std::string> texts;
    for (const TZ80Line& line : listing.lines)
        texts.push_back(AddressText(line.address) + " " + line.mnemonic);
    std::vector<std::string> expected = {"0000 NOP", "0001 DEFB #21,#00",
                                         "0003 DEFB #00,#00,#00,#00,#00,#00,#00,#00",
                                         "000B DEFB #00,#00"};
    for (int i = 13; i < 20; ++i)
        expected.push_back(AddressText(static_cast<std::uint16_t>(i)) + " NOP");
    EXPECT_EQ(texts, expected);
}

TEST(Z80Disassembler, ShowsTheFirst64K) {
    TBytes bytes(kZ80AddressSpace + 10, 0x00);
    TZ80Listing listing = DisassembleZ80(bytes, 0);
    EXPECT_TRUE(listing.truncated);
    EXPECT_EQ(listing.lines.size(), kZ80AddressSpace);
}

// 10 RANDOMIZE USR 32768 (text "1", but the hidden number is what counts)
// 20 PRINT "RANDOMIZE USR": PRINT USR VAL "40000"
// 30 REM RANDOMIZE USR 5
// 40 RANDOMIZE USR 32768
TBytes LoaderProgram() {
    return {0x00, 10,  10,  0,    0xF9, 0xC0, '1',  0x0E, 0x00, 0x00, 0x00, 0x80, 0x00, 0x0D, 0x00,
            20,   17,  0,   0xF5, '"',  0xF9, 0xC0, '"',  ':',  0xF5, 0xC0, 0xB0, '"',  '4',  '0',
            '0',  '0', '0', '"',  0x0D, 0x00, 30,   5,    0,    0xEA, 0xF9, 0xC0, '5',  0x0D, 0x00,
            40,   10,  0,   0xF9, 0xC0, '1',  0x0E, 0x00, 0x00, 0x00, 0x80, 0x00, 0x0D};
}

TEST(UsrCalls, FindsTheAddressesALoaderCalls) {
    EXPECT_EQ(UsrCallAddresses(LoaderProgram()), (std::vector<std::uint16_t>{32768, 40000}));
    // Cut anywhere, the scan stays inside the bytes.
    TBytes program = LoaderProgram();
    for (std::size_t size = 0; size < program.size(); ++size) {
        auto cut = std::make_unique<std::uint8_t[]>(size + 1);
        std::copy(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(size), cut.get());
        UsrCallAddresses({cut.get(), size});
    }
}

// A loader calling 32770 and a CODE file loaded at 32768, whose first
// instruction would run over the entry point.
TByteBuffer LoaderAndCodeTape() {
    return sampletapes::UsrLoaderAndCodeTape({0x21, 0x00, 0xC9, 0xC9});
}

TEST(CodeBlocks, ACodeFileStartsAtTheEntryItsLoaderCalls) {
    TSpectrumFile file;
    ASSERT_NE(
        OpenBytesIntoList(file, TBlockBytes(LoaderAndCodeTape()), "loader.tap", TOptions{}).type,
        0);
    int header = file.FindBlockOfTypes(0, CodeHeaderTypes());
    ASSERT_GE(header, 0);
    for (int row : {header, header + 1}) {
        EXPECT_TRUE(IsCodeRow(file, row));
        TCodeSource source = CodeSourceOfRow(file, row);
        ASSERT_TRUE(source.ok);
        EXPECT_TRUE(source.code);
        EXPECT_EQ(source.loadAddress, 32768);
        EXPECT_EQ(source.entry, 32770);
        EXPECT_EQ(source.calls, (std::vector<std::uint16_t>{32770}));
        EXPECT_EQ(source.bytes.size(), 4u);
    }
    TCodeSource source = CodeSourceOfRow(file, header);
    TCodeView view = DisassembleCodeSource(source);
    EXPECT_EQ(view.origin, 32768);
    EXPECT_EQ(view.start, 2u);
    ASSERT_EQ(view.listing.lines.size(), 3u);
    EXPECT_EQ(view.listing.lines[0].mnemonic, "DEFB #21,#00");
    EXPECT_EQ(view.listing.lines[1].address, 32770);
    EXPECT_EQ(view.listing.lines[1].mnemonic, "RET");
    // A start inside the bytes moves where decoding starts ...
    view = DisassembleCodeSource(source, std::uint16_t{32768});
    EXPECT_EQ(view.start, 0u);
    EXPECT_EQ(view.listing.lines[0].mnemonic, "LD HL,#C900");
    // ... one outside them is where the first byte lies.
    view = DisassembleCodeSource(source, std::uint16_t{40000});
    EXPECT_EQ(view.origin, 40000);
    EXPECT_EQ(view.start, 0u);
    // The program's data is no CODE file, but shows on request.
    int programData = file.FindBlockOfTypes(0, ProgramHeaderTypes() + ProgramLineHeaderTypes()) + 1;
    EXPECT_FALSE(IsCodeRow(file, programData));
    TCodeSource data = CodeSourceOfRow(file, programData);
    EXPECT_TRUE(data.ok);
    EXPECT_FALSE(data.code);
    EXPECT_FALSE(CodeSourceOfRow(file, file.Count()).ok);
}

TEST(CodeBlocks, ReadsAddressesAsTheUserWritesThem) {
    const std::pair<const char*, int> cases[] = {
        {"32768", 32768}, {"#8000", 32768}, {"$8000", 32768}, {"0x8000", 32768}, {"8000h", 32768},
        {"0", 0},         {"65535", 65535}, {"#FFFF", 65535}, {"65536", -1},     {"#10000", -1},
        {"", -1},         {"#", -1},        {"12a", -1},      {"-1", -1},        {"0x", -1},
    };
    for (const auto& [text, expected] : cases) {
        std::optional<std::uint16_t> address = ParseAddressText(text);
        EXPECT_EQ(address ? int{*address} : -1, expected) << text;
    }
    EXPECT_EQ(AddressFieldText(0x8000), "#8000");
}

} // namespace
