// SPDX-License-Identifier: GPL-3.0-or-later
// The header changer: the translation table, and every conversion it allows
// from each family to each other checked byte for byte against the target
// family's own builder; data blocks untouched, nothing skipped or doubled,
// stopping keeping what was done.

#include "editors/headerchanger.h"

#include "formats/builders/mgtheaderbuilders.h"
#include "formats/builders/plus3headerbuilders.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"
#include "formats/disk/mgtfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What every test header says, in whatever family.
constexpr const char* kName = "DEMO";
// These test values are shared by the hand-made microdrive headers and by every builder, so
// converted and rebuilt headers can be compared byte for byte.
constexpr int kProgramLength = 1234;
constexpr int kVariablesLength = 56;
constexpr int kLine = 10;
constexpr int kArrayLength = 300;
constexpr int kCodeStart = 32768;
constexpr int kCodeLength = 4096;
constexpr int kCustomType = 3;
constexpr int kCustomLength = 500;
constexpr int kCustomParam1 = 40000;
constexpr int kCustomParam2 = 1000; // an auto-start every family can hold
// Written as the start word of the hand-made microdrive program headers and passed as the program
// address to the MGT program builders.
constexpr int kProgramAddress = 23755;
// Written as the line word of a microdrive program header without auto-start; the program-line
// kind writes kLine there instead.
constexpr int kNoTapeAutostart = 32768;

// A microdrive header as the MDR reader makes it: type, length, start,
// program length and line words.
void AddMicrodriveHeader(TSpectrumFile& file, int kind) {
    // Appends a 16-bit value low byte first, so 1290 (program plus variables) becomes 0x0A, then
    // 0x05.
    auto word = [](TByteBuffer& b, int value) {
        b.push_back(static_cast<std::uint8_t>(value & 0xFF));
        b.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    // Every kind writes nine bytes: one type byte, then four words whose meaning the switch sets
    // per kind.
    TByteBuffer data;
    switch (kind) {
    case hkProgram:
    case hkProgramLine:
        data.push_back(0);
        word(data, kProgramLength + kVariablesLength);
        word(data, kProgramAddress);
        word(data, kProgramLength);
        word(data, kind == hkProgram ? kNoTapeAutostart : kLine);
        // The two program kinds differ in block type and in the info list; only the line header
        // carries kLine, placed before the two lengths.
        if (kind == hkProgram)
            file.AddDataBlock(btMicrodriveProgramHeader, false, data, -1,
                              {kName, kProgramLength, kVariablesLength});
        else
            file.AddDataBlock(btMicrodriveProgramLineHeader, false, data, -1,
                              {kName, kLine, kProgramLength, kVariablesLength});
        return;
    case hkNumberArray:
    case hkCharArray: {
        bool characters = kind == hkCharArray;
        // Type byte 1 marks a number array and 2 a character array. The array name in the info is
        // lower case here, unlike the names BuildHeader passes to the builders.
        data.push_back(characters ? 2 : 1);
        word(data, kArrayLength);
        word(data, characters ? 0xC300 : 0x8200);
        word(data, 0);
        word(data, 0);
        file.AddDataBlock(characters ? btMicrodriveCharArrayHeader : btMicrodriveNumberArrayHeader,
                          false, data, -1, {kName, characters ? "c$()" : "b()", kArrayLength});
        return;
    }
    case hkCode:
        // Code and screen both use type byte 3. The screen header differs by its fixed length and
        // start words and by an info list that holds only the name.
        data.push_back(3);
        word(data, kCodeLength);
        word(data, kCodeStart);
        word(data, 0);
        word(data, 0);
        file.AddDataBlock(btMicrodriveCodeHeader, false, data, -1,
                          {kName, kCodeStart, kCodeLength});
        return;
    case hkScreen:
        data.push_back(3);
        word(data, 6912);
        word(data, 16384);
        word(data, 0);
        word(data, 0);
        file.AddDataBlock(btMicrodriveScreenHeader, false, data, -1, {kName});
        return;
    }
}

// The header of a kind built by a family's own builder, from the test values.
// from: the family the facts come from, which decides what the header
// carries beyond them (an MGT program's memory address, a TR-DOS auto-start).
bool BuildHeader(TSpectrumFile& file, int family, int kind, int from) {
    // Character arrays are named C$() and number arrays B(); kinds that are not arrays never read
    // the name.
    const std::string arrayName = kind == hkCharArray ? "C$()" : "B()";
    // Returns whatever the family's builder returns; an unknown family or kind falls out of the
    // switches and returns false.
    switch (family) {
    case hfTape:
        switch (kind) {
        case hkProgram:
            return AddTapeProgramHeader(file, kProgramLength, kVariablesLength, -1, kName);
        case hkProgramLine:
            return AddTapeProgramLineHeader(file, kProgramLength, kVariablesLength, -1, kName,
                                            kLine);
        case hkNumberArray:
            return AddTapeNumberArrayHeader(file, arrayName, kArrayLength, -1, kName);
        case hkCharArray:
            return AddTapeCharArrayHeader(file, arrayName, kArrayLength, -1, kName);
        case hkCode:
            return AddTapeCodeHeader(file, kCodeStart, kCodeLength, -1, kName);
        case hkScreen:
            return AddTapeScreenHeader(file, kName, -1);
        case hkCustom:
            return AddTapeCustomHeader(file, kCustomType, kCustomLength, -1, kName, kCustomParam2,
                                       kCustomParam1);
        }
        break;
    case hfDsk:
        switch (kind) {
        case hkProgram:
            return AddPlus3ProgramHeader(file, kProgramLength, kVariablesLength, kName, "...");
        case hkProgramLine:
            return AddPlus3ProgramLineHeader(file, kProgramLength, kVariablesLength, kLine, kName,
                                             "...");
        case hkNumberArray:
            return AddPlus3NumberArrayHeader(file, arrayName, kArrayLength, kName, "...");
        case hkCharArray:
            return AddPlus3CharArrayHeader(file, arrayName, kArrayLength, kName, "...");
        case hkCode:
            return AddPlus3CodeHeader(file, kCodeStart, kCodeLength, kName, "...");
        case hkScreen:
            return AddPlus3ScreenHeader(file, kName, "...");
        case hkCustom:
            return AddPlus3CustomHeader(file, kCustomType, kCustomLength, kCustomParam2,
                                        kCustomParam1, kName, "...");
        }
        break;
    case hfTrd:
        switch (kind) {
        case hkProgram:
            return AddTrdosProgramHeader(file, kProgramLength, kVariablesLength, kName);
        case hkProgramLine:
            return AddTrdosProgramLineHeader(file, kProgramLength, kVariablesLength, kLine, kName);
        case hkNumberArray:
            return AddTrdosNumberArrayHeader(file, arrayName, kArrayLength, kName);
        case hkCharArray:
            return AddTrdosCharArrayHeader(file, arrayName, kArrayLength, kName);
        case hkCode:
            return AddTrdosCodeHeader(file, kCodeStart, kCodeLength, kName);
        case hkScreen:
            return AddTrdosScreenHeader(file, kName);
        case hkCustom:
            // Type 3 is code, "C"; the auto-start is the tape's P2.
            return AddTrdosCustomHeader(file, 'C', kCustomLength, kCustomParam1, kCustomParam2,
                                        kName);
        }
        break;
    case hfMgt: {
        TMgtName name{kName, ""};
        // Only +D headers know where the data lay; a program defaults to PROG.
        int arrayAddress = from == hfMgt ? 0 : 0;
        switch (kind) {
        case hkProgram:
            return AddMgtProgramHeader(file, kProgramLength, kVariablesLength, kProgramAddress,
                                       name);
        case hkProgramLine:
            return AddMgtProgramLineHeader(file, kProgramLength, kVariablesLength, kProgramAddress,
                                           kLine, name);
        case hkNumberArray:
            return AddMgtNumberArrayHeader(file, arrayName, kArrayLength, arrayAddress, name);
        case hkCharArray:
            return AddMgtCharArrayHeader(file, arrayName, kArrayLength, arrayAddress, name);
        case hkCode:
            return AddMgtCodeHeader(file, kCodeStart, kCodeLength, 0, name);
        case hkScreen:
            return AddMgtScreenHeader(file, 0, name);
        case hkCustom:
            return AddMgtCustomHeader(file, mftCode, kCustomType, kCustomLength, kCustomParam1,
                                      kCustomParam2, 0, name);
        }
        break;
    }
    case hfMicrodrive:
        // AddMicrodriveHeader writes no custom kind, so a custom kind returns false and the
        // conversion loop skips it.
        if (kind == hkCustom) return false;
        AddMicrodriveHeader(file, kind);
        return true;
    }
    return false;
}

// A header followed by its data block, with a block before and after.
struct TTape {
    TSpectrumFile file;
    TByteBuffer data = TByteBuffer(321, 0xA5);
    explicit TTape(int family, int kind) {
        file.AddDataBlock(btStandardData, false, TByteBuffer(5, 1), 1000);
        // The header is built in its own family, so from equals family.
        EXPECT_TRUE(BuildHeader(file, family, kind, family));
        file.AddDataBlock(btStandardData, false, data, 1000);
        file.AddDataBlock(btStandardData, false, TByteBuffer(7, 2), 1000);
    }
};

// Selects every row from 0 to Count() - 1; an empty file gives an empty selection.
TBlockSelection AllRows(const TSpectrumFile& file) {
    TBlockSelection selection;
    for (int row = 0; row < file.Count(); ++row)
        selection.Select(row);
    return selection;
}

// Records what ChangeHeaders reports: the maximum from Start, each Step position and whether
// Finish came. Stopped turns true at the first step whose position reaches stopAfter, and a
// stopAfter of 0 never stops.
class TRecordingMonitor : public THeaderChangeMonitor {
  public:
    void Start(int maximum) override { this->maximum = maximum; }
    void Step(int position) override {
        steps.push_back(position);
        if (stopAfter > 0 && position >= stopAfter) stopped = true;
    }
    bool Stopped() const override { return stopped; }
    void Finish() override { finished = true; }
    int maximum = 0;
    int stopAfter = 0;
    bool stopped = false;
    bool finished = false;
    std::vector<int> steps;
};

TEST(HeaderChanger, TranslationTable) {
    // A header maps to its counterpart in the target family, and keeps its type when the target is
    // its own family.
    EXPECT_EQ(TranslateHeaderType(btProgramLineHeader, hfTrd), btTrDosProgramLineHeader);
    EXPECT_EQ(TranslateHeaderType(btProgramLineHeader, hfTape), btProgramLineHeader);
    EXPECT_EQ(TranslateHeaderType(btMicrodriveProgramLineHeader, hfDsk), btPlus3ProgramLineHeader);
    EXPECT_EQ(TranslateHeaderType(btMgtScreenHeader, hfTape), btScreenHeader);
    EXPECT_EQ(TranslateHeaderType(btScreenHeader, hfMgt), btMgtScreenHeader);
    // Anything without a counterpart gives btNone. That covers a TR-DOS custom header towards
    // microdrive, a data block, an MGT auto-start code header towards tape, and the targets hfNone
    // and 6.
    EXPECT_EQ(TranslateHeaderType(btTrDosCustomHeader, hfMicrodrive), btNone);
    EXPECT_EQ(TranslateHeaderType(btStandardData, hfDsk), btNone);
    EXPECT_EQ(TranslateHeaderType(btMgtAutostartCodeHeader, hfTape), btNone);
    EXPECT_EQ(TranslateHeaderType(btCodeHeader, hfNone), btNone);
    EXPECT_EQ(TranslateHeaderType(btCodeHeader, 6), btNone);

    // Tape-like file types, including Warajevo and PZX, map to the tape family; LMF has no header
    // family.
    EXPECT_EQ(HeaderFamilyOfFileType(ftTap), hfTape);
    EXPECT_EQ(HeaderFamilyOfFileType(ftWarajevo), hfTape);
    EXPECT_EQ(HeaderFamilyOfFileType(ftPzx), hfTape);
    EXPECT_EQ(HeaderFamilyOfFileType(ftDsk), hfDsk);
    EXPECT_EQ(HeaderFamilyOfFileType(ftHobetaCode), hfTrd);
    EXPECT_EQ(HeaderFamilyOfFileType(ftImg), hfMgt);
    EXPECT_EQ(HeaderFamilyOfFileType(ftMdr), hfMicrodrive);
    EXPECT_EQ(HeaderFamilyOfFileType(ftLmf), hfNone);
    // Microdrive is a source only.
    EXPECT_FALSE(IsHeaderTargetFamily(hfMicrodrive));
    EXPECT_FALSE(IsHeaderTargetFamily(hfNone));
    EXPECT_TRUE(IsHeaderTargetFamily(hfMgt));
    EXPECT_STREQ(HeaderFamilyCaption(hfTrd), "TRD/SCL headers");
}

// Every family to every other family, every kind the table holds in both.
TEST(HeaderChanger, EveryConversionMatchesTheTargetBuilder) {
    // Counts the conversions actually compared and checks them against the expected total at the
    // end, so a pair of families skipped without notice makes the test fail.
    int compared = 0;
    for (int from = hfTape; from <= hfMicrodrive; ++from) {
        for (int to = hfTape; to <= hfMgt; ++to) {
            if (from == to) continue;
            for (int kind = 0; kind < kHeaderKinds; ++kind) {
                // BuildHeader cannot make a microdrive custom header, so that kind is left out for
                // microdrive sources.
                if (from == hfMicrodrive && kind == hkCustom) continue;
                SCOPED_TRACE("from family " + std::to_string(from) + " to " + std::to_string(to) +
                             ", kind " + std::to_string(kind));
                TTape tape(from, kind);
                // The data row's full record is kept before the change so it can be compared
                // afterwards.
                const std::string dataRecord = tape.file.GetBlockRecord(2);
                // The prompt answers No and records every message; if it stays empty, the
                // conversion neither asked nor reported anything.
                TFixedPrompt prompt(TPromptAnswer::No);
                THeaderChangeResult result =
                    ChangeHeaders(tape.file, AllRows(tape.file), to, prompt);
                EXPECT_EQ(result.changed, 1);
                EXPECT_EQ(result.failed, 0);
                EXPECT_EQ(prompt.messages, "");
                // The header is replaced in place: no row is added or removed.
                ASSERT_EQ(tape.file.Count(), 4);

                TSpectrumFile expected;
                // The expected header comes from the target family's builder, given the source
                // family so that it carries the same extras the conversion can derive.
                ASSERT_TRUE(BuildHeader(expected, to, kind, from));
                EXPECT_EQ(tape.file.GetBlockType(1), expected.GetBlockType(0));
                auto got = tape.file.GetBlockData(1);
                auto want = expected.GetBlockData(0);
                EXPECT_EQ(TByteBuffer(got.begin(), got.end()),
                          TByteBuffer(want.begin(), want.end()));
                EXPECT_EQ(tape.file.GetBlockName(1), expected.GetBlockName(0));
                EXPECT_EQ(tape.file.GetBlockInfo(1), expected.GetBlockInfo(0));
                // Neighbours and the data block are as they were.
                EXPECT_EQ(tape.file.GetBlockRecord(2), dataRecord);
                auto data = tape.file.GetBlockData(2);
                EXPECT_EQ(TByteBuffer(data.begin(), data.end()), tape.data);
                EXPECT_EQ(tape.file.GetBlockLength(0), 5);
                EXPECT_EQ(tape.file.GetBlockLength(3), 7);
                // The header at row 1 keeps block number 2, so the replacement leaves the
                // numbering as it was.
                EXPECT_EQ(tape.file.GetBlockNumber(1), 2);
                ++compared;
            }
        }
    }
    // Four source families each reach the three others with every kind, and microdrive as a source
    // reaches all four targets without the custom kind.
    EXPECT_EQ(compared, 4 * 3 * kHeaderKinds + 4 * (kHeaderKinds - 1));
}

TEST(HeaderChanger, SameFamilyAndMicrodriveTargetChangeNothing) {
    TTape tape(hfTape, hkProgramLine);
    const std::string before = tape.file.GetBlockRecord(1);
    // The flag is cleared first, so the later check sees only changes made by the calls below.
    tape.file.SetModified(false);
    TFixedPrompt prompt(TPromptAnswer::No);
    // Converting into the header's own family changes nothing, and microdrive is refused as a
    // target. Both calls report zero changes and leave the record and the modified flag alone.
    EXPECT_EQ(ChangeHeaders(tape.file, AllRows(tape.file), hfTape, prompt).changed, 0);
    EXPECT_EQ(ChangeHeaders(tape.file, AllRows(tape.file), hfMicrodrive, prompt).changed, 0);
    EXPECT_EQ(tape.file.GetBlockRecord(1), before);
    EXPECT_FALSE(tape.file.Modified());
    // Tape program with auto-start to TR-DOS.
    EXPECT_EQ(ChangeHeaders(tape.file, AllRows(tape.file), hfTrd, prompt).changed, 1);
    EXPECT_EQ(tape.file.GetBlockType(1), btTrDosProgramLineHeader);
    EXPECT_TRUE(tape.file.Modified());
}

TEST(HeaderChanger, ManyHeadersInARowNoneSkippedOrDoubled) {
    TSpectrumFile file;
    std::vector<TByteBuffer> data;
    // The header sits at row 2*kind and its data at 2*kind+1. Each data block has its own length
    // (10 + kind) and fill byte, so a shifted or doubled row shows up.
    for (int kind = 0; kind < kHeaderKinds; ++kind) {
        ASSERT_TRUE(BuildHeader(file, hfTape, kind, hfTape));
        data.push_back(TByteBuffer(10 + kind, static_cast<std::uint8_t>(kind)));
        file.AddDataBlock(btStandardData, false, data.back(), 1000);
    }
    // Adjacent headers without data between them, too.
    ASSERT_TRUE(BuildHeader(file, hfTape, hkCode, hfTape));
    ASSERT_TRUE(BuildHeader(file, hfTape, hkScreen, hfTape));
    const int count = file.Count();
    TRecordingMonitor monitor;
    TFixedPrompt prompt(TPromptAnswer::No);
    THeaderChangeResult result = ChangeHeaders(file, AllRows(file), hfDsk, prompt, &monitor);
    // Every header is changed exactly once: one for each kind plus the two adjacent headers at the
    // end.
    EXPECT_EQ(result.changed, kHeaderKinds + 2);
    EXPECT_FALSE(result.stopped);
    ASSERT_EQ(file.Count(), count);
    for (int kind = 0; kind < kHeaderKinds; ++kind) {
        // The expected type is the DSK translation of a freshly built tape header of the same
        // kind.
        EXPECT_EQ(file.GetBlockType(2 * kind), TranslateHeaderType(
                                                   [&] {
                                                       TSpectrumFile t;
                                                       BuildHeader(t, hfTape, kind, hfTape);
                                                       return t.GetBlockType(0);
                                                   }(),
                                                   hfDsk));
        auto got = file.GetBlockData(2 * kind + 1);
        EXPECT_EQ(TByteBuffer(got.begin(), got.end()), data[static_cast<std::size_t>(kind)]);
    }
    EXPECT_EQ(file.GetBlockType(count - 2), btPlus3CodeHeader);
    EXPECT_EQ(file.GetBlockType(count - 1), btPlus3ScreenHeader);
    // The monitor is started with the row count, stepped once for each row, and then finished.
    EXPECT_EQ(monitor.maximum, count);
    EXPECT_EQ(static_cast<int>(monitor.steps.size()), count);
    EXPECT_TRUE(monitor.finished);
}

TEST(HeaderChanger, OnlyTheSelectedRangeAndStoppingKeepsWhatWasDone) {
    TSpectrumFile file;
    // Eight rows: code headers at rows 0, 2, 4 and 6, each followed by 20 bytes of data.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(BuildHeader(file, hfTape, hkCode, hfTape));
        file.AddDataBlock(btStandardData, false, TByteBuffer(20, 9), 1000);
    }
    TFixedPrompt prompt(TPromptAnswer::No);
    // Rows 2..5: the second and third header with their data.
    TBlockSelection selection{2, 3, 4, 5};
    TRecordingMonitor monitor;
    monitor.stopAfter = 2; // the user stops after the second row
    THeaderChangeResult result = ChangeHeaders(file, selection, hfMgt, prompt, &monitor);
    EXPECT_TRUE(result.stopped);
    // Only the header at row 2 was changed before the stop, and stopping does not undo it.
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(file.GetBlockType(0), btCodeHeader);
    EXPECT_EQ(file.GetBlockType(2), btMgtCodeHeader);
    EXPECT_EQ(file.GetBlockType(4), btCodeHeader); // not reached
    EXPECT_EQ(file.GetBlockType(6), btCodeHeader); // not selected
    // Finish is called even when the run was stopped.
    EXPECT_TRUE(monitor.finished);
    // Nothing selected: nothing happens.
    EXPECT_EQ(ChangeHeaders(file, TBlockSelection{}, hfMgt, prompt).changed, 0);
}

TEST(HeaderChanger, RefusedHeadersStayAndAreReportedOnceNamingEachBlock) {
    // A damaged tape header whose program is longer than the whole file:
    // no variables length a disk header could hold.
    TSpectrumFile file;
    for (int i = 0; i < 3; ++i)
        file.AddDataBlock(btProgramLineHeader, false, TByteBuffer(17, 0), -1,
                          {"RUN", 10, 100, -5});
    const std::string before = file.GetBlockRecord(0);
    TFixedPrompt prompt(TPromptAnswer::No);
    // No header changes and all three count as failed; the record of row 0 stays as it was.
    THeaderChangeResult result = ChangeHeaders(file, AllRows(file), hfTrd, prompt);
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(file.GetBlockRecord(0), before);
    // One message that names every refused block and the reason.
    EXPECT_EQ(prompt.messages.find("These headers could not be changed:"), 0u);
    EXPECT_EQ(prompt.messages.rfind("These headers"), 0u);
    // Each refused block is named by its four-digit number, two spaces, its name, a colon and the
    // reason.
    for (const char* number : {"0001", "0002", "0003"})
        EXPECT_NE(prompt.messages.find(std::string(number) + "  PROGR \"RUN\" LINE 10: " +
                                       "Bad Basic program parameters!"),
                  std::string::npos)
            << prompt.messages;
}

// LINE 0 is a line like any other: every family keeps it.
TEST(HeaderChanger, AutostartLineZeroConvertsToEveryFamily) {
    // Runs from hfDsk through hfMgt, the target families other than tape.
    for (int family = hfDsk; family <= hfMgt; ++family) {
        SCOPED_TRACE(family);
        TSpectrumFile file;
        ASSERT_TRUE(AddTapeProgramLineHeader(file, 100, 0, -1, "RUN", 0));
        file.AddDataBlock(btStandardData, false, TByteBuffer(100, 0x0D), 1000);
        TFixedPrompt prompt(TPromptAnswer::No);
        THeaderChangeResult result = ChangeHeaders(file, AllRows(file), family, prompt);
        EXPECT_EQ(result.changed, 1);
        EXPECT_EQ(prompt.messages, "");
        EXPECT_EQ(file.GetBlockType(0), TranslateHeaderType(btProgramLineHeader, family));
        EXPECT_NE(file.GetBlockName(0).find("LINE 0"), std::string::npos) << file.GetBlockName(0);
        // And back to tape, still LINE 0.
        ASSERT_EQ(ChangeHeaders(file, AllRows(file), hfTape, prompt).changed, 1);
        EXPECT_EQ(file.GetBlockName(0), "PROGR \"RUN\" LINE 0");
    }
}

TEST(HeaderChanger, FactsOfAnMgtHeaderInAFolderAndItsMemoryAddress) {
    TSpectrumFile file;
    // An MGT program with memory address 30000, filed in the folder GAMES.
    ASSERT_TRUE(AddMgtProgramHeader(file, 10, 2, 30000, TMgtName{"PROG", "R", "GAMES"}));
    std::optional<THeaderFacts> facts = ReadHeaderFacts(file, 0);
    ASSERT_TRUE(facts);
    // The name fact holds only the file name, without the folder.
    EXPECT_EQ(facts->name, "PROG");
    EXPECT_EQ(facts->memoryAddress, 30000);
    EXPECT_EQ(facts->programLength, 10);
    EXPECT_EQ(facts->variablesLength, 2);
    // Row 1 does not exist, so no facts are read.
    EXPECT_FALSE(ReadHeaderFacts(file, 1));
}

} // namespace
