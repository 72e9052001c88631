// SPDX-License-Identifier: GPL-3.0-or-later
// The writer walk all disk formats share, driven through the DSK writer:
// its result codes, the question about a kept image, and the block typing.

#include "dsktestutil.h"
#include "formats/disk/diskgeometry.h"
#include "formats/disk/diskmessages.h"
#include "formats/disk/dskimage.h"
#include "model/explode.h"

#include <gtest/gtest.h>

using namespace dsktest;

namespace {

// This is the block data of a +3 CODE header: a 12-byte name record of 8 name and 3 extension
// characters around a dot, followed by the Plus3dosHeader fields with type 3, the given length and
// load address 32768.
TByteBuffer CodeHeaderBlock(int length) {
    TByteBuffer data = {'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', '.', ' ', ' ', ' '};
    TByteBuffer header = Plus3dosHeader(3, length, 32768, 0);
    data.insert(data.end(), header.begin(), header.end());
    return data;
}

// Adds a CODE header and, unless withBody is false, a body of Pattern bytes. bodyLength lets the
// body differ from the length the header states, which gives LengthMismatch below.
void AddCode(TSpectrumFile& file, int length, bool withBody = true, int bodyLength = -1) {
    file.AddDataBlock(btPlus3CodeHeader, false, CodeHeaderBlock(length), -1,
                      {"CODE", 32768, length, "..."});
    if (withBody)
        file.AddDataBlock(btStandardData, true, Pattern(bodyLength < 0 ? length : bodyLength, 1),
                          -1);
}

// Keeps only the result code and drops the bytes and message.
TDiskCode WriteCode(const TSpectrumFile& file, TPrompt* prompt = nullptr) {
    return WriteDskImage(file, prompt).code;
}

} // namespace

// The writer refuses each broken list the same way: the code names the fault, the message is that
// code's table text, and no image bytes come out.
TEST(DiskWriterWalk, BrokenListsGiveTheirCodes) {
    struct TCase {
        const char* what;
        std::function<void(TSpectrumFile&)> build;
        TDiskCode code;
    };
    std::vector<TCase> cases = {
        {"header as the last block", [](TSpectrumFile& f) { AddCode(f, 100, false); },
         TDiskCode::HeaderWithoutBody},
        {"header followed by a header",
         [](TSpectrumFile& f) {
             // The first header has another header after it instead of a body, so it gets the same
             // code as a header at the end of the list.
             AddCode(f, 100, false);
             AddCode(f, 100);
         },
         TDiskCode::HeaderWithoutBody},
        {"stray body between pairs",
         [](TSpectrumFile& f) {
             AddCode(f, 100);
             // This data block follows a complete pair and has no header of its own before the
             // next file.
             f.AddDataBlock(btStandardData, false, Pattern(10, 2), -1);
             AddHeaderless(f, "NEXT", Pattern(5, 3));
         },
         TDiskCode::BodyWithoutHeader},
        {"body shorter than the header says", [](TSpectrumFile& f) { AddCode(f, 100, true, 99); },
         TDiskCode::LengthMismatch},
        {"two files of one name",
         [](TSpectrumFile& f) {
             AddHeaderless(f, "SAME.BIN", Pattern(10, 1));
             // The second file differs in content and extra arguments, yet the name alone makes it
             // a duplicate.
             AddHeaderless(f, "SAME.BIN", Pattern(20, 2), 0, "...", 22);
         },
         TDiskCode::DuplicateFile},
        {"header block of the wrong size",
         [](TSpectrumFile& f) {
             // Here the header block is 20 bytes instead of the 12-byte name record plus the +3DOS
             // header that CodeHeaderBlock builds.
             f.AddDataBlock(btPlus3CodeHeader, false, TByteBuffer(20, 0), -1,
                            {"CODE", 32768, 10, "..."});
             f.AddDataBlock(btStandardData, true, Pattern(10, 1), -1);
         },
         TDiskCode::BadBytesHeader},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSpectrumFile file;
        NewDiskList(file);
        c.build(file);
        TDiskWriteOutcome outcome = WriteDskImage(file, nullptr);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, DiskMessage(c.code));
        EXPECT_TRUE(outcome.bytes.empty());
    }
}

// A fragment body of 40 bytes under a header claiming 100 still writes. A standard body only one
// byte short gives LengthMismatch.
TEST(DiskWriterWalk, FragmentBodiesAreTakenWhateverTheirLength) {
    TSpectrumFile file;
    NewDiskList(file);
    file.AddDataBlock(btPlus3CodeHeader, false, CodeHeaderBlock(100), -1,
                      {"CODE", 32768, 100, "..."});
    file.AddDataBlock(btFragmentData, true, Pattern(40, 1), -1);
    EXPECT_EQ(WriteCode(file), TDiskCode::Ok);
}

// A list without a usable +3 disk of its own puts its files on the standard
// blank disk; a +3 geometry that no disk can have still gives code 21.
TEST(DiskWriterWalk, MissingGeometryTakesTheBlankDiskAndImpossibleGeometryGivesCode21) {
    // Each builder leaves the list with no usable +3 geometry: none at all, another format, a zero
    // block size, a directory size of 2000, negative reserved tracks, or a geometry lacking its
    // type-150 block. The write must still succeed on the standard blank disk, whose reread blocks
    // 146 and 147 show one side of 40 tracks.
    std::vector<std::function<void(TSpectrumFile&)>> blank = {
        [](TSpectrumFile&) {},
        [](TSpectrumFile& f) { AddGeometry(f, {.format = "Some other disk"}); },
        [](TSpectrumFile& f) { AddGeometry(f, {.blockSize = 0}); },
        [](TSpectrumFile& f) { AddGeometry(f, {.directorySize = 2000}); },
        [](TSpectrumFile& f) { AddGeometry(f, {.reservedTracks = -1}); },
        [](TSpectrumFile& f) {
            AddGeometry(f);
            f.DeleteBlock(Find(f, 150));
        },
    };
    for (std::size_t i = 0; i < blank.size(); ++i) {
        SCOPED_TRACE(i);
        TSpectrumFile file;
        blank[i](file);
        AddHeaderless(file, "A", Pattern(10, 1));
        TDiskWriteOutcome outcome = WriteDskImage(file, nullptr);
        ASSERT_EQ(outcome.code, TDiskCode::Ok) << outcome.message;
        TSpectrumFile read;
        LoadDsk(read, outcome.bytes);
        EXPECT_EQ(read.GetBlockInfo(Find(read, 146)), "Sides:1");
        EXPECT_EQ(read.GetBlockInfo(Find(read, 147)), "Tracks per side:40");
    }
    // No disk can have these geometries, including a track count at the int limit. They give
    // MissingGeometry instead of falling back to the blank disk.
    std::vector<std::function<void(TSpectrumFile&)>> impossible = {
        [](TSpectrumFile& f) { AddGeometry(f, {.tracks = 5000}); }, // no such blank disk
        [](TSpectrumFile& f) { AddGeometry(f, {.sides = 2, .tracks = 2147483647}); },
    };
    for (std::size_t i = 0; i < impossible.size(); ++i) {
        SCOPED_TRACE(i);
        TSpectrumFile file;
        impossible[i](file);
        AddHeaderless(file, "A", Pattern(10, 1));
        TDiskWriteOutcome outcome = WriteDskImage(file, nullptr);
        EXPECT_EQ(outcome.code, TDiskCode::MissingGeometry);
        EXPECT_EQ(outcome.message,
                  "Missing or unmatching disk format block! Use the datablock composer\r\nfor "
                  "creating a new one.");
    }
}

TEST(DiskWriterWalk, OtherBlocksOnlyMarkTheListNotConvertible) {
    TSpectrumFile file;
    NewDiskList(file);
    AddHeaderless(file, "A", Pattern(10, 1));
    // A file-info item on its own leaves the list marked convertible.
    file.AddItem(btFileInfo, false, {"DSK", "", 1});
    TDiskWriteOutcome clean = WriteDskImage(file, nullptr);
    EXPECT_EQ(clean.code, TDiskCode::Ok);
    EXPECT_FALSE(clean.notConvertible);
    // A tape program header has no place on the disk. The write still succeeds with the same bytes
    // as without it and is only flagged.
    file.AddDataBlock(btProgramHeader, false, TByteBuffer(17, 0), -1,
                      {"tape", 10, 0}); // a tape header
    TDiskWriteOutcome flagged = WriteDskImage(file, nullptr);
    EXPECT_EQ(flagged.code, TDiskCode::Ok);
    EXPECT_TRUE(flagged.notConvertible);
    EXPECT_EQ(flagged.bytes, clean.bytes);
}

// A META BLOCK (a TZX group as loaded) puts the files it holds on the disk
// in its place: the disk is the one the same blocks give with the group left
// as it was. One whose content cannot be read only marks the list.
TEST(DiskWriterWalk, MetaBlocksGiveTheFilesTheyHold) {
    TSpectrumFile file;
    NewDiskList(file);
    AddCode(file, 100);
    file.AddItem(btGroupStart, false, {"more"});
    AddHeaderless(file, "NEXT", Pattern(300, 3));
    AddHeaderless(file, "LAST", Pattern(5000, 4));
    file.AddItem(btGroupEnd, false, {});
    TDiskWriteOutcome asGroup = WriteDskImage(file, nullptr);
    ASSERT_EQ(asGroup.code, TDiskCode::Ok);

    TBlockSelection selection;
    // Collapses the group, from its start to the last block, into one meta block. That block must
    // then write the same image and flag as the open group did.
    ASSERT_TRUE(ImplodeGroupRange(file, selection, file.Count() - 1));
    ASSERT_EQ(file.GetBlockType(file.Count() - 1), btMetaBlock);
    TDiskWriteOutcome asMetaBlock = WriteDskImage(file, nullptr);
    ASSERT_EQ(asMetaBlock.code, TDiskCode::Ok);
    EXPECT_EQ(asMetaBlock.bytes, asGroup.bytes);
    EXPECT_EQ(asMetaBlock.notConvertible, asGroup.notConvertible);

    TSpectrumFile withoutGroup;
    NewDiskList(withoutGroup);
    AddCode(withoutGroup, 100);
    // The image is taken before the meta block is added, as the bytes that the unreadable block
    // must leave unchanged.
    TDiskWriteOutcome alone = WriteDskImage(withoutGroup, nullptr);
    withoutGroup.AddDataBlock(btMetaBlock, false, {'n', 'o', 'n', 'e'}, -1, {"broken"});
    TDiskWriteOutcome unreadable = WriteDskImage(withoutGroup, nullptr);
    ASSERT_EQ(unreadable.code, TDiskCode::Ok);
    EXPECT_TRUE(unreadable.notConvertible);
    EXPECT_EQ(unreadable.bytes, alone.bytes);
}

// Reloading gives the list a kept disk image, and asking for two sides afterwards makes that image
// unfit. No and Cancel both end as Cancelled, with one question asked, no message, no bytes and
// the same image pointer.
TEST(DiskWriterWalk, AKeptImageThatNoLongerFitsIsReplacedOnlyOnYes) {
    TSpectrumFile original;
    NewDiskList(original);
    AddHeaderless(original, "KEEP", Pattern(3000, 1));
    TByteBuffer bytes = SaveDsk(original);
    TSpectrumFile file;
    LoadDsk(file, bytes);
    const TDiskImage* kept = file.DiskImage();
    ASSERT_NE(kept, nullptr);
    // The list now asks for a double-sided disk.
    file.DeleteBlock(Find(file, 146));
    file.AddItem(btDiskFormatSides, false, {2});

    for (TPromptAnswer answer : {TPromptAnswer::No, TPromptAnswer::Cancel}) {
        TFixedPrompt prompt(answer);
        TDiskWriteOutcome outcome = SaveDskImage(file, &prompt);
        EXPECT_EQ(outcome.code, TDiskCode::Cancelled);
        EXPECT_EQ(outcome.message, "");
        EXPECT_TRUE(outcome.bytes.empty());
        EXPECT_EQ(prompt.questions, std::string(kReplaceImageQuestion) + "\n");
        EXPECT_EQ(prompt.messages, "");
        EXPECT_EQ(file.DiskImage(), kept);
    }
    // Only Yes replaces the image. The reread disk reports two sides, and the KEEP file's type-18
    // data block is unchanged.
    TFixedPrompt yes(TPromptAnswer::Yes);
    TDiskWriteOutcome outcome = SaveDskImage(file, &yes);
    ASSERT_EQ(outcome.code, TDiskCode::Ok) << outcome.message;
    EXPECT_NE(file.DiskImage(), kept);
    TSpectrumFile reread;
    LoadDsk(reread, outcome.bytes);
    EXPECT_EQ(reread.GetBlockValues(Find(reread, 146)).values.at(0), "2");
    EXPECT_EQ(reread.GetBlockDataCopy(Find(reread, 18)), Pattern(3000, 1));
}

TEST(DiskWriterWalk, AFailedSaveLeavesTheKeptImageAsItWas) {
    TSpectrumFile original;
    NewDiskList(original);
    AddHeaderless(original, "KEEP", Pattern(3000, 1));
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(original));
    // The cast reaches the DSK image's raw bytes and file count, which the failed save must leave
    // as they were.
    auto* kept = dynamic_cast<TDSKImage*>(file.DiskImage());
    ASSERT_NE(kept, nullptr);
    TByteBuffer before = kept->GetImageData();
    // In the message's numbers, 200000 bytes rounded up to whole 1024-byte units is 196 × 1024 =
    // 200704, against 174080 = 170 × 1024 free.
    AddHeaderless(file, "HUGE", Pattern(200000, 2)); // more than the disk holds
    TDiskWriteOutcome outcome = SaveDskImage(file, nullptr);
    EXPECT_EQ(outcome.code, TDiskCode::NoFreeSpace);
    EXPECT_EQ(outcome.message, "Not enough free space on the disk image!\r\n174080 bytes free, but "
                               "200704 bytes needed. Saving aborted.");
    EXPECT_EQ(file.DiskImage(), kept);
    EXPECT_EQ(kept->GetImageData(), before);
    // The image still holds one file: KEEP, without HUGE.
    EXPECT_EQ(kept->Count(), 1);
}

TEST(DiskWriterWalk, TooFewDirectorySlotsGiveCode23) {
    TSpectrumFile file;
    NewDiskList(file);
    // Each empty file still takes a directory entry, so 65 of them overflow the 64 entries this
    // disk has free.
    for (int i = 0; i < 65; ++i)
        AddHeaderless(file, "F" + std::to_string(i), {});
    TDiskWriteOutcome outcome = WriteDskImage(file, nullptr);
    EXPECT_EQ(outcome.code, TDiskCode::NoFreeSlots);
    EXPECT_EQ(outcome.message, "Not enough directory entries on the disk image!\r\n64 entries "
                               "free, but 65 needed. Saving aborted.");
}

// A first argument of 1 gives type 18 and 2 gives type 22 up to 65535 bytes. From 65536 on, the
// types become 142 and 143.
TEST(DiskDataBlocks, TypeFollowsStateAndSize) {
    EXPECT_EQ(DiskDataBlockType(1, 65535), 18);
    EXPECT_EQ(DiskDataBlockType(1, 65536), 142);
    EXPECT_EQ(DiskDataBlockType(2, 65535), 22);
    EXPECT_EQ(DiskDataBlockType(2, 65536), 143);
}

// Ok and Cancelled share the empty text. NoFreeSlots fills in its two numbers in order, free
// first, then needed.
TEST(DiskMessages, TableTextsAndNumbers) {
    EXPECT_EQ(DiskMessage(TDiskCode::Ok), "");
    EXPECT_EQ(DiskMessage(TDiskCode::Cancelled), "");
    EXPECT_EQ(DiskMessage(TDiskCode::CorruptImage), "Image is corrupt!");
    EXPECT_EQ(DiskMessage(TDiskCode::SamFile), "Cannot write SAM-files!");
    EXPECT_EQ(DiskMessage(TDiskCode::NoFreeSlots, 3, 7),
              "Not enough directory entries on the disk image!\r\n3 entries "
              "free, but 7 needed. Saving aborted.");
}

// A list holding only a file-type item saves as a blank single-sided disk. The reread format block
// names that type, the image holds no files, and no type-141 block appears.
TEST(DiskWriterWalk, AnEmptyListIsSavedAsABlankDisk) {
    TSpectrumFile file;
    file.AddItem(btFileType, false, {"Standard DSK"});
    TSpectrumFile blank;
    LoadDsk(blank, SaveDsk(file));
    EXPECT_EQ(blank.GetBlockInfo(Find(blank, 145)),
              "Type:\"Amstrad PCW/Spectrum +3 (single-sided)\"");
    EXPECT_EQ(dynamic_cast<const TDSKImage&>(*blank.DiskImage()).Count(), 0);
    EXPECT_EQ(Find(blank, 141), -1);
}
