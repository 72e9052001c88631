// SPDX-License-Identifier: GPL-3.0-or-later
// Disk images cut short: opening one says so, the files that lost sectors
// are fragments holding the bytes that are there (never made-up zeros), and
// saving lays the files out on a sound disk from which the complete ones
// read back as they were. DSK and TRD, from the shared corpus and made here.

#include "dsktestutil.h"
#include "trdostestutil.h"

#include "formats/builders/plus3headerbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"
#include "formats/disk/diskgeometry.h"
#include "formats/loadsave.h"
#include "model/filetypes.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

constexpr std::string_view kCorrupt = "Image is corrupt!";

struct TDiskFile {
    TBlockTypeId headerType = btNone;
    TBlockTypeId bodyType = btNone;
    TByteBuffer body;
};

// The files of a list (header types 133-141 and 160-167) by their disk name:
// the name record of a +3DOS header block, the name and type letter of a
// TR-DOS one. (A +3 file cut before the end of its header has none left.)
std::map<std::string, TDiskFile> FilesOf(const TSpectrumFile& file) {
    std::map<std::string, TDiskFile> files;
    for (int i = 0; i + 1 < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        bool plus3 = type >= 133 && type <= 141;
        if (!plus3 && (type < 160 || type > 167)) continue;
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        std::string name(data.begin(),
                         data.begin() + std::min<std::size_t>(plus3 ? 12 : 9, data.size()));
        files[name] = {type, file.GetBlockType(i + 1), file.GetBlockDataCopy(i + 1)};
    }
    return files;
}

bool IsFragment(TBlockTypeId type) {
    return type == btFragmentData || type == btExtendedFragmentData;
}

bool StartsWith(const TByteBuffer& bytes, const TByteBuffer& prefix) {
    return prefix.size() <= bytes.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

struct TCutCase {
    std::string what;
    TByteBuffer whole;
    std::size_t cut;       // bytes kept
    const char* name;      // the file name the loads see
    TFileTypeId saveAs[2]; // the types the rescue is saved as (ftNone: unused)
};

void CheckCut(const TCutCase& c) {
    SCOPED_TRACE(c.what);
    TSpectrumFile whole;
    TLoadOutcome loadedWhole = LoadFile(whole, c.whole, c.name, TLoadOptions{});
    ASSERT_NE(loadedWhole.type, ftNone) << loadedWhole.message;
    ASSERT_EQ(loadedWhole.message, "");
    std::map<std::string, TDiskFile> original = FilesOf(whole);

    TByteBuffer bytes(c.whole.begin(), c.whole.begin() + static_cast<std::ptrdiff_t>(c.cut));
    TSpectrumFile cut;
    TFixedPrompt shown(TPromptAnswer::Yes);
    TLoadOutcome loaded = LoadFile(cut, bytes, c.name, TLoadOptions{}, nullptr, true, &shown);
    ASSERT_EQ(loaded.type, loadedWhole.type) << loaded.message;
    // It says so, in the load's message and to the user.
    EXPECT_EQ(loaded.message.rfind(kCorrupt, 0), 0u) << loaded.message;
    EXPECT_NE(loaded.message.find("listed as fragment data"), std::string::npos);
    EXPECT_EQ(shown.messages, loaded.message + "\n");

    // Complete files are the originals; the others are fragments holding
    // what is there of them.
    std::map<std::string, TDiskFile> files = FilesOf(cut);
    int complete = 0, fragments = 0;
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(original.count(name), 1u);
        const TByteBuffer& before = original[name].body;
        if (IsFragment(file.bodyType)) {
            ++fragments;
            EXPECT_LT(file.body.size(), before.size());
            EXPECT_TRUE(StartsWith(before, file.body));
        } else {
            ++complete;
            EXPECT_EQ(file.body, before);
        }
    }
    EXPECT_GT(complete, 0);
    EXPECT_GT(fragments, 0);
    EXPECT_EQ(
        loaded.message.find(std::to_string(fragments) + (fragments == 1 ? " file" : " files")),
        std::string(kCorrupt).size() + 2)
        << loaded.message;

    // Saved, the files go on a sound disk: the complete ones as they were,
    // the fragments still fragments.
    for (TFileTypeId type : c.saveAs) {
        if (type == ftNone) continue;
        SCOPED_TRACE("saved as " + FileTypeEntry(type).extensions.front());
        TFixedPrompt prompt(TPromptAnswer::Yes);
        std::string name = "rescued." + FileTypeEntry(type).extensions.front();
        TSaveOutcome saved = SaveAsFileType(cut, name, type, prompt);
        ASSERT_EQ(saved.type, type) << saved.message;
        EXPECT_EQ(prompt.questions, "");
        TSpectrumFile rescued;
        TLoadOutcome again = LoadFile(rescued, saved.bytes, name, TLoadOptions{});
        ASSERT_EQ(again.type, type) << again.message;
        EXPECT_EQ(again.message, "");
        std::map<std::string, TDiskFile> back = FilesOf(rescued);
        ASSERT_EQ(back.size(), files.size());
        for (const auto& [fileName, file] : files) {
            SCOPED_TRACE(fileName);
            ASSERT_EQ(back.count(fileName), 1u);
            // A fragment stays one where a header tells how long the file
            // is; a headerless +3 file has nothing that could say so.
            if (file.headerType != btPlus3Headerless)
                EXPECT_EQ(IsFragment(back[fileName].bodyType), IsFragment(file.bodyType));
            if (IsFragment(file.bodyType))
                EXPECT_TRUE(StartsWith(back[fileName].body, file.body));
            else
                EXPECT_EQ(back[fileName].body, file.body);
        }
    }
}

TByteBuffer MadeDsk() {
    TSpectrumFile list;
    dsktest::NewDiskList(list);
    for (int i = 0; i < 8; ++i) {
        int length = 3000 + 700 * i;
        EXPECT_TRUE(
            AddPlus3CodeHeader(list, 32768, length, "FILE" + std::to_string(i) + ".BIN", "..."));
        list.AddDataBlock(btStandardData, true,
                          dsktest::Pattern(static_cast<std::size_t>(length), i), -1);
    }
    dsktest::AddHeaderless(list, "LAST.TXT", dsktest::Pattern(9000, 99));
    return dsktest::SaveDsk(list);
}

TByteBuffer MadeTrd() {
    TSpectrumFile list;
    trdostest::AddTrdGeometry(list, "TR-DOS (single-sided, 40 tracks)", 1, 40);
    for (int i = 0; i < 6; ++i) {
        int length = 5000 + 900 * i;
        EXPECT_TRUE(AddTrdosCodeHeader(list, 25000, length, "code" + std::to_string(i)));
        list.AddDataBlock(btStandardData, true,
                          trdostest::Pattern(static_cast<std::size_t>(length), i), -1);
    }
    EXPECT_TRUE(AddTrdosProgramLineHeader(list, 4000, 100, 0, "boot"));
    list.AddDataBlock(btStandardData, true, trdostest::Pattern(4100, 7), -1);
    return trdostest::Write(list, ftTrd);
}

} // namespace

TEST(DamagedImages, CutDisksMadeHereSaySoAndAreRescued) {
    TByteBuffer dsk = MadeDsk();
    TByteBuffer trd = MadeTrd();
    const TCutCase cases[] = {
        // Track 4 of 40 ends inside FILE2.BIN; the rest of the disk is gone.
        {"DSK cut inside a track", dsk, 256 + 4 * 4864 + 256 + 1000, "cut.dsk", {ftDsk}},
        {"DSK cut inside a track's signature", dsk, 256 + 5 * 4864 + 6, "cut.dsk", {ftDsk}},
        // Sectors 16 on (track 1) hold the files in list order.
        // Track 1 on: the files of 20, 24, 27, 31 ... sectors.
        {"TRD cut after a whole sector", trd, (16 + 20 + 24 + 10) * 256, "cut.trd", {ftTrd, ftScl}},
        {"TRD cut inside a sector",
         trd,
         (16 + 20 + 24 + 27 + 5) * 256 + 100,
         "cut.trd",
         {ftTrd, ftScl}},
    };
    for (const TCutCase& c : cases)
        CheckCut(c);
}

TEST(DamagedImages, CutDisksOfTheSharedCorpusSaySoAndAreRescued) {
    std::filesystem::path folder = TAPELOOM_SHARED_TESTDATA;
    std::filesystem::path dsk = folder / "dsk" / "peer_libdsk_plus3.dsk";
    std::filesystem::path trd = folder / "trd" / "zxtune_chimoran.trd";
    REQUIRE_SAMPLES(std::filesystem::exists(dsk) && std::filesystem::exists(trd),
                    dsk.string() + ", " + trd.string());
    const TCutCase cases[] = {
        // Track 1 keeps its first 7 sectors: FLASH.BIN, and KEYWORDS.TXT's first unit.
        {"libdsk's +3 disk", ReadBytes(dsk), 256 + 4864 + 256 + 7 * 512, "cut.dsk", {ftDsk}},
        {"a TR-DOS demo disk", ReadBytes(trd), 300000, "cut.trd", {ftTrd, ftScl}},
    };
    for (const TCutCase& c : cases)
        CheckCut(c);
}

// A TRD shorter than its disk whose files all lie in it is no damage: some
// programs store only the tracks in use.
TEST(DamagedImages, ATrdHoldingAllItsFilesIsSoundThoughShort) {
    TByteBuffer trd = MadeTrd();
    std::size_t used = 16 * 256;
    for (int i = 0; i < 6; ++i)
        used += static_cast<std::size_t>((5000 + 900 * i + 255) / 256 * 256);
    used += (4100 + 4 + 255) / 256 * 256;
    trd.resize(used);
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, trd, "short.trd", TLoadOptions{});
    ASSERT_EQ(loaded.type, ftTrd);
    EXPECT_EQ(loaded.message, "");
    for (const auto& [name, body] : FilesOf(file))
        EXPECT_FALSE(IsFragment(body.bodyType)) << name;
    trd.pop_back();
    TSpectrumFile cut;
    loaded = LoadFile(cut, trd, "cut.trd", TLoadOptions{});
    EXPECT_EQ(loaded.message.rfind(kCorrupt, 0), 0u) << loaded.message;
}
