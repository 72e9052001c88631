// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/peertools.h"
#include "basiccorpus.h"
#include "basicpeers.h"
#include "formats/basic/basformat.h"
#include "formats/basic/basicblocks.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basicnumbers.h"
#include "formats/basic/basictokenizer.h"
#include "model/explode.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Prompt stub for the save dispatcher: it ignores messages, records that a question was asked, and
// always answers Yes so the save goes on.
class TAnswer : public TPrompt {
  public:
    void ShowMessage(std::string_view) override {}
    TPromptAnswer Ask(std::string_view, TPromptButtons) override {
        asked = true;
        return TPromptAnswer::Yes;
    }
    bool asked = false;
};

// Builds a tape block as the flag, the data, and a check byte equal to the flag XORed with XorOf
// of the data.
TBytes TapeBlock(std::uint8_t flag, const TBytes& data) {
    TBytes block{flag};
    block.insert(block.end(), data.begin(), data.end());
    block.push_back(static_cast<std::uint8_t>(flag ^ XorOf(data)));
    return block;
}

// Builds a 17-byte header: type, the name padded with spaces or cut to ten characters, then length
// and both parameters, each as a little-endian word.
TBytes Header(std::uint8_t type, std::string name, std::size_t length, int p1, std::size_t p2) {
    name.resize(10, ' ');
    TBytes header{type};
    header.insert(header.end(), name.begin(), name.end());
    for (std::size_t word : {length, static_cast<std::size_t>(p1), p2}) {
        header.push_back(static_cast<std::uint8_t>(word & 0xFF));
        header.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return header;
}

// A block list with one program: header and data block as a TAP file gives them.
void AddProgram(TSpectrumFile& file, const std::string& name, const TBytes& program,
                const TBytes& variables, int autostart) {
    // Program and variables share one data block; the header gives its total length, the program
    // size as the second parameter so the variables start right after, and 32768 as the first
    // parameter when there is no autostart line.
    TBytes data = program;
    data.insert(data.end(), variables.begin(), variables.end());
    AddStandardTapeBlock(file,
                         TapeBlock(0, Header(0, name, data.size(),
                                             autostart < 0 ? 32768 : autostart, program.size())),
                         -1);
    AddStandardTapeBlock(file, TapeBlock(255, data), -1);
}

TBytes Bytes(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

struct TSaved {
    TFormatResult result;
    std::string text;
};

// Writes the file as a BAS file named x.bas and keeps the output bytes as text next to the result.
TSaved Save(const TSpectrumFile& file) {
    TSaved saved;
    TByteBuffer out;
    saved.result = WriteBasFile(file, out, TWriteRequest{"x.bas", ftBas});
    saved.text.assign(out.begin(), out.end());
    return saved;
}

struct TLoaded {
    bool ok = false;
    std::string message;
    std::string name;
    int autostart = -1;
    TBytes program;
    TBytes variables;
};

// Reads the text through the load dispatcher as if from fileName; anything but type 19 with
// exactly four blocks returns ok false with only the message. Otherwise the name and lengths come
// from the header's values and the data block is split at the program length.
TLoaded Load(const std::string& fileName, std::string_view text) {
    TLoaded loaded;
    TSpectrumFile file;
    TLoadOutcome outcome = LoadFile(file, Bytes(text), fileName, TLoadOptions{});
    loaded.message = outcome.message;
    if (outcome.type != 19) return loaded;
    // FILE TYPE, FILE INFO, header, data.
    if (file.Count() != 4) return loaded;
    TBlockValues values = file.GetBlockValues(2).values;
    loaded.name = values.at(0);
    std::size_t programLength = 0;
    // Only a header with an autostart line has the line as value 1; the program length then moves
    // to value 2.
    if (file.GetBlockType(2) == btProgramLineHeader) {
        loaded.autostart = std::stoi(values.at(1));
        programLength = std::stoul(values.at(2));
    } else {
        programLength = std::stoul(values.at(1));
    }
    std::span<const std::uint8_t> data = file.GetBlockData(3);
    loaded.program.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(programLength));
    loaded.variables.assign(data.begin() + static_cast<std::ptrdiff_t>(programLength), data.end());
    loaded.ok = true;
    return loaded;
}

// Returns the encoded bytes of value as they are stored in a variables area.
TBytes Number(double value) {
    std::optional<TSpectrumNumber> bytes = EncodeSpectrumNumber(value);
    return TBytes(bytes->begin(), bytes->end());
}

TBytes SomeVariables() {
    TBytes variables{0x41, 3, 0, 'a', '"', 200, 0x62};
    TBytes b = Number(1.0 / 3);
    variables.insert(variables.end(), b.begin(), b.end());
    variables.insert(variables.end(), {0xC5, 7, 0, 2, 2, 0, 1, 0, 'x', 7, 0xE6});
    for (double v : {1.0, 10.0, 0.5}) {
        TBytes n = Number(v);
        variables.insert(variables.end(), n.begin(), n.end());
    }
    variables.insert(variables.end(), {20, 0, 3});
    return variables;
}

TEST(BasFormat, ReadsTheTextIntoHeaderAndData) {
    // The name comes from the file name without folder or extension; with no auto line there is no
    // autostart.
    TLoaded loaded = Load("/some/folder/My Game.bas", "10 PRINT 1\r\n20 GO TO 10\r\n");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.name, "My Game");
    EXPECT_EQ(loaded.autostart, -1); // a header without a line: parameter 1 is 32768
    TBasicProgramResult expected = BasicTextToProgram({"10 PRINT 1", "20 GO TO 10"}, bdBasic128);
    EXPECT_EQ(loaded.program, expected.bytes);
    EXPECT_TRUE(loaded.variables.empty());
    // Names longer than ten characters keep their first ten.
    EXPECT_EQ(Load("averyveryverylongname.bas", "10 STOP").name, "averyveryv");

    TSpectrumFile file;
    // An auto line turns the header into one with an autostart line, named after the file.
    LoadFile(file, Bytes("auto 10\n10 STOP\n"), "p.bas", TLoadOptions{});
    EXPECT_EQ(file.GetBlockType(2), btProgramLineHeader);
    EXPECT_EQ(file.GetBlockName(2), "PROGR \"p\" LINE 10");
}

TEST(BasFormat, AnyLineEndReadsAlike) {
    // CRLF is the reference; LF, CR alone with no final line end, and a mix of all three must give
    // the same program and variables.
    TLoaded crlf = Load("a.bas", "10 PRINT 1\r\n20 STOP\r\nvar a: Num = 2\r\n");
    ASSERT_TRUE(crlf.ok);
    for (std::string_view text :
         {"10 PRINT 1\n20 STOP\nvar a: Num = 2\n", "10 PRINT 1\r20 STOP\rvar a: Num = 2",
          "10 PRINT 1\n20 STOP\r\nvar a: Num = 2\r"}) {
        TLoaded other = Load("a.bas", text);
        ASSERT_TRUE(other.ok);
        EXPECT_EQ(other.program, crlf.program);
        EXPECT_EQ(other.variables, crlf.variables);
    }
}

TEST(BasFormat, ReadFailures) {
    EXPECT_EQ(Load("a.bas", "65536 STOP\n").message, "Invalid line number (-1)!");
    // The REM token, 48200 characters and the end byte make 48202 bytes, above the 48152 one line
    // may use, and the outer message follows after a line break.
    EXPECT_EQ(Load("a.bas", "10 REM " + std::string(48200, 'x')).message,
              "Line 10 uses 48202 bytes. Max. 48152 bytes allowed!\nError generating BASIC block!");
    // Each 40000-character line fits alone, but together they exceed what the data block may hold.
    std::string big = "10 REM " + std::string(40000, 'x') + "\n20 REM " + std::string(40000, 'x');
    EXPECT_EQ(Load("a.bas", big).message, "BASIC/variables Data too big!");
}

TEST(BasFormat, WritesTheTextBasinReads) {
    TSpectrumFile file;
    TBasicProgramResult program = BasicTextToProgram({"10 PRINT 1"}, bdBasic128);
    AddProgram(file, "hello", program.bytes, {0x61, 0, 0, 2, 0, 0}, 10);
    TSaved saved = Save(file);
    ASSERT_TRUE(saved.result.ok);
    EXPECT_FALSE(saved.result.notConvertible);
    // Expected layout: a header comment, the auto line, the variables between marker comments in
    // Var form, then each line with its number right-aligned in four places, every line ending in
    // CRLF.
    EXPECT_EQ(saved.text,
              "\r\n# BAS file \"hello\" created by Loom-Works\r\n\r\nauto 10\r\n\r\n"
              "# Run-time Variables\r\n\r\nVar a: Num = 2\r\n\r\n# End Run-time Variables\r\n\r\n"
              "  10 PRINT 1\r\n");
}

// Every corpus program, with variables and an autostart line, and one with
// machine code in a REM line: written and read back under its own name.
TEST(BasFormat, WriteThenReadGivesTheSameProgram) {
    std::vector<std::pair<std::string, TBytes>> programs;
    for (const basictest::TCorpusProgram& source : basictest::BasicCorpus()) {
        TBasicProgramResult program = BasicTextToProgram(basictest::CorpusLines(source), bdBasic48);
        ASSERT_TRUE(program.ok);
        programs.emplace_back(source.name, program.bytes);
    }
    TBytes code{0, 1, 0, 0, 234};
    for (int b = 0; b < 256; ++b)
        code.push_back(static_cast<std::uint8_t>(b));
    code.push_back(13);
    code[2] = static_cast<std::uint8_t>((code.size() - 4) & 0xFF);
    code[3] = static_cast<std::uint8_t>((code.size() - 4) >> 8);
    programs.emplace_back("mcode", code);

    for (const auto& [name, program] : programs) {
        SCOPED_TRACE(name);
        // No autostart, and the lowest and highest lines auto accepts.
        for (int autostart : {-1, 0, 9999}) {
            TSpectrumFile file;
            AddProgram(file, name, program, SomeVariables(), autostart);
            TSaved saved = Save(file);
            ASSERT_TRUE(saved.result.ok) << saved.result.message;
            EXPECT_FALSE(saved.result.notConvertible);
            TLoaded loaded = Load(name + ".bas", saved.text);
            ASSERT_TRUE(loaded.ok) << loaded.message;
            EXPECT_EQ(loaded.program, program);
            EXPECT_EQ(loaded.variables, SomeVariables());
            EXPECT_EQ(loaded.name, name);
            EXPECT_EQ(loaded.autostart, autostart);
        }
    }
}

TEST(BasFormat, AsksBeforeLosingWhatTheTextCannotHold) {
    TBasicProgramResult ten = BasicTextToProgram({"10 STOP"}, bdBasic128);
    TBytes lying = BasicTextToProgram({"10 GO TO 20"}, bdBasic128).bytes;
    // In 10 GO TO 20 the token sits at 4, the digits at 5 and 6, the marker 14 at 7, then 0,0,20,
    // so byte 10 is the hidden integer's low byte, now 99.
    lying[10] = 99; // the hidden number says 99, the digits 20
    // 5 in floating form, exponent 131 and mantissa 0x20 with its implied top bit (0.625 × 8),
    // rather than the short integer form the text would give back.
    TBytes floatFive{0x61, 131, 32, 0, 0, 0};
    struct Case {
        const char* what;
        TBytes program;
        TBytes variables;
        int autostart;
    };
    const Case cases[] = {
        {"hidden number unlike its digits", lying, {}, -1},
        {"a whole number in the floating form", ten.bytes, floatFive, -1},
        {"autostart beyond 9999", ten.bytes, {}, 10000},
        {"garbage after the lines", TBytes{0, 10, 9, 9}, {}, -1},
    };
    // Each case holds something the text cannot keep, yet the writer still succeeds, sets
    // notConvertible and writes text.
    for (const Case& c : cases) {
        TSpectrumFile file;
        AddProgram(file, "x", c.program, c.variables, c.autostart);
        TSaved saved = Save(file);
        EXPECT_TRUE(saved.result.ok) << c.what;
        EXPECT_TRUE(saved.result.notConvertible) << c.what;
        EXPECT_FALSE(saved.text.empty()) << c.what;
    }
    // Through the save dispatcher the user is asked.
    TSpectrumFile file;
    AddProgram(file, "x", lying, {}, -1);
    TAnswer answer;
    // With ftNone the dispatcher picks the format from the name; it must ask the prompt and report
    // type 19.
    TSaveOutcome outcome = SaveToStream(file, "x.bas", ftNone, answer);
    EXPECT_TRUE(answer.asked);
    EXPECT_EQ(outcome.type, 19);
}

// A program whose lines are as protected loaders have them: line 0 after
// others, a repeated and a decreasing number, and the highest number a line
// holds. Tokenized line by line, so that the lines keep their order.
TBytes LoaderProgram() {
    // Each line is tokenized alone and its bytes appended.
    TBytes program;
    for (const char* line : {"10 CLEAR 32767", "0 REM \"protected\"", "10 LOAD \"\"CODE", "5 RANDOMIZE USR 32768",
                             "65535 STOP", "20000 GO TO 0"}) {
        TBasicProgramResult one = BasicTextToProgram({line}, bdBasic128);
        EXPECT_TRUE(one.ok) << line;
        program.insert(program.end(), one.bytes.begin(), one.bytes.end());
    }
    return program;
}

TEST(BasFormat, LinesInTheTapesOrderComeBack) {
    TBytes program = LoaderProgram();
    TSpectrumFile file;
    AddProgram(file, "loader", program, {}, 0);
    TSaved saved = Save(file);
    ASSERT_TRUE(saved.result.ok) << saved.result.message;
    EXPECT_FALSE(saved.result.notConvertible);
    TLoaded loaded = Load("loader.bas", saved.text);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.program, program);
    EXPECT_EQ(loaded.autostart, 0);
    // Written again from what was read, the text is the same.
    TSpectrumFile again;
    AddProgram(again, "loader", loaded.program, loaded.variables, loaded.autostart);
    // Saving what was read must give identical text, so the round trip settles after one pass.
    EXPECT_EQ(Save(again).text, saved.text);

    // A tape holding it, saved as BAS through the dispatcher, asks nothing and reads back.
    TBytes tap;
    // A TAP image built by hand: each block is preceded by its length as a little-endian word,
    // header first, with autostart 0 in parameter 1.
    TBytes header = TapeBlock(0, Header(0, "loader", program.size(), 0, program.size()));
    TBytes data = TapeBlock(255, program);
    for (const TBytes* block : {&header, &data}) {
        tap.push_back(static_cast<std::uint8_t>(block->size() & 0xFF));
        tap.push_back(static_cast<std::uint8_t>(block->size() >> 8));
        tap.insert(tap.end(), block->begin(), block->end());
    }
    TSpectrumFile tape;
    ASSERT_EQ(LoadFile(tape, tap, "loader.tap", TLoadOptions{}).type, ftTap);
    TAnswer answer;
    TSaveOutcome outcome = SaveToStream(tape, "loader.bas", ftNone, answer);
    ASSERT_EQ(outcome.type, ftBas) << outcome.message;
    // Nothing is lost here, so no question may come up.
    EXPECT_FALSE(answer.asked);
    TLoaded fromTape = Load("loader.bas", std::string(outcome.bytes.begin(), outcome.bytes.end()));
    ASSERT_TRUE(fromTape.ok) << fromTape.message;
    EXPECT_EQ(fromTape.program, program);
}

TEST(BasFormat, BlocksAroundTheProgram) {
    TBytes program = BasicTextToProgram({"10 STOP"}, bdBasic128).bytes;
    // A code block with its data is left out, and says so.
    TSpectrumFile withCode;
    AddProgram(withCode, "x", program, {}, -1);
    // A code header of type 3 with its two-byte body after the program: the save still succeeds
    // but marks the result notConvertible.
    AddStandardTapeBlock(withCode, TapeBlock(0, Header(3, "code", 2, 30000, 32768)), -1);
    AddStandardTapeBlock(withCode, TapeBlock(255, {1, 2}), -1);
    TSaved saved = Save(withCode);
    EXPECT_TRUE(saved.result.ok);
    EXPECT_TRUE(saved.result.notConvertible);

    // An exploded program (program and variables sections) is one body.
    TSpectrumFile exploded;
    AddProgram(exploded, "x", program, {0x61, 0, 0, 2, 0, 0}, -1);
    ExplodeAll(exploded, false);
    // After exploding, block 1 must be type 13, and the variable a must still be written in Var
    // form.
    ASSERT_EQ(exploded.GetBlockType(1), 13);
    saved = Save(exploded);
    EXPECT_TRUE(saved.result.ok) << saved.result.message;
    EXPECT_FALSE(saved.result.notConvertible);
    EXPECT_NE(saved.text.find("Var a: Num = 2"), std::string::npos);
}

TEST(BasFormat, WriteFailures) {
    TBytes program = BasicTextToProgram({"10 STOP"}, bdBasic128).bytes;
    struct Case {
        const char* what;
        std::function<void(TSpectrumFile&)> build;
        const char* message;
    };
    // Each case must fail with exactly its message and write nothing.
    const Case cases[] = {
        {"two programs",
         [&](TSpectrumFile& f) {
             AddProgram(f, "a", program, {}, -1);
             AddProgram(f, "b", program, {}, -1);
         },
         "Too many Basic programs (max. 1 allowed)!"},
        {"no body",
         [&](TSpectrumFile& f) {
             AddStandardTapeBlock(f, TapeBlock(0, Header(0, "a", 6, 32768, 6)), -1);
         },
         "Missing Basic body!"},
        {"body of another size",
         [&](TSpectrumFile& f) {
             // The header claims 7 bytes while 10 STOP tokenizes to 6.
             AddStandardTapeBlock(f, TapeBlock(0, Header(0, "a", 7, 32768, 7)), -1);
             AddStandardTapeBlock(f, TapeBlock(255, program), -1);
         },
         "Basic header mismatch!"},
        {"data without header",
         [&](TSpectrumFile& f) { AddStandardTapeBlock(f, TapeBlock(255, program), -1); },
         "There are bodies without headers!"},
        {"short header",
         [&](TSpectrumFile& f) {
             AddProgram(f, "a", program, {}, -1);
             // Block 0 is the header; dropping its last byte leaves it one short.
             TByteBuffer shorter = f.GetBlockDataCopy(0);
             shorter.pop_back();
             f.SetBlockData(0, shorter);
         },
         "Wrong header size!"},
        {"lengths beyond a tape block",
         [&](TSpectrumFile& f) {
             AddProgram(f, "a", program, {}, -1);
             // The block info now claims 70000 program bytes, more than a 16-bit length word can
             // hold.
             f.SetBlockInfo(0, "Prog:70000;  Vars:0");
         },
         "Basic program too big!"},
        {"unreadable header values",
         [&](TSpectrumFile& f) {
             AddProgram(f, "a", program, {}, -1);
             // Info the writer cannot parse ends in the internal error message.
             f.SetBlockInfo(0, "garbage");
         },
         "Internal error!"},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        c.build(file);
        TByteBuffer out;
        TFormatResult result = WriteBasFile(file, out, TWriteRequest{"x.bas", ftBas});
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

// The programs of the sample tapes: each one either reads back from its BAS
// text exactly, or the writer says it cannot.
TEST(BasFormat, SampleProgramsComeBackOrAreFlagged) {
    namespace fs = std::filesystem;
    fs::path shared = basictest::SharedTestData();
    // Skips when the shared sample folder is not found.
    REQUIRE_SAMPLES(!shared.empty(), "the shared sample files");
    int exact = 0;
    for (const auto& entry : fs::directory_iterator(shared / "tap")) {
        TSpectrumFile tape;
        // Only files whose load reports type 1 are used.
        if (LoadFile(tape, basictest::ReadFile(entry.path()), entry.path().filename().string(),
                     TLoadOptions{})
                .type != 1)
            continue;
        for (int i = 0; i < tape.Count(); ++i) {
            TBlockTypeId type = tape.GetBlockType(i);
            if (type != btProgramHeader && type != btProgramLineHeader) continue;
            // Each program whose content and header values read is rebuilt alone in a fresh file
            // named p; flagged programs are skipped, and the rest must come back exactly.
            TBasicContent content = BasicContentOfRow(tape, i);
            TProgramHeaderValues header = ReadProgramHeaderValues(tape, i);
            if (!content.ok || !header.ok) continue;
            SCOPED_TRACE(entry.path().filename().string() + " " + header.name);
            TSpectrumFile file;
            AddProgram(file, "p", content.program, content.variables, header.autostart);
            TSaved saved = Save(file);
            ASSERT_TRUE(saved.result.ok);
            if (saved.result.notConvertible) continue;
            TLoaded loaded = Load("p.bas", saved.text);
            ASSERT_TRUE(loaded.ok) << loaded.message;
            EXPECT_EQ(loaded.program, content.program);
            EXPECT_EQ(loaded.variables, content.variables);
            EXPECT_EQ(loaded.autostart, header.autostart);
            ++exact;
        }
    }
    // At least one sample must come back exactly, so skipping every program cannot pass.
    EXPECT_GT(exact, 0);
}

} // namespace
