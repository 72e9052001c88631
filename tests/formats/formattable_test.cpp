// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/contentchecks.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

fs::path Shared(std::string_view relative) {
    return fs::path(TAPELOOM_SHARED_TESTDATA) / relative;
}

TEST(FormatTable, EveryDescriptorNamesOneKnownType) {
    std::set<int> seen;
    for (const TFormatDescriptor& format : FormatTable()) {
        // Archive kinds are looked into, not read (see the archive kinds' tests).
        if (format.IsArchiveKind()) {
            EXPECT_FALSE(format.reader || format.writer) << format.archive.name;
            continue;
        }
        EXPECT_TRUE(IsValidFileType(format.fileType)) << format.fileType;
        EXPECT_TRUE(seen.insert(format.fileType).second) << "twice: " << format.fileType;
        EXPECT_TRUE(format.reader || format.writer) << format.fileType;
        // A type is recognised by content only when it can also be read.
        if (format.contentCheck) {
            EXPECT_TRUE(format.reader) << format.fileType;
        }
    }
}

TEST(FormatTable, SaveAsOffersExactlyTheWritableTypes) {
    // Saving to a type the dialog offers never fails for want of a writer;
    // saving to any other type is refused with the program's message.
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{0xFF, 1, 2, 0xFC}, -1);
    int offered = 0;
    for (int number = 0; number <= kFileTypeCount + 1; ++number) {
        TFileTypeId type = FileTypeOfNumber(number);
        bool inDialog = SaveAsFileTypes().count(type) == 1;
        EXPECT_EQ(IsWritableFileType(type), inDialog) << number;
        std::string name = inDialog ? "x." + FileTypeEntry(type).extensions.front() : "x.out";
        TFixedPrompt yes(TPromptAnswer::Yes);
        TSaveOutcome saved = SaveAsFileType(file, name, type, yes);
        bool refused = saved.message == "*.out-files cannot be saved directly! Try saving to "
                                        "another file format.";
        EXPECT_EQ(refused, !inDialog) << name << " (" << number << "): " << saved.message;
        offered += inDialog ? 1 : 0;
    }
    EXPECT_GT(offered, 0);
}

TEST(FormatTable, NameRulesForSharedExtensionsAndFixedSizes) {
    TByteBuffer warajevo(0x40, 0);
    const std::uint8_t head[12] = {0x13, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), warajevo.begin());
    TByteBuffer tap{0x13, 0, 0, 3, 'n', 'a', 'm', 'e', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0};
    TByteBuffer shortWarajevo(warajevo.begin(), warajevo.begin() + 0x18);
    const struct {
        int fromName;
        TByteBuffer bytes;
        int expected;
    } cases[] = {
        {ftTap, warajevo, ftWarajevo},
        {ftTap, tap, ftTap},
        {ftTap, shortWarajevo, ftTap}, // offsets beyond the file
        {ftTap, TByteBuffer{1, 2}, ftTap},
        {ftDsk, TByteBuffer(819200), ftImg},
        {ftDsk, TByteBuffer(819199), ftDsk},
        {ftMdr, TByteBuffer(137923), ftMdr},
        {ftMdr, TByteBuffer(137922), ftNone},
        {ftNone, tap, ftNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveLoadType(FileTypeOfNumber(c.fromName), c.bytes), c.expected)
            << c.fromName << " " << c.bytes.size();
}

// Files named as something they are not open as what their bytes say.
TEST(LoadFile, RecognisesWronglyNamedFilesByContent) {
    const struct {
        const char* sample;
        const char* misleadingName;
        int expected;
    } cases[] = {
        {"tzx/lsp_complete-tzx.tzx", "game.tap", ftTzx},
        {"pzx/peer_tap2pzx_keywords.pzx", "game.tzx", ftPzx},
        {"tap/gospeccy_hello.tap", "game.tzx", ftTap},
        {"szx/peer_snapconv_fire.szx", "game.z80", ftSzx},
        {"sna/gospeccy_fire.sna", "game.z80", ftSna},
        {"csw/synth_v200_rle.csw", "game.pzx", ftCsw},
        {"tzx/lsp_complete-tzx.tzx", "game", ftTzx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        REQUIRE_SAMPLES(fs::exists(Shared(c.sample)), c.sample);
        TByteBuffer bytes = ReadBytes(Shared(c.sample));
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, c.misleadingName, TLoadOptions{});
        EXPECT_EQ(loaded.type, c.expected) << loaded.message;
        EXPECT_GT(file.Count(), 0);
        // The same list as under its own name.
        TSpectrumFile proper;
        LoadFile(proper, bytes, fs::path(c.sample).filename().string(), TLoadOptions{});
        EXPECT_EQ(file.Count(), proper.Count());
    }
}

// The signature says what a file is before the name does; a damaged file
// that carries one gets the message of the reader it names.
TEST(LoadFile, ASignatureComesBeforeTheNameAndNamesTheFault) {
    REQUIRE_SAMPLES(fs::exists(Shared("tzx/lsp_complete-tzx.tzx")), "tzx/lsp_complete-tzx.tzx");
    TByteBuffer tzx = ReadBytes(Shared("tzx/lsp_complete-tzx.tzx"));
    std::vector<TFileTypeId> types = LoadTypeCandidates("game.tap", tzx);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], ftTzx);
    EXPECT_EQ(types[1], ftTap);
    EXPECT_EQ(std::count(types.begin(), types.end(), ftTzx), 1);
    // Without a signature the name comes first.
    TByteBuffer tap{3, 0, 0xFF, 1, 0xFE};
    EXPECT_EQ(LoadTypeCandidates("game.tap", tap).front(), ftTap);
    EXPECT_TRUE(LoadTypeCandidates("game.xyz", TByteBuffer{1, 2, 3}).empty());

    TByteBuffer cut(tzx.begin(), tzx.end() - 3);
    TSpectrumFile asTzx, asTap;
    TLoadOutcome named = LoadFile(asTzx, cut, "game.tzx", TLoadOptions{});
    ASSERT_EQ(named.type, ftNone);
    TLoadOutcome misnamed = LoadFile(asTap, cut, "game.tap", TLoadOptions{});
    EXPECT_EQ(misnamed.type, ftNone);
    EXPECT_EQ(misnamed.message, named.message);
    // A TAP cut short keeps its own reader's message.
    TByteBuffer cutTap{3, 0, 0xFF, 1, 0xFE, 9, 0, 0xFF, 1};
    TSpectrumFile file;
    EXPECT_EQ(LoadFile(file, cutTap, "cut.tap", TLoadOptions{}).message, "Invalid block length!");
}

TEST(LoadFile, AFailedLoadLeavesTheListAsItWas) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
    // A TAP whose second record is cut short: the reader refuses it after a block.
    TByteBuffer cut{3, 0, 0xFF, 1, 0xFE, 9, 0, 0xFF, 1};
    TLoadOutcome loaded = LoadFile(file, cut, "cut.tap", TLoadOptions{});
    EXPECT_EQ(loaded.type, ftNone);
    EXPECT_NE(loaded.code.Number(), 0);
    EXPECT_FALSE(loaded.message.empty());
    ASSERT_EQ(file.Count(), 1);
    EXPECT_EQ(file.GetBlockLength(0), 3);
}

TEST(ContentChecks, SignaturesAndShapes) {
    TByteBuffer tzx{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    EXPECT_TRUE(LooksLikeTzxTape(tzx));
    tzx[7] = 0;
    EXPECT_FALSE(LooksLikeTzxTape(tzx));
    EXPECT_TRUE(LooksLikeTapTape(TByteBuffer{2, 0, 0xFF, 0xFF, 1, 0, 7}));
    EXPECT_FALSE(LooksLikeTapTape(TByteBuffer{2, 0, 0xFF, 0xFF, 1, 0}));
    EXPECT_FALSE(LooksLikeTapTape(TByteBuffer{}));
    EXPECT_FALSE(LooksLikeTapTape(TByteBuffer{0, 0}));
    TByteBuffer z80(30 + 2 + 54, 0);
    z80[30] = 54;
    EXPECT_TRUE(LooksLikeZ80Snapshot(z80));
    z80[6] = 1; // a version 1 file keeps its program counter here
    EXPECT_FALSE(LooksLikeZ80Snapshot(z80));
    z80[6] = 0;
    z80.resize(40); // the extended header runs past the end
    EXPECT_FALSE(LooksLikeZ80Snapshot(z80));
    EXPECT_TRUE(LooksLikeSnaSnapshot(TByteBuffer(49179)));
    EXPECT_FALSE(LooksLikeSnaSnapshot(TByteBuffer(49180)));
}

} // namespace
