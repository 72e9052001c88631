// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/selectionops.h"
#include "model/transfer.h"

#include "support/blockbytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Transfer, ProgramTable) {
    // Index 4 of the table holds this key.
    EXPECT_EQ(FamilyPrograms()[4].registryKey, std::string("Quillpad_Second_Edition"));
    EXPECT_EQ(RegistryKeyName("Quillpad Second Edition"), "Quillpad_Second_Edition");
    // A space becomes an underscore and other punctuation is dropped: "A-b c!" gives "Ab_c".
    EXPECT_EQ(RegistryKeyName("A-b c!"), "Ab_c");
    // The title prefix keeps its trailing spaces.
    EXPECT_EQ(FamilyProgram(1)->titlePrefix, std::string("Tapeloom    "));
    // Index 11 gives nullptr rather than an entry.
    EXPECT_EQ(FamilyProgram(11), nullptr);
    EXPECT_EQ(ProgramNotFoundMessage(3), "Kolorist not found. Please open it and try again!");
}

TEST(Transfer, ThreeBlocksToAnotherInstance) {
    TSpectrumFile sender;
    sender.AddDataBlock(btStandardData, false, Bytes("one"), -1);
    sender.AddDataBlock(btStandardData, false, Bytes("two"), -1);
    sender.AddItem(btTurboDataAddition, true, {1, 2, 3, 4, 5, 6, 7});
    // Three selected rows give three block messages and one closing subcommand, four in all.
    std::vector<TTransferMessage> messages = SelectionMessages(sender, {0, 1, 2}, fpTapeloom, false);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].command, tcFirstBlock);
    EXPECT_EQ(messages[1].command, tcFurtherBlock);
    EXPECT_EQ(messages[2].command, tcFurtherBlock);
    // The last message tells the receiver to insert what it has collected.
    EXPECT_EQ(messages[3], SubCommandMessage(tsInsertReceived));

    // The receiver puts them in front of its cursor's group, grouped as sent.
    TSpectrumFile receiver;
    receiver.AddDataBlock(btStandardData, false, Bytes("x"), -1);
    receiver.AddDataBlock(btStandardData, false, Bytes("y"), -1);
    // The cursor is on row 1, the "y" block.
    TBlockSelection cursor{1};
    TTransferReceiver receiving;
    // Messages are fed in sending order; blocks are collected until the insert subcommand arrives.
    for (const TTransferMessage& message : messages) receiving.Receive(message, receiver, cursor);
    // Two existing plus three received items.
    ASSERT_EQ(receiver.Count(), 5);
    // Received items land at rows 1 to 3, ahead of "y", which moves to row 4.
    EXPECT_EQ(receiver.GetBlockDataCopy(1), Bytes("one"));
    EXPECT_EQ(receiver.GetBlockDataCopy(2), Bytes("two"));
    EXPECT_EQ(receiver.GetBlockType(3), btTurboDataAddition);
    EXPECT_EQ(receiver.GetBlockNumber(1), 2);
    EXPECT_EQ(receiver.GetBlockNumber(2), 3);
    // The added item at row 3 shares number 3 with the block before it, keeping the sent grouping.
    EXPECT_EQ(receiver.GetBlockNumber(3), 3);
    EXPECT_EQ(receiver.GetBlockNumber(4), 4);
    // The cursor ends up selecting the inserted rows.
    EXPECT_EQ(cursor.Rows(), (std::vector<int>{1, 2, 3}));
}

TEST(Transfer, WhatEachProgramGets) {
    TSpectrumFile file;
    // 6912 screen bytes plus the next item's 64 palette bytes make 6976.
    file.AddDataBlock(btScreenSection, false, TByteBuffer(6912, 1), -1);
    file.AddDataBlock(btUlaPlusPalette, true, TByteBuffer(64, 2), -1);
    file.AddDataBlock(btStandardData, false, TByteBuffer(100, 3), -1);
    // An item with no data block.
    file.AddItem(btFileType, false, {"x"});

    // A screen with its palette: one payload of 6976 bytes with a matching length field.
    std::vector<TTransferMessage> toPainter = SelectionMessages(file, {0}, fpKolorist, false);
    ASSERT_EQ(toPainter.size(), 1u);
    TDecodedMessage screen = DecodeMessage(toPainter[0]);
    ASSERT_TRUE(screen.ok) << screen.error;
    EXPECT_EQ(screen.data.size(), 6976u);
    // The record's length field matches the joined payload.
    EXPECT_EQ(RecordField(screen.text, rfLength), "6976");
    // Nothing for a 100-byte block to the painter, nor for a data-less item to the text editor.
    EXPECT_TRUE(SelectionMessages(file, {2}, fpKolorist, false).empty());
    // The data-less item gives nothing to one program but one message to another.
    EXPECT_TRUE(SelectionMessages(file, {3}, fpQuillpad, false).empty());
    EXPECT_EQ(SelectionMessages(file, {3}, fpGlancer, false).size(), 1u);
    // The preview program: the block, or nothing selected.
    EXPECT_EQ(PreviewMessage(file, -1), NothingSelectedMessage());
    EXPECT_EQ(DecodeMessage(PreviewMessage(file, 2)).data.size(), 100u);
    TTransferMessage disk = DiskImageMessage(Bytes("image"));
    EXPECT_EQ(disk.command, tcFirstBlock);
    // A disk image goes out as a first-block message whose payload pairs an "  Extended data"
    // record with the image bytes.
    EXPECT_EQ(disk.payload, EncodeBlockPayload("  Extended data", Bytes("image")));
}

TEST(Transfer, MalformedMessagesAreDropped) {
    // Ten fields: type 18 and a length of 3, matching the three data bytes used below.
    std::string good = Record({"18", "1", "  Standard data", "", "3", "", "", "", "", ""});
    // The payload starts with a four-byte little-endian length, so 1000 gives E8 03 00 00 and −5
    // gives FB FF FF FF.
    auto withLength = [](std::int32_t length, std::string_view rest) {
        TByteBuffer payload(4);
        for (int i = 0; i < 4; ++i) payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
        payload.insert(payload.end(), rest.begin(), rest.end());
        return TTransferMessage{tcFirstBlock, tkBlock, payload};
    };
    struct Case {
        const char* what;
        TTransferMessage message;
    };
    // Each case breaks one rule: length, field count, type range, number syntax, data length, kind
    // or file name.
    const Case cases[] = {
        {"length beyond payload", withLength(1000, good)},
        {"negative length", withLength(-5, good)},
        {"short payload", TTransferMessage{tcFirstBlock, tkBlock, {1, 2}}},
        {"nine fields", BlockMessage(Record({"18", "1", "x", "", "3", "", "", "", ""}), Bytes("abc"), false)},
        {"type 300", BlockMessage(Record({"300", "1", "x", "", "3", "", "", "", "", ""}), Bytes("abc"), false)},
        {"type not a number", BlockMessage(Record({"x", "1", "x", "", "3", "", "", "", "", ""}), Bytes("abc"), false)},
        {"data shorter than length", BlockMessage(good, Bytes("ab"), false)},
        {"data without length", BlockMessage(Record({"18", "1", "x", "", "", "", "", "", "", ""}), Bytes("ab"), false)},
        {"unknown kind", TTransferMessage{tcFirstBlock, 7, EncodeBlockPayload(good, Bytes("abc"))}},
        {"empty file name", OpenFileMessage("")},
    };
    for (const Case& c : cases) {
        TSpectrumFile file;
        TBlockSelection selection;
        TTransferReceiver receiver;
        // A rejected message must be Ignored, leave an error text and add nothing to the receive
        // buffer.
        EXPECT_EQ(receiver.Receive(c.message, file, selection), TTransferReceiver::TAction::Ignored) << c.what;
        EXPECT_FALSE(receiver.LastError().empty()) << c.what;
        EXPECT_EQ(receiver.ReceiveBuffer().Count(), 0) << c.what;
    }
    // The good block is taken.
    TSpectrumFile file;
    TBlockSelection selection;
    TTransferReceiver receiver;
    // The good block is held in the receive buffer, not yet in the file.
    EXPECT_EQ(receiver.Receive(BlockMessage(good, Bytes("abc"), false), file, selection),
              TTransferReceiver::TAction::Collected);
    EXPECT_EQ(receiver.Receive(OpenFileMessage("/tmp/a.tap"), file, selection),
              TTransferReceiver::TAction::OpenFile);
    EXPECT_EQ(receiver.FileToOpen(), "/tmp/a.tap");
    // A nothing-selected message triggers no action.
    EXPECT_EQ(receiver.Receive(NothingSelectedMessage(), file, selection), TTransferReceiver::TAction::Ignored);
    // The append subcommand moves the collected block into the file.
    EXPECT_EQ(receiver.Receive(SubCommandMessage(tsAppendReceived), file, selection),
              TTransferReceiver::TAction::Inserted);
    // The empty file gets it at row 0.
    EXPECT_EQ(file.GetBlockDataCopy(0), Bytes("abc"));
}

TEST(Transfer, ClipboardRoundTrip) {
    TSpectrumFile source;
    source.AddDataBlock(btStandardData, false, Bytes("one"), -1);
    source.AddItem(btTurboDataAddition, true, {1, 2, 3, 4, 5, 6, 7});
    source.AddDataBlock(btCustomData, false, Bytes("two"), 900, {5});
    TClipboardBytes clip = EncodeClipboardBlocks(source);
    ASSERT_TRUE(clip.ok);
    // Bytes 0 and 1, read little-endian, equal the byte count after the first four.
    EXPECT_EQ(clip.bytes[0] | (clip.bytes[1] << 8), static_cast<int>(clip.bytes.size() - 4));

    TSpectrumFile pasted;
    std::string message;
    ASSERT_TRUE(DecodeClipboardBlocks(clip.bytes, pasted, message));
    ASSERT_EQ(pasted.Count(), 3);
    // Each pasted block's record must equal the source's.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pasted.GetBlockRecord(i), source.GetBlockRecord(i));

    TByteBuffer negative = clip.bytes;
    // Setting the top bit of byte 3 makes the four-byte header negative as a signed little-endian
    // value.
    negative[3] = 0x80;
    EXPECT_FALSE(DecodeClipboardBlocks(negative, pasted, message));
    // One byte short is also rejected.
    TByteBuffer cut(clip.bytes.begin(), clip.bytes.end() - 1);
    EXPECT_FALSE(DecodeClipboardBlocks(cut, pasted, message));
    // Failed decodes leave the earlier pasted three blocks in place.
    EXPECT_EQ(pasted.Count(), 3);
}

} // namespace
