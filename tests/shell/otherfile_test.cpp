// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/otherfile.h"
#include "support/archivewriter.h"
#include "support/peertools.h"
#include "support/scriptedhost.h"

#include <gtest/gtest.h>

namespace {

const std::string kTap("\x05\x00\xff\x01\x02\x03\xff", 7);

// Writes the bytes as a file of that name in the scratch folder and returns its full path, so the
// test can script it as the dialog's answer or pass it straight to the loader.
std::string Write(const TScratchFolder& folder, const char* name,
                  std::span<const std::uint8_t> bytes) {
    WriteBytes(folder / name, bytes);
    return (folder / name).string();
}

// Views the string's own bytes without copying, so the span is valid only while text lives; a
// temporary passed in lives to the end of the enclosing call such as Write.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(OtherFile, ChosenThroughTheOpenDialog) {
    TScratchFolder folder;
    TScriptedHost host;
    TSpectrumFile into;
    // Cancelled: nothing loads, nothing is said.
    EXPECT_FALSE(LoadOtherFile(host, TOptions{}, TOtherFilePurpose::Compare, into).loaded);
    // With no name scripted, the host's open dialog counts as cancelled, yet it was still shown
    // exactly once, and its single filter starts with the combined entry.
    ASSERT_EQ(host.openFilters.size(), 1u);
    EXPECT_EQ(host.openFilters[0].rfind("All supported files (", 0), 0u);
    EXPECT_TRUE(host.messages.empty());

    // Scripting a name makes the next open dialog return that path, so this load goes the same way
    // a user's choice would.
    host.openName = Write(folder, "a.tap", Bytes(kTap));
    TOtherFile other = LoadOtherFile(host, TOptions{}, TOtherFilePurpose::Import, into);
    ASSERT_TRUE(other.loaded);
    EXPECT_EQ(other.title, *host.openName);
    // The import appends to into, so the list's last block must be the tape's standard data block,
    // and appending from another file leaves the list unmodified.
    EXPECT_EQ(into.GetBlockType(into.Count() - 1), btStandardData);
    EXPECT_FALSE(into.Modified());
}

TEST(OtherFile, FailuresShowTheirMessages) {
    TScratchFolder folder;
    std::string broken = Write(folder, "broken.tzx", Bytes("ZXTape!\x1a\x09"));
    std::string missing = (folder / "missing.tap").string();
    std::string locked =
        Write(folder, "locked.zip", MakeTestArchive({{"a.tap", kTap}}, TTestArchive::ZipCrypto));
    std::string none =
        Write(folder, "none.zip", MakeTestArchive({{"a.doc", "x"}}, TTestArchive::Zip));
    struct TCase {
        std::string path;
        TOtherFilePurpose purpose;
        std::string message; // empty: the loader's own, whatever it is, but not the import text
    };
    // Import turns a broken or missing file into the generic text, while compare keeps the
    // loader's own text; archive problems give their own texts whatever the purpose.
    const TCase cases[] = {
        {broken, TOtherFilePurpose::Import, "File could not be opened!"},
        {missing, TOtherFilePurpose::Import, "File could not be opened!"},
        {broken, TOtherFilePurpose::Compare, ""},
        {locked, TOtherFilePurpose::Import, "Compressed file is password-protected!"},
        {locked, TOtherFilePurpose::Compare, "Compressed file is password-protected!"},
        {none, TOtherFilePurpose::Import, "No compressed file found!"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.path);
        TScriptedHost host;
        TSpectrumFile into;
        // Each case uses a fresh host and an empty list, so one message and zero blocks show that
        // a failure reports once and adds nothing.
        EXPECT_FALSE(LoadOtherFileFrom(test.path, host, TOptions{}, test.purpose, into).loaded);
        ASSERT_EQ(host.messages.size(), 1u);
        if (test.message.empty()) {
            EXPECT_NE(host.messages[0], "File could not be opened!");
            EXPECT_FALSE(host.messages[0].empty());
        } else {
            EXPECT_EQ(host.messages[0], test.message);
        }
        EXPECT_EQ(into.Count(), 0);
    }
}

TEST(OtherFile, FromAnArchiveTheChosenEntry) {
    TScratchFolder folder;
    std::string zip =
        Write(folder, "games.zip",
              MakeTestArchive({{"readme.nfo", "x"}, {"dir/jet.tap", kTap}}, TTestArchive::Zip));
    TScriptedHost host;
    TSpectrumFile into;
    // The archive holds a non-tape entry before a tape in a subfolder; the tape must be chosen and
    // titled as the archive path plus the entry's bare name in brackets.
    TOtherFile other = LoadOtherFileFrom(zip, host, TOptions{}, TOtherFilePurpose::Compare, into);
    ASSERT_TRUE(other.loaded) << (host.messages.empty() ? "" : host.messages[0]);
    EXPECT_EQ(other.title, zip + " [jet.tap]");
    // Loading another file leaves the current title alone: an empty name still yields the
    // placeholder.
    EXPECT_EQ(CurrentFileTitle(TSpectrumFileName{}), "<noname>");
}

} // namespace
