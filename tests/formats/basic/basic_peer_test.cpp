// SPDX-License-Identifier: GPL-3.0-or-later
// The codec against independent programs: zmakebas turns the test corpus into
// the same program bytes, and listbasic lists program blocks of TAP files
// (zmakebas's and the shared samples) as this program does.

#include "support/peertools.h"
#include "basiccorpus.h"
#include "basicpeers.h"
#include "formats/basic/basicblocks.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basiclister.h"
#include "formats/basic/basictokenizer.h"
#include "model/filetypes.h"
#include "formats/loadsave.h"

#include <gtest/gtest.h>

namespace {

using namespace basictest;
namespace fs = std::filesystem;

// zmakebas leaves out the placeholders after DEF FN parameters (14 and five
// zeros right after a name), which this program puts in as the Spectrum does.
std::vector<std::uint8_t> WithoutDefFnPlaceholders(const std::vector<std::uint8_t>& line) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        bool afterName = !out.empty() && (IsAsciiLetter(out.back()) || out.back() == '$');
        bool placeholder = line[i] == 14 && i + 5 < line.size() && line[i + 1] == 0 &&
                           line[i + 2] == 0 && line[i + 3] == 0 && line[i + 4] == 0 &&
                           line[i + 5] == 0;
        if (afterName && placeholder) {
            i += 5;
            continue;
        }
        out.push_back(line[i]);
    }
    return out;
}

std::string ShellSafeName(const std::string& name) {
    return name + ".bas";
}

TEST(BasicPeers, ZmakebasMakesTheSameProgramBytes) {
    REQUIRE_PEER("zmakebas");
    TScratch scratch;
    for (const TCorpusProgram& program : BasicCorpus()) {
        if (!program.sameAsZmakebas) continue;
        SCOPED_TRACE(program.name);
        fs::path source = scratch / ShellSafeName(program.name);
        fs::path raw = scratch / (program.name + ".bin");
        WriteFile(source, program.text);
        ASSERT_EQ(RunCommand("zmakebas -r -o " + Quote(raw) + " " + Quote(source) + " 2>/dev/null")
                      .exitCode,
                  0);
        TBasicProgramResult ours = BasicTextToProgram(CorpusLines(program), bdBasic48);
        ASSERT_TRUE(ours.ok) << ours.message;
        std::vector<TProgramLine> theirs = SplitProgram(ReadFile(raw));
        std::vector<TProgramLine> mine = SplitProgram(ours.bytes);
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].number, theirs[i].number);
            EXPECT_EQ(WithoutDefFnPlaceholders(mine[i].bytes), theirs[i].bytes)
                << "line " << mine[i].number;
        }
    }
}

// Program lines as listbasic sees them: it shows no control codes, and
// passes over the parameters of the colour codes (one after INK to OVER, two
// after AT and TAB), hidden numbers left as they are. Inside strings it shows
// the 128K tokens 163 and 164 as the graphics they are in 48K BASIC: they
// become the codes 1 and 2 here, which our listing shows as \#001 and \#002.
std::vector<std::uint8_t> AsListbasicSeesIt(std::span<const std::uint8_t> program) {
    std::vector<std::uint8_t> out;
    for (const TProgramLine& line : SplitProgram(program)) {
        std::vector<std::uint8_t> kept;
        const std::vector<std::uint8_t>& bytes = line.bytes;
        bool inString = false, inRem = false;
        for (std::size_t i = 0; i < bytes.size();) {
            std::uint8_t c = bytes[i];
            if (c == 14) {
                std::size_t end = std::min(bytes.size(), i + 6);
                kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                            bytes.begin() + static_cast<std::ptrdiff_t>(end));
                i = end;
                continue;
            }
            if (c >= 32 || c == 13) {
                if (c == '"' && !inRem) inString = !inString;
                if (c == 234 && !inString) inRem = true;
                kept.push_back(inString && (c == 163 || c == 164) ? c - 162 : c);
                ++i;
                continue;
            }
            i += (c >= 16 && c <= 21) ? 2 : (c == 22 || c == 23) ? 3 : 1;
        }
        out.push_back(static_cast<std::uint8_t>(line.number >> 8));
        out.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
        out.push_back(static_cast<std::uint8_t>(kept.size() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(kept.size() >> 8));
        out.insert(out.end(), kept.begin(), kept.end());
    }
    return out;
}

// Our listing line in listbasic's notation: line numbers aligned in another
// width, "@" and "`" without a backslash, the marks above as \t and \u.
std::string AsListbasicShowsIt(const std::string& line) {
    std::string out;
    std::size_t i = line.find_first_not_of(' ');
    while (i < line.size()) {
        std::string_view rest = std::string_view(line).substr(i);
        if (rest.substr(0, 2) == "\\\\") {
            out += "\\\\";
            i += 2;
        } else if (rest.substr(0, 2) == "\\@" || rest.substr(0, 2) == "\\`") {
            out += rest[1];
            i += 2;
        } else if (rest.substr(0, 5) == "\\#001" || rest.substr(0, 5) == "\\#002") {
            out += rest[4] == '1' ? "\\t" : "\\u";
            i += 5;
        } else {
            out += rest[0];
            ++i;
        }
    }
    return out;
}

std::vector<std::string> OutputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : output) {
        if (c == '\n') {
            line.erase(0, line.find_first_not_of(' '));
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Every program of a TAP file as this program lists it, one after another.
// Nothing when the file does not load as a TAP file.
std::optional<std::vector<std::string>> OurListing(const fs::path& tap) {
    std::vector<std::uint8_t> bytes = ReadFile(tap);
    TSpectrumFile file;
    if (LoadFile(file, bytes, tap.filename().string(), TLoadOptions{}).type != ftTap)
        return std::nullopt;
    std::vector<std::string> lines;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type != btProgramHeader && type != btProgramLineHeader) continue;
        TBasicContent content = BasicContentOfRow(file, i);
        if (!content.ok) continue;
        for (const std::string& line :
             ListBasicProgram(AsListbasicSeesIt(content.program), bdBasic128))
            lines.push_back(AsListbasicShowsIt(line));
    }
    return lines;
}

void ExpectListbasicAgrees(const fs::path& tap) {
    SCOPED_TRACE(tap.filename().string());
    TRun peer = RunCommand("listbasic " + Quote(tap) + " 2>/dev/null");
    if (peer.exitCode != 0) return; // not a file listbasic reads
    std::vector<std::string> theirs = OutputLines(peer.output);
    std::optional<std::vector<std::string>> listed = OurListing(tap);
    if (!listed) return;
    const std::vector<std::string>& ours = *listed;
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]);
}

TEST(BasicPeers, ListbasicListsZmakebasTapesAlike) {
    REQUIRE_PEER("zmakebas");
    REQUIRE_PEER("listbasic");
    TScratch scratch;
    for (const TCorpusProgram& program : BasicCorpus()) {
        fs::path source = scratch / ShellSafeName(program.name);
        fs::path tap = scratch / (program.name + ".tap");
        WriteFile(source, program.text);
        ASSERT_EQ(
            RunCommand("zmakebas -o " + Quote(tap) + " " + Quote(source) + " 2>/dev/null").exitCode,
            0);
        ExpectListbasicAgrees(tap);
    }
}

TEST(BasicPeers, ListbasicListsSampleTapesAlike) {
    REQUIRE_PEER("listbasic");
    fs::path shared = SharedTestData();
    REQUIRE_SAMPLES(!shared.empty(), "the shared sample files");
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(shared / "tap")) {
        if (entry.path().extension() != ".tap") continue;
        fs::path reference =
            shared / "reference" / "tap" / (entry.path().filename().string() + ".listbasic.txt");
        if (!fs::exists(reference)) continue;
        ExpectListbasicAgrees(entry.path());
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

} // namespace
