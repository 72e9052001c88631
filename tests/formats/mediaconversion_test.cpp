// SPDX-License-Identifier: GPL-3.0-or-later
// Files moving between tapes and disks in one save: the names each medium
// gives them, every file of the corpus tapes through each disk type and back
// with its header intact, disks checked by cpmtools, disk to disk, the
// standard blank disks, and what is named as lost.

#include "formats/builders/headerconversion.h"
#include "formats/builders/mediafilenames.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "model/textnumbers.h"
#include "shell/droppedblocks.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;

TLoadOptions Defaults() {
    TLoadOptions options;
    options.showMessages = false;
    return options;
}

bool Load(TSpectrumFile& file, const TByteBuffer& bytes, const std::string& name) {
    return LoadFile(file, bytes, name, Defaults(), nullptr, false).type != ftNone;
}

struct TSaved {
    TFileTypeId type = ftNone;
    std::string message;
    std::string questions;
    TByteBuffer bytes;
};

TSaved Save(const TSpectrumFile& file, const std::string& name,
            TPromptAnswer answer = TPromptAnswer::No) {
    TFixedPrompt prompt(answer);
    TSaveOutcome outcome = SaveToStream(file, name, ftNone, prompt);
    return {outcome.type, outcome.message, prompt.questions, std::move(outcome.bytes)};
}

// A tape file: its header's facts and its data.
struct TTapeFile {
    TBlockTypeId type = btNone;
    char trdosLetter = 0;
    int number = 0;
    std::string name;
    std::vector<std::string> values; // every value but the name
    TByteBuffer data;
};

bool IsTapeHeader(TBlockTypeId type) {
    return type >= btProgramHeader && type <= btScreenHeader;
}

// The files of a tape made only of header + data pairs whose lengths agree
// (flag 0 headers, flag FF data); nothing for any other tape.
std::optional<std::vector<TTapeFile>> PairedFiles(const TSpectrumFile& tape) {
    std::vector<TTapeFile> files;
    int index = 0;
    while (index < tape.Count() && FileInformationTypes().Contains(tape.GetBlockType(index)))
        ++index;
    for (; index < tape.Count(); index += 2) {
        TBlockTypeId type = tape.GetBlockType(index);
        if (!IsTapeHeader(type) || index + 1 >= tape.Count() ||
            tape.GetBlockType(index + 1) != btStandardData)
            return std::nullopt;
        std::optional<THeaderFacts> facts = ReadHeaderFacts(tape, index);
        if (!facts) return std::nullopt;
        int announced = facts->kind <= hkProgramLine ? facts->programLength + facts->variablesLength
                        : facts->kind == hkScreen    ? 6912
                                                     : facts->length;
        if (announced != tape.GetBlockLength(index + 1)) return std::nullopt;
        TBlockValues values = tape.GetBlockValues(index).values;
        TTapeFile file{type, TrdosLetterOf(*facts), tape.GetBlockNumber(index), values.empty() ? "" : values[0], {},
                       tape.GetBlockDataCopy(index + 1)};
        if (!values.empty()) file.values.assign(values.begin() + 1, values.end());
        files.push_back(std::move(file));
    }
    if (files.empty()) return std::nullopt;
    return files;
}

std::vector<fs::path> CorpusTapes() {
    std::vector<fs::path> tapes = SampleFiles("tap", ".tap");
    return tapes;
}

struct TDiskType {
    const char* extension;
    int family;
};
constexpr TDiskType kDiskTypes[] = {{"dsk", hfDsk}, {"trd", hfTrd}, {"scl", hfTrd}, {"mgt", hfMgt}};

} // namespace

TEST(MediumNames, FittedToEachMedium) {
    struct TCase {
        int family;
        const char* name;
        const char* fitted;
    };
    const TCase cases[] = {
        // +3DOS: 8.3 upper case, CP/M's characters only, no extension added.
        {hfDsk, "game      ", "GAME"},
        {hfDsk, "my game", "MYGAME"},
        {hfDsk, "game.bin", "GAME.BIN"},
        {hfDsk, "longername", "LONGERNA"},
        {hfDsk, "hello.world", "HELLO.WOR"},
        {hfDsk, "a*b?c<d>", "ABCD"},
        {hfDsk, "{x}~!#$%&'()-@^_", "{X}~!#$%"},
        {hfDsk, "x.&'()-@^_", "X.&'("},
        {hfDsk, "3D     .DA", "3D.DA"},
        {hfDsk, "caf\xe9", "CAF"},
        {hfDsk, "***", ""},
        {hfDsk, "", ""},
        // TR-DOS: 8 characters as they are.
        {hfTrd, "longername", "longerna"},
        {hfTrd, "Game", "Game"},
        {hfTrd, "a b.c   ", "a b.c"},
        // +D: 10 characters; a "/" would read as a folder.
        {hfMgt, "Eur./Afri.", "Eur.Afri."},
        {hfMgt, "exactly 10", "exactly 10"},
        // Tape: 10 characters.
        {hfTape, "KEYWORDS.TXT", "KEYWORDS.T"},
        {hfTape, "GAME.BAS", "GAME.BAS"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FitNameToMedium(c.name, c.family), c.fitted) << c.family << " " << c.name;
}

TEST(MediumNames, EmptyNamesAndCollisions) {
    TMediumNames plus3(hfDsk);
    EXPECT_EQ(plus3.Take("game", 3), "GAME");
    EXPECT_EQ(plus3.Take("GAME  ", 5), "GAME~1");
    EXPECT_EQ(plus3.Take("game", 7), "GAME~2");
    EXPECT_EQ(plus3.Take("longername", 9), "LONGERNA");
    EXPECT_EQ(plus3.Take("longernamex", 11), "LONGER~1");
    EXPECT_EQ(plus3.Take("file.bin", 13), "FILE.BIN");
    EXPECT_EQ(plus3.Take("file.bin", 15), "FILE~1.BIN");
    EXPECT_EQ(plus3.Take("", 17), "BLOCK017");
    EXPECT_EQ(plus3.Take("???", 17), "BLOCK0~1");
    plus3.Keep("KEPT");
    EXPECT_EQ(plus3.Take("kept", 19), "KEPT~1");

    TMediumNames trdos(hfTrd);
    EXPECT_EQ(trdos.Take("game", 1, 'B'), "game");
    EXPECT_EQ(trdos.Take("game", 2, 'C'), "game"); // another type letter: another file
    EXPECT_EQ(trdos.Take("game", 3, 'C'), "game~1");
    EXPECT_EQ(trdos.Take("longname", 4, 'C'), "longname");
    EXPECT_EQ(trdos.Take("longname", 5, 'C'), "longna~1");

    TMediumNames plusD(hfMgt);
    EXPECT_EQ(plusD.Take("Game", 1), "Game");
    EXPECT_EQ(plusD.Take("GAME", 2), "GAME~1"); // the +D finds names whatever their case

    TMediumNames tape(hfTape);
    EXPECT_EQ(tape.Take("game", 1), "game");
    EXPECT_EQ(tape.Take("game", 2), "game"); // a tape holds both
    EXPECT_EQ(tape.Take("", 3), "");
}

// Every paired tape of the corpus through every disk type and back.
TEST(MediaConversion, CorpusTapesThroughEveryDiskTypeAndBack) {
    int compared = 0;
    for (const fs::path& path : CorpusTapes()) {
        TSpectrumFile tape;
        if (!Load(tape, ReadBytes(path), path.filename().string())) continue;
        std::optional<std::vector<TTapeFile>> files = PairedFiles(tape);
        if (!files) continue;
        for (const TDiskType& disk : kDiskTypes) {
            SCOPED_TRACE(path.filename().string() + " as " + disk.extension);
            TSaved written = Save(tape, std::string("x.") + disk.extension);
            if (written.type == ftNone && written.message.find("do not fit") != std::string::npos)
                continue;
            ASSERT_NE(written.type, ftNone) << written.message;
            EXPECT_EQ(written.questions, ""); // nothing is lost
            TSpectrumFile onDisk;
            ASSERT_TRUE(Load(onDisk, written.bytes, std::string("x.") + disk.extension));
            TSaved back = Save(onDisk, "y.tap");
            ASSERT_NE(back.type, ftNone) << back.message;
            EXPECT_EQ(back.questions, "");
            TSpectrumFile again;
            ASSERT_TRUE(Load(again, back.bytes, "y.tap"));
            std::optional<std::vector<TTapeFile>> returned = PairedFiles(again);
            ASSERT_TRUE(returned);
            ASSERT_EQ(returned->size(), files->size());
            TMediumNames names(disk.family);
            for (std::size_t i = 0; i < files->size(); ++i) {
                const TTapeFile& before = (*files)[i];
                const TTapeFile& after = (*returned)[i];
                SCOPED_TRACE(before.name);
                EXPECT_EQ(after.type, before.type);
                EXPECT_EQ(after.values, before.values);
                EXPECT_EQ(after.data, before.data);
                std::string onMedium = names.Take(before.name, before.number, before.trdosLetter);
                EXPECT_EQ(after.name, FitNameToMedium(onMedium, hfTape));
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 40);
}

namespace {

// cpmtools' own definition of the +3 single-sided disk, for a folder of its own.
constexpr const char* kPlus3Diskdef =
    "diskdef pcw\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n"
    "  skew 1\n  boottrk 1\n  os 3\nend\n"
    "diskdef cf2dd\n  seclen 512\n  tracks 160\n  sectrk 9\n  blocksize 2048\n  maxdir 256\n"
    "  skew 1\n  boottrk 1\n  os 3\nend\n";

} // namespace

// The disks we make from tapes are read by cpmtools: every file is there
// with a +3DOS header saying what the tape header said, then the tape's data.
TEST(MediaConversion, CpmtoolsReadsDisksMadeFromTapes) {
    for (const char* peer : {"cpmls", "cpmcp"}) REQUIRE_PEER(peer);
    int compared = 0;
    for (const fs::path& path : CorpusTapes()) {
        TSpectrumFile tape;
        if (!Load(tape, ReadBytes(path), path.filename().string())) continue;
        if (!PairedFiles(tape)) continue;
        SCOPED_TRACE(path.filename().string());
        TSaved written = Save(tape, "x.dsk");
        if (written.type == ftNone) continue; // larger than any +3 disk
        TSpectrumFile disk;
        ASSERT_TRUE(Load(disk, written.bytes, "x.dsk"));
        const bool doubleSided =
            disk.GetBlockInfo(disk.FindBlockOfType(0, btDiskFormatSides)) == "Sides:2";

        TScratchFolder folder;
        std::ofstream(folder / "diskdefs") << kPlus3Diskdef;
        WriteBytes(folder / "x.dsk", written.bytes);
        fs::create_directory(folder / "out");
        std::string cpm = std::string("cd ") + Quoted(folder.Path()) + " && ";
        std::string format = doubleSided ? "cf2dd" : "pcw";
        TPeerRun listed = RunPeer(cpm + "cpmls -f " + format + " -T edsk x.dsk");
        ASSERT_EQ(listed.exitCode, 0) << listed.output;
        TPeerRun copied = RunPeer(cpm + "cpmcp -f " + format + " -T edsk x.dsk '0:*' out/");
        ASSERT_EQ(copied.exitCode, 0) << copied.output;

        // Each header block of the disk and the file cpmtools copied out.
        for (int i = 0; i + 1 < disk.Count(); ++i) {
            if (!HeaderFamilyOf(disk.GetBlockType(i)) ||
                *HeaderFamilyOf(disk.GetBlockType(i)) != hfDsk)
                continue;
            std::string name = disk.GetBlockValues(i).values.at(0);
            EXPECT_NE(listed.output.find(AsciiLowerCase(name)), std::string::npos)
                << name << " not in " << listed.output;
            TByteBuffer copy = ReadBytes(folder / "out" / AsciiLowerCase(name));
            TByteBuffer header = disk.GetBlockDataCopy(i); // name record + 128 bytes
            TByteBuffer data = disk.GetBlockDataCopy(i + 1);
            const std::size_t kNameRecord = header.size() - 128;
            ASSERT_GE(copy.size(), 128 + data.size());
            EXPECT_TRUE(std::equal(header.begin() + static_cast<std::ptrdiff_t>(kNameRecord),
                                   header.end(), copy.begin()));
            EXPECT_TRUE(std::equal(data.begin(), data.end(), copy.begin() + 128));
            ++compared;
        }
        // The tape headers and the +3DOS headers say the same, file by file.
        std::vector<int> tapeHeaders;
        for (int i = 0; i < tape.Count(); ++i)
            if (IsTapeHeader(tape.GetBlockType(i))) tapeHeaders.push_back(i);
        std::size_t fileIndex = 0;
        for (int i = 0; i + 1 < disk.Count(); ++i) {
            std::optional<THeaderFamily> family = HeaderFamilyOf(disk.GetBlockType(i));
            if (!family || *family != hfDsk) continue;
            ASSERT_LT(fileIndex, tapeHeaders.size());
            TByteBuffer tapeHeader = tape.GetBlockDataCopy(tapeHeaders[fileIndex]);
            TByteBuffer plus3 = disk.GetBlockDataCopy(i);
            const std::size_t at = plus3.size() - 128;
            constexpr std::size_t kTypeAt = 15, kTapeWordsAt = 11;
            auto word = [](const TByteBuffer& b, std::size_t at) { return b[at] | b[at + 1] << 8; };
            const std::uint8_t type = tapeHeader[0];
            EXPECT_EQ(plus3[at + kTypeAt], type);
            const std::size_t words = at + kTypeAt + 1;
            EXPECT_EQ(word(plus3, words), word(tapeHeader, kTapeWordsAt)); // length
            int tapeParam1 = word(tapeHeader, kTapeWordsAt + 2);
            int diskParam1 = word(plus3, words + 2);
            switch (type) {
            case 0: // auto-start line (any word from 32768 on is none), program length
                if (tapeParam1 < 32768)
                    EXPECT_EQ(diskParam1, tapeParam1);
                else
                    EXPECT_GE(diskParam1, 32768);
                EXPECT_EQ(word(plus3, words + 4), word(tapeHeader, kTapeWordsAt + 4));
                break;
            case 1:
            case 2: // the array's name
                EXPECT_EQ(diskParam1 >> 8, tapeParam1 >> 8);
                break;
            default: // the start address
                EXPECT_EQ(diskParam1, tapeParam1);
                break;
            }
            ++fileIndex;
        }
        EXPECT_EQ(fileIndex, tapeHeaders.size());
    }
    EXPECT_GT(compared, 20);
}

namespace {

// The name and content of every file of a disk list, in order: each header
// with the data block of its group.
std::vector<std::pair<std::string, TByteBuffer>> DiskFiles(const TSpectrumFile& disk) {
    std::vector<std::pair<std::string, TByteBuffer>> files;
    for (int i = 0; i + 1 < disk.Count(); ++i) {
        TBlockTypeId type = disk.GetBlockType(i), next = disk.GetBlockType(i + 1);
        bool body = next == btStandardData || next == btExtendedData || next == btFragmentData;
        if (!body || type == btStandardData || disk.GetBlockNumber(i) != disk.GetBlockNumber(i + 1))
            continue;
        files.emplace_back(disk.GetBlockValues(i).values.at(0), disk.GetBlockDataCopy(i + 1));
    }
    return files;
}

} // namespace

// A disk saved as another disk type and back keeps every file's bytes, and
// its name where the other type can hold it.
TEST(MediaConversion, DiskToOtherDiskAndBack) {
    struct TCase {
        const char* sample;   // folder/file of the shared corpus
        const char* through;  // the other type
        std::map<std::string, std::string> renamed; // names that come back changed
    };
    const TCase cases[] = {
        // A +3 file without a header comes back as CODE.
        {"dsk/peer_libdsk_plus3.dsk",
         "trd",
         {{"FLASH.BIN", "FLASH.BI"}, {"KEYWORDS.TXT", "KEYWORDS"}}}, // TR-DOS: 8 characters
        {"trd/zxtune_chimoran.trd", "mgt", {}},
        {"trd/sjasmplus_trd_savetrd2.trd", "dsk", {{"s15bug", "S15BUG"}, {"s15", "S15"}}}, // +3: upper case
        {"mgt/fuse_success.mgt", "trd", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " through " + c.through);
        fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / c.sample;
        REQUIRE_SAMPLES(fs::exists(path), c.sample);
        const std::string extension = path.extension().string().substr(1);
        TSpectrumFile original;
        ASSERT_TRUE(Load(original, ReadBytes(path), path.filename().string()));
        TSaved other = Save(original, std::string("x.") + c.through, TPromptAnswer::Yes);
        ASSERT_NE(other.type, ftNone) << other.message;
        TSpectrumFile middle;
        ASSERT_TRUE(Load(middle, other.bytes, std::string("x.") + c.through));
        TSaved back = Save(middle, "y." + extension, TPromptAnswer::Yes);
        ASSERT_NE(back.type, ftNone) << back.message;
        TSpectrumFile returned;
        ASSERT_TRUE(Load(returned, back.bytes, "y." + extension));

        auto before = DiskFiles(original), after = DiskFiles(returned);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            std::string expected = before[i].first;
            if (auto it = c.renamed.find(expected); it != c.renamed.end()) expected = it->second;
            EXPECT_EQ(after[i].first, expected);
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
        }
    }
}

namespace {

// A tape of count code files of size bytes each.
void AddCodeFiles(TSpectrumFile& tape, int count, int size) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(AddTapeCodeHeader(tape, 32768, size, 1000, "part" + std::to_string(i)));
        tape.AddDataBlock(btStandardData, false, TByteBuffer(static_cast<std::size_t>(size),
                                                             static_cast<std::uint8_t>(i)),
                          1000);
    }
}

std::string SidesOf(const TSpectrumFile& disk) {
    return disk.GetBlockInfo(disk.FindBlockOfType(0, btDiskFormatSides));
}

} // namespace

TEST(MediaConversion, SmallestStandardDiskThatHoldsTheFiles) {
    TSpectrumFile small, large, huge;
    AddCodeFiles(small, 2, 1000);
    AddCodeFiles(large, 5, 40000); // more than 173K: the double-sided disk
    AddCodeFiles(huge, 20, 40000); // more than any +3 disk
    TSpectrumFile disk;
    TSaved written = Save(small, "x.dsk");
    ASSERT_NE(written.type, ftNone) << written.message;
    ASSERT_TRUE(Load(disk, written.bytes, "x.dsk"));
    EXPECT_EQ(SidesOf(disk), "Sides:1");

    written = Save(large, "x.dsk");
    ASSERT_NE(written.type, ftNone) << written.message;
    TSpectrumFile bigDisk;
    ASSERT_TRUE(Load(bigDisk, written.bytes, "x.dsk"));
    EXPECT_EQ(SidesOf(bigDisk), "Sides:2");
    EXPECT_EQ(DiskFiles(bigDisk).size(), 5u);

    for (const char* type : {"x.dsk", "x.trd", "x.mgt"}) {
        SCOPED_TRACE(type);
        written = Save(huge, type);
        EXPECT_EQ(written.type, ftNone);
        EXPECT_TRUE(written.bytes.empty());
        EXPECT_NE(written.message.find("The files do not fit on a standard disk of this type"),
                  std::string::npos)
            << written.message;
        EXPECT_NE(written.message.find("bytes"), std::string::npos);
    }
    EXPECT_NE(Save(huge, "x.dsk").message.find("+3 disk (720K, double-sided)"), std::string::npos);
}

TEST(MediaConversion, DataWithoutHeaderBecomesCodeAtItsAddress) {
    TSpectrumFile tape;
    tape.AddDataBlock(btStandardData, false, TByteBuffer(300, 7), 1000);
    tape.AddDataBlock(btCustomData, false, TByteBuffer(20, 8), 1000, {0x42});
    for (const TDiskType& disk : kDiskTypes) {
        SCOPED_TRACE(disk.extension);
        TSaved written = Save(tape, std::string("x.") + disk.extension, TPromptAnswer::Yes);
        ASSERT_NE(written.type, ftNone) << written.message;
        // The custom flag cannot go on a disk: the user was asked.
        EXPECT_NE(written.questions, "");
        TSpectrumFile onDisk;
        ASSERT_TRUE(Load(onDisk, written.bytes, std::string("x.") + disk.extension));
        auto files = DiskFiles(onDisk);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].second, TByteBuffer(300, 7));
        EXPECT_EQ(files[1].second, TByteBuffer(20, 8));
        EXPECT_EQ(AsciiUpperCase(files[0].first).rfind("BLOCK001", 0), 0u) << files[0].first;
        int header = onDisk.FindBlockOfTypes(
            0, TBlockTypeSet{btPlus3CodeHeader, btTrDosCodeHeader, btMgtCodeHeader});
        ASSERT_GE(header, 0);
        EXPECT_NE(onDisk.GetBlockName(header).find("CODE 32768,300"), std::string::npos);
    }
}

// The question names only what is really left out: a disk saved as a tape
// names nothing, a tape with a tone saved as a disk names the tone alone.
TEST(MediaConversion, OnlyBlocksReallyLeftOutAreNamed) {
    TSpectrumFile tape;
    AddCodeFiles(tape, 2, 100);
    TSaved disk = Save(tape, "x.dsk");
    ASSERT_NE(disk.type, ftNone) << disk.message;
    TSpectrumFile diskList;
    ASSERT_TRUE(Load(diskList, disk.bytes, "x.dsk"));
    EXPECT_TRUE(DroppedBlocks(diskList, ftTap, "y.tap").empty());
    EXPECT_TRUE(DroppedBlocks(diskList, ftTzx, "y.tzx").empty());
    TSaved backToTape = Save(diskList, "y.tzx");
    EXPECT_NE(backToTape.type, ftNone);
    EXPECT_EQ(backToTape.questions, "");

    tape.AddItem(btText, false, {"a text"});
    EXPECT_TRUE(DroppedBlocks(tape, ftDsk, "x.dsk") == std::vector<int>{4});
}

// A +3 disk with a tape's files added to it saves in one step: the disk's
// own files keep their places, the tape's get +3DOS headers beside them.
TEST(MediaConversion, DiskWithATapeImportedSavesWithEveryFile) {
    fs::path path = fs::path(TAPELOOM_SHARED_TESTDATA) / "dsk/peer_libdsk_plus3.dsk";
    REQUIRE_SAMPLES(fs::exists(path), "dsk/peer_libdsk_plus3.dsk");
    TSpectrumFile disk;
    ASSERT_TRUE(Load(disk, ReadBytes(path), "disk.dsk"));
    const auto before = DiskFiles(disk);
    AddCodeFiles(disk, 2, 500);
    TSaved written = Save(disk, "disk.dsk");
    ASSERT_NE(written.type, ftNone) << written.message;
    EXPECT_EQ(written.questions, "");
    TSpectrumFile read;
    ASSERT_TRUE(Load(read, written.bytes, "disk.dsk"));
    auto after = DiskFiles(read);
    ASSERT_EQ(after.size(), before.size() + 2);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after[before.size()].first, "PART0");
    EXPECT_EQ(after[before.size() + 1].second, TByteBuffer(500, 1));
}
