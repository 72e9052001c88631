// SPDX-License-Identifier: GPL-3.0-or-later
// Text documents and POKE files.

#include "formats/basic/documentformat.h"
#include "formats/basic/pokformat.h"
#include "formats/basic/textlines.h"
#include "formats/loadsave.h"

#include <gtest/gtest.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

// A text document is loaded as one block after the two information blocks. Its type and name come
// from the extension in either case, and its bytes are kept unchanged.
TEST(TextDocuments, KeptWholeAsOneBlock) {
    struct Case {
        const char* name;
        int blockType;
        const char* blockName;
    };
    const Case cases[] = {
        {"notes.txt", 62, "  Instructions"}, {"notes.ASC", 62, "  Instructions"},
        {"old.qol", 63, "  Quilpad text"},   {"lib.qry", 63, "  Quilpad text"},
        {"doc.qpd", 251, "  Quillpad text"},
    };
    // Mixed line ends, a 0x1A byte and a 0xFF byte are used to show that nothing is converted or
    // cut.
    const TBytes text = Bytes("line one\r\nline two\nthree\r\x1a\xff");
    for (const Case& c : cases) {
        TSpectrumFile file;
        TLoadOutcome outcome = LoadFile(file, text, c.name, TLoadOptions{});
        ASSERT_NE(outcome.type, 0) << c.name;
        ASSERT_EQ(file.Count(), 3) << c.name;
        EXPECT_EQ(file.GetBlockType(2), c.blockType);
        EXPECT_EQ(file.GetBlockName(2), c.blockName);
        std::span<const std::uint8_t> data = file.GetBlockData(2);
        EXPECT_EQ(TBytes(data.begin(), data.end()), text);
    }
    TSpectrumFile file;
    LoadFile(file, text, "doc.qpd", TLoadOptions{});
    EXPECT_EQ(file.GetBlockInfo(2), "\"QPD-document\"");
    // Reading the document with a request marked as a POKE file fails.
    TReadRequest request;
    request.fileType = ftPok;
    EXPECT_FALSE(ReadDocumentFile(file, request).ok);
}

struct TPoke {
    int type;
    std::string name;
    std::string info;
};

// Loads the text as game.pok, expects outcome type 16, and returns every block after the two
// information blocks.
std::vector<TPoke> PokBlocks(std::string_view text) {
    TSpectrumFile file;
    TLoadOutcome outcome = LoadFile(file, Bytes(text), "game.pok", TLoadOptions{});
    EXPECT_EQ(outcome.type, 16);
    std::vector<TPoke> blocks;
    for (int i = 2; i < file.Count(); ++i) {
        blocks.push_back({file.GetBlockType(i), file.GetBlockName(i), file.GetBlockInfo(i)});
        // The list is one block group.
        EXPECT_EQ(file.GetBlockNumber(i), file.GetBlockNumber(2));
    }
    return blocks;
}

TEST(PokFiles, TrainersAndPokes) {
    // N starts a trainer, M and Z lines give its pokes, and Y ends the list. Lines after Y, and a
    // line whose address is not a number, add no block.
    std::vector<TPoke> blocks =
        PokBlocks("NInfinite lives\rM 8 35136 0 53\rZ  0   35137   201   1 \rNNo enemies\r"
                  "M 8 40000 256 0\rZ 3 x 1 2\rY\rNAfter the end\rM 8 1 2 3\r");
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0].type, 59);
    EXPECT_EQ(blocks[0].info, "\"Poke file\"");
    // The first block after the two information blocks describes the list, so the first trainer is
    // at index 1.
    EXPECT_EQ(blocks[1].name, "  - Trainer 1");
    EXPECT_EQ(blocks[1].info, "\"Infinite lives\"");
    EXPECT_EQ(blocks[2].name, "    - POKE 35136,0");
    EXPECT_EQ(blocks[2].info, "RAM page:?;  Old value:53");
    // Several blanks read like one.
    EXPECT_EQ(blocks[3].name, "    - POKE 35137,201");
    EXPECT_EQ(blocks[3].info, "RAM page:0;  Old value:1");
    EXPECT_EQ(blocks[4].info, "\"No enemies\"");
    // Bank 8, value 256 and old value 0 all read "?"; the line with address x adds nothing.
    EXPECT_EQ(blocks[5].name, "    - POKE 40000,?");
    EXPECT_EQ(blocks[5].info, "RAM page:?;  Old value:?");
}

TEST(PokFiles, PokeBeforeAnyTrainer) {
    // A poke that appears before any N line is still listed, and its block type is 61.
    std::vector<TPoke> blocks = PokBlocks("M 1 30000 5 6\rY\r");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].type, 61);
    EXPECT_EQ(blocks[1].info, "RAM page:1;  Old value:6");
}

// A file from any system reads line by line, whichever line end it uses.
TEST(PokFiles, AnyLineEnd) {
    // The CR-only text is the reference the other forms are compared with.
    std::vector<TPoke> cr = PokBlocks("NOne\rM 8 30000 1 2\rNTwo\rZ 8 30001 3 4\rY\r");
    ASSERT_EQ(cr.size(), 5u);
    for (std::string_view text : {"NOne\nM 8 30000 1 2\nNTwo\nZ 8 30001 3 4\nY\n",
                                  "NOne\r\nM 8 30000 1 2\r\nNTwo\r\nZ 8 30001 3 4\r\nY\r\n",
                                  "NOne\tx\r\nM 8 30000 1 2\nNTwo\rZ 8 30001 3 4"}) {
        std::vector<TPoke> other = PokBlocks(text);
        ASSERT_EQ(other.size(), cr.size());
        for (std::size_t i = 0; i < cr.size(); ++i) {
            EXPECT_EQ(other[i].name, cr[i].name);
            // Index 1 is the first trainer, whose text differs because of the tab, so only its
            // name is compared.
            if (i != 1) {
                EXPECT_EQ(other[i].info, cr[i].info);
            }
        }
    }
}

// CR, LF and CR LF each end a line. A final line end adds no empty line, but empty lines in
// between are kept. Joining writes CR LF after every line, the last included.
TEST(TextLines, SplitAndJoin) {
    EXPECT_EQ(SplitTextLines(std::string_view("a\r\nb\nc\rd")),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines(std::string_view("a\n\nb\r\n")),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitTextLines(std::string_view("")).empty());
    EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

} // namespace
