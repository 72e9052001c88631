// SPDX-License-Identifier: GPL-3.0-or-later
// DSK files through the program's load and save dispatch, and the typing of
// large and damaged files' data blocks.

#include "dsktestutil.h"
#include "formats/disk/dskimage.h"
#include "formats/loadsave.h"

#include <gtest/gtest.h>

using namespace dsktest;

// A 100000-byte file on a default +3 disk goes out through SaveDsk and comes back through the
// general LoadFile dispatch, which picks the reader from the ".dsk" name and reports type 21.
// Saving under another ".dsk" name must rebuild the same image byte for byte. The prompt answers
// Yes, but the empty question log shows the save never asked anything.
TEST(DskDispatch, DskNamesLoadAndSaveAsPlus3Disks) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "BIG.BIN", Pattern(100000, 1));
    TByteBuffer bytes = SaveDsk(list);

    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, bytes, "disk.dsk", TLoadOptions{});
    ASSERT_EQ(loaded.type, 21) << loaded.message;
    ASSERT_NE(file.DiskImage(), nullptr);
    EXPECT_EQ(file.DiskImage()->LoadedText(), "DSK-image loaded");
    // The file's data is the block right after the first block of type 141.
    int body = Find(file, 141) + 1;
    EXPECT_EQ(file.GetBlockType(body), 142);
    EXPECT_EQ(file.GetBlockDataCopy(body), Pattern(100000, 1));

    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveToStream(file, "again.dsk", ftNone, prompt);
    ASSERT_EQ(saved.type, 21) << saved.message;
    EXPECT_EQ(saved.bytes, bytes);
    EXPECT_EQ(prompt.questions, "");
}

// A damaged second directory entry should spoil only the unit it points at, not the whole load.
TEST(DskDispatch, AUnitOutsideTheDiskMakesALargeFileAFragment) {
    TSpectrumFile list;
    NewDiskList(list);
    AddHeaderless(list, "BIG.BIN", Pattern(100000, 1));
    TSpectrumFile file;
    LoadDsk(file, SaveDsk(list));
    auto& image = dynamic_cast<TDSKImage&>(*file.DiskImage());
    std::vector<std::uint8_t> data = image.GetImageData();
    // Directory entries are 32 bytes each, starting at ReservedSize(0), so this is the second
    // entry. With 1K units and 8-bit unit numbers, an entry covers 16 units, so this entry holds
    // bytes 16384 to 32767 of BIG.BIN.
    std::size_t second = static_cast<std::size_t>(image.ReservedSize(0)) + 32;
    // Byte 16 is the entry's first unit number, so only the 1024 bytes from 16384 lose their unit.
    data[second + 16] = 250; // beyond the 175 units of the data area
    ASSERT_TRUE(image.SetImageData(data));
    TByteBuffer bytes;
    ASSERT_EQ(image.SaveImage(bytes), TDiskCode::Ok);
    TSpectrumFile damaged;
    TLoadOutcome loaded = LoadFile(damaged, bytes, "damaged.dsk", TLoadOptions{});
    EXPECT_EQ(loaded.type, ftDsk);
    EXPECT_EQ(loaded.message, "Image is corrupt!\r\n1 file lacks data and is listed as fragment "
                              "data.\r\nSave under a new name to keep what can be read.");
    int body = Find(damaged, 141) + 1;
    EXPECT_EQ(damaged.GetBlockType(body), 143);
    TByteBuffer content = damaged.GetBlockDataCopy(body);
    ASSERT_EQ(content.size(), 100000u);
    TByteBuffer expected = Pattern(100000, 1);
    // The unreadable unit comes back as 1024 zero bytes in place, and the file keeps its full
    // 100000-byte length.
    std::fill(expected.begin() + 16384, expected.begin() + 16384 + 1024, 0);
    EXPECT_EQ(content, expected);
}

// Bytes that are not a disk image must leave DiskImage null, so no stale image survives a failed
// load.
TEST(DskDispatch, AFailedReadLeavesNoImage) {
    TSpectrumFile file;
    TByteBuffer junk(1000, 'M');
    TLoadOutcome outcome = LoadFile(file, junk, "junk.dsk", TLoadOptions{});
    EXPECT_EQ(outcome.type, 0);
    EXPECT_EQ(outcome.message, "Unknown disk format!");
    EXPECT_EQ(file.DiskImage(), nullptr);
}
