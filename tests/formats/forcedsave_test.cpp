// SPDX-License-Identifier: GPL-3.0-or-later
// Saving anything as anything, answering Yes to every question: what is
// written must be a file our own readers take, the same whether the file's
// CRC was worked out on loading or not (a conversion spares it), and a save
// with nothing to write fails with the format's message and writes nothing.

#include "formats/tape/tapformat.h"
#include "model/filetypes.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "shell/openfile.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TWritable {
    int type;
    std::string name; // a name of the type, so that the reader follows it
};

std::vector<TWritable> WritableTypes() {
    std::vector<TWritable> types;
    for (const TFormatDescriptor& format : FormatTable())
        if (format.writer)
            types.push_back(
                {format.fileType, "out." + FileTypeEntry(format.fileType).extensions.front()});
    return types;
}

std::vector<std::string> FileInfoValues(const TSpectrumFile& file) {
    for (int i = 0; i < file.Count(); ++i)
        if (file.GetBlockType(i) == btFileInfo) return file.GetBlockValues(i).values;
    return {};
}

constexpr std::string_view kCutShortMessage = "Unexpected end of file!";

// Every file of the corpus goes to every writable type.
TEST(ForcedSave, NoWrittenFileIsRefusedAsEmptyOrCutShort) {
    std::vector<TWritable> writable = WritableTypes();
    ASSERT_GE(writable.size(), 8u);
    std::vector<fs::path> files = SharedCorpusFiles();
    for (const fs::path& path : SampleFiles("tap", ".tap"))
        files.push_back(path);
    // Picture and character formats the shared corpus has no files of.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(TAPELOOM_TEST_DATA) / "picture", error))
        if (entry.path().extension() != ".md") files.push_back(entry.path());
    std::vector<int> written(writable.size(), 0);
    int loadedWithoutCrc = 0;
    for (const fs::path& path : files) {
        TSpectrumFile file;
        if (OpenFileIntoList(file, path.string(), TOptions{}, false).type == 0) continue;
        // As a conversion loads it: the FILE INFO item without the file's CRC.
        TSpectrumFile converted;
        ASSERT_NE(OpenFileIntoList(converted, path.string(), TOptions{}, false, {}, nullptr, true,
                                   nullptr, TFileCrc::NotNeeded)
                      .type,
                  0)
            << path.filename();
        if (FileInfoValues(converted) != FileInfoValues(file)) ++loadedWithoutCrc;
        for (std::size_t w = 0; w < writable.size(); ++w) {
            const TWritable& target = writable[w];
            TFixedPrompt yes(TPromptAnswer::Yes);
            TSaveOutcome saved =
                SaveAsFileType(file, target.name, FileTypeOfNumber(target.type), yes);
            // No writer puts the file's CRC into what it writes.
            TFixedPrompt alsoYes(TPromptAnswer::Yes);
            TSaveOutcome savedAsConverted =
                SaveAsFileType(converted, target.name, FileTypeOfNumber(target.type), alsoYes);
            EXPECT_EQ(savedAsConverted.type, saved.type) << path.filename() << " -> " << target.name;
            EXPECT_TRUE(savedAsConverted.bytes == saved.bytes)
                << path.filename() << " -> " << target.name;
            if (saved.type == 0) {
                EXPECT_TRUE(saved.bytes.empty()) << path.filename() << " -> " << target.name;
                EXPECT_FALSE(saved.message.empty()) << path.filename() << " -> " << target.name;
                continue;
            }
            ++written[w];
            TLoadOptions quiet;
            quiet.showMessages = false;
            TSpectrumFile again;
            TLoadOutcome loaded = LoadFile(again, saved.bytes, target.name, quiet);
            EXPECT_NE(loaded.message, kCutShortMessage) << path.filename() << " -> " << target.name;
            if (target.type != ftTap) {
                EXPECT_FALSE(saved.bytes.empty()) << path.filename() << " -> " << target.name;
            }
        }
    }
    for (std::size_t w = 0; w < writable.size(); ++w)
        EXPECT_GT(written[w], 0) << "nothing was ever written as " << writable[w].name;
    EXPECT_GT(loadedWithoutCrc, 0) << "no list was ever loaded without the file's CRC";
}

// A tape without a CODE or SCREEN$ block has nothing a BSC file can hold, and
// a list without a program nothing for a BAS file: the save fails whatever
// the answer, and a tape with no record at all is still a TAP file.
TEST(ForcedSave, NothingToWriteFailsWithTheFormatsMessage) {
    TSpectrumFile file;
    file.AddItem(btLevelPause, false, {1000, "low"});
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"out.bsc", "Missing CODE or SCREEN$ body!"},
        {"out.bas", "Missing Basic body!"},
    };
    for (const Case& c : cases) {
        for (TPromptAnswer answer : {TPromptAnswer::Yes, TPromptAnswer::Cancel}) {
            TFixedPrompt prompt(answer);
            TSaveOutcome saved = SaveToStream(file, c.name, ftNone, prompt);
            EXPECT_EQ(saved.type, 0) << c.name;
            EXPECT_TRUE(saved.bytes.empty()) << c.name;
            EXPECT_EQ(saved.message, c.message) << c.name;
        }
    }
    TSpectrumFile empty;
    TFixedPrompt prompt(TPromptAnswer::Cancel);
    TSaveOutcome tape = SaveToStream(empty, "out.tap", ftNone, prompt);
    EXPECT_EQ(tape.type, ftTap);
    EXPECT_TRUE(tape.bytes.empty());
}

} // namespace
