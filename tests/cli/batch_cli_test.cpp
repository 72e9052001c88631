// SPDX-License-Identifier: GPL-3.0-or-later
// The commands over collections: check and convert over the shared corpus
// (as a folder and as one ZIP of it), broken inputs among good ones, and the
// typed JSON of info against the list report.

#include "cli/clicommands.h"
#include "support/peertools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The corpus root comes from the build as the macro TAPELOOM_SHARED_TESTDATA. Every corpus path
// and the peers' reports below are found relative to it.
const fs::path kCorpus = TAPELOOM_SHARED_TESTDATA;

struct TRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the command in process and keeps its exit code and both streams as strings.
TRun RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Uses EXPECT, not ASSERT, so bad JSON is reported but the caller still gets an array. The array
// is empty when the text is not a JSON array, and the caller's count checks then fail too.
QJsonArray ParseArray(const std::string& json) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(document.isArray());
    return document.array();
}

// The peer's failing checksums of a tape: "(FAIL)" lines of tzxlist, of blocks
// long enough to have a flag and a checksum at all (tzxlist also fails empty
// ones, which hold no checksum).
int PeerChecksumFailures(const fs::path& reference) {
    std::ifstream in(reference);
    std::string line;
    int failures = 0;
    // Stays at -1 until the first "Block length" line, so a FAIL before any block is not counted.
    // Each length then holds for the lines after it until the next one.
    long length = -1;
    while (std::getline(in, line)) {
        // The prefix is 16 characters long, two spaces and "Block length: ", so the number starts
        // at index 16.
        if (line.rfind("  Block length: ", 0) == 0) length = std::stol(line.substr(16));
        // A block of length 0 or 1 holds no checksum, so a FAIL on it is not counted.
        if (line.find("(FAIL)") != std::string::npos && length >= 2) ++failures;
    }
    return failures;
}

// True when the peer's listing shows any turbo or pure data block. The agreement check then leaves
// that file's checksums out.
bool HasTurboData(const fs::path& reference) {
    std::ifstream in(reference);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("Turbo Speed Data") != std::string::npos || text.find("Pure Data") != std::string::npos;
}

// What the identifying peer calls each type.
const std::map<std::string, int> kPeerTypes = {
    {"tape-tap", 1},      {"tape-tzx", 2},       {"tape-pzx", 3},       {"snapshot-z80", 4},
    {"snapshot-sna", 5},  {"snapshot-szx", 6},   {"microdrive-mdr", 10}, {"screen-scr", 11},
    {"disk-cpc", 21},     {"disk-trd", 22},      {"disk-scl", 23},      {"disk-mgt", 24},
    {"disk-img", 25},     {"tape-csw", 29},      {"tape-warajevo", 38}, {"snapshot-sp", 50},
};

// Maps each name before the first tab of summary.tsv to the word after "lsid:type=", up to the
// next space or tab. For example, "tap/a.tap\t... lsid:type=tape-tap x" gives tap/a.tap →
// tape-tap. Lines missing the tab or the marker are skipped.
std::map<std::string, std::string> PeerTypesByFile() {
    std::map<std::string, std::string> types;
    std::ifstream in(kCorpus / "reference" / "summary.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::size_t tab = line.find('\t');
        std::size_t at = line.find("lsid:type=");
        if (tab == std::string::npos || at == std::string::npos) continue;
        std::size_t end = line.find_first_of(" \t", at);
        // 10 is the length of "lsid:type=". When no space or tab follows, npos as the count takes
        // the rest of the line.
        types[line.substr(0, tab)] = line.substr(at + 10, end == std::string::npos ? end : end - at - 10);
    }
    return types;
}

// Checks the records of one check run against the peers; name gives each
// record's corpus-relative name.
void ExpectAgreementWithPeers(const QJsonArray& records, const std::function<std::string(const QJsonObject&)>& name) {
    std::map<std::string, std::string> peerTypes = PeerTypesByFile();
    int typesCompared = 0, checksumsCompared = 0;
    for (const QJsonValue& value : records) {
        QJsonObject record = value.toObject();
        std::string file = name(record);
        // A record without a type did not load. An empty name is how a caller marks a record to
        // leave out. Neither kind is compared.
        if (file.empty() || !record.contains("type")) continue;
        auto peer = peerTypes.find(file);
        // A file the peer types with a word missing from kPeerTypes is left out of the type count,
        // but it can still be compared for checksums below.
        if (peer != peerTypes.end() && kPeerTypes.count(peer->second)) {
            // The peer reads a super level loader file as the Z80 snapshot it extends.
            int expected = fs::path(file).extension() == ".slt" ? 44 : kPeerTypes.at(peer->second);
            EXPECT_EQ(record["type"].toObject()["number"].toInt(), expected) << file;
            ++typesCompared;
        }
        fs::path reference = kCorpus / "reference" / (file + ".tzxlist.txt");
        // Only files under tap/ and tzx/ are compared for checksums, and only when the peer left a
        // report for them.
        bool tape = file.rfind("tap/", 0) == 0 || file.rfind("tzx/", 0) == 0;
        // tzxlist does not check the checksums of turbo and pure data.
        if (!tape || !fs::exists(reference) || HasTurboData(reference)) continue;
        // The count of bad checksums must equal the peer's counted failures, and a record is sound
        // exactly when that list is empty.
        EXPECT_EQ(static_cast<int>(record["badChecksums"].toArray().size()), PeerChecksumFailures(reference)) << file;
        EXPECT_EQ(record["sound"].toBool(), record["badChecksums"].toArray().isEmpty()) << file;
        ++checksumsCompared;
    }
    // These floors make the check fail when names stop matching or the reports are absent, rather
    // than passing with nothing compared.
    EXPECT_GT(typesCompared, 200);
    EXPECT_GT(checksumsCompared, 150);
}

// Gives the name relative to the corpus root with forward slashes, the form used as keys in the
// peers' summary.
std::string CorpusRelative(const std::string& path) {
    return fs::path(path).lexically_relative(kCorpus).generic_string();
}

TEST(CliBatch, CheckOfTheCorpusFolderAgreesWithThePeers) {
    std::vector<fs::path> corpus = SharedCorpusFiles();
    REQUIRE_SAMPLES(!corpus.empty(), "the shared corpus");
    // Two jobs, so the one-record-per-file rule is also checked while work runs in parallel.
    TRun run = RunCommand({"check", kCorpus.string(), "--json", "--quiet", "--jobs", "2"});
    EXPECT_EQ(run.code, 1); // the corpus holds broken files on purpose
    QJsonArray records = ParseArray(run.out);
    std::map<std::string, int> perFile;
    for (const QJsonValue& value : records) {
        std::string file = CorpusRelative(value.toObject()["file"].toString().toStdString());
        // The corpus files are those in its folders, the peers' reports aside.
        if (file.rfind("reference/", 0) != 0 && file.find('/') != std::string::npos) ++perFile[file];
    }
    // One record per corpus file (its archives hold one member each).
    EXPECT_EQ(perFile.size(), corpus.size());
    for (const auto& [file, count] : perFile)
        EXPECT_EQ(count, 1) << file;
    // In a folder run, each record's corpus name comes from its file path.
    ExpectAgreementWithPeers(records, [](const QJsonObject& record) {
        return CorpusRelative(record["file"].toString().toStdString());
    });
    // A broken file is reported with its message and the rest go on.
    bool reportedBroken = false;
    // The flag is set from whichever record names broken_signature.tzx. With one record per file,
    // that is a single record.
    for (const QJsonValue& value : records)
        if (value.toObject()["file"].toString().endsWith("tzx/broken_signature.tzx"))
            reportedBroken = value.toObject()["error"].toString() == QStringLiteral("Bad signature!");
    EXPECT_TRUE(reportedBroken);
}

// The corpus as one ZIP (without the peers' reports).
void WriteCorpusZip(const fs::path& zip, const std::vector<fs::path>& corpus) {
    // Members are stored uncompressed, each under its path relative to the corpus. Member names
    // then match the keys of the peers' summary, and the record check can use them directly.
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_options(writer, "zip:compression=store");
    // ASSERT returns from this void helper only; the failure is still recorded against the calling
    // test.
    ASSERT_EQ(archive_write_open_filename(writer, zip.c_str()), ARCHIVE_OK);
    for (const fs::path& file : corpus) {
        TByteBuffer bytes = ReadBytes(file);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, file.lexically_relative(kCorpus).generic_string().c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(writer, entry);
        archive_write_data(writer, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

TEST(CliBatch, CheckOfTheCorpusAsOneZipGivesARecordPerMember) {
    std::vector<fs::path> corpus = SharedCorpusFiles();
    REQUIRE_SAMPLES(!corpus.empty(), "the shared corpus");
    TScratchFolder scratch;
    fs::path zip = scratch / "corpus.zip";
    WriteCorpusZip(zip, corpus);
    TRun run = RunCommand({"check", zip.string(), "--json", "--quiet"});
    QJsonArray records = ParseArray(run.out);
    // One record per member. Every record names the ZIP as its file and gives the member apart.
    EXPECT_EQ(static_cast<std::size_t>(records.size()), corpus.size());
    for (const QJsonValue& value : records)
        EXPECT_EQ(value.toObject()["file"].toString().toStdString(), zip.string());
    ExpectAgreementWithPeers(records, [](const QJsonObject& record) {
        // Archives inside the ZIP are members like any other: their own members are not opened.
        std::string member = record["member"].toString().toStdString();
        return fs::path(member).extension() == ".zip" || fs::path(member).extension() == ".gz" ? "" : member;
    });
}

TEST(CliBatch, ConvertWritesATapForEveryTapeWithDataAndKeepsExistingOutputs) {
    std::vector<fs::path> corpus = SharedCorpusFiles();
    REQUIRE_SAMPLES(!corpus.empty(), "the shared corpus");
    TScratchFolder scratch;
    fs::path out = scratch / "out";
    std::vector<std::string> args = {"convert", "-t", "tap", "-o", out.string(), "--quiet", "--force"};
    for (const char* folder : {"tap", "tzx", "pzx", "csw", "tsx"})
        args.push_back((kCorpus / folder).string());
    // Each input gives one report line. An OK line ends with the written TAP's path after its last
    // tab.
    TRun first = RunCommand(args);
    // Every tape that has data gives a TAP of that data; one that loads but
    // holds no data for a TAP says why.
    int written = 0;
    std::istringstream lines(first.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("OK\t", 0) == 0) {
            // The output path is the last tab-separated field of an OK line, and the file must
            // list without error.
            fs::path output = line.substr(line.rfind('\t') + 1);
            EXPECT_TRUE(fs::exists(output)) << line;
            TRun list = RunCommand({"list", output.string()});
            EXPECT_EQ(list.code, 0) << output;
            ++written;
            continue;
        }
        // Any other line begins with a five-character status such as "FAIL\t", so the input path
        // runs from index 5 to the next tab.
        std::string input = line.substr(5, line.find('\t', 5) - 5);
        TRun check = RunCommand({"check", input, "--json", "--quiet"});
        QJsonObject record = ParseArray(check.out).at(0).toObject();
        if (!record.contains("type")) continue; // it does not load: nothing to convert
        // A tape that loads yet gave no TAP must list no block whose text contains "data\t".
        TRun list = RunCommand({"list", input});
        EXPECT_EQ(list.out.find("data\t"), std::string::npos) << "a tape with data gave no TAP: " << line;
    }
    EXPECT_GT(written, 180);
    // Folders are kept below the output folder.
    EXPECT_TRUE(fs::exists(out / "gospeccy_code.tap"));
    // The output's write time is kept, so the second run without --force can be shown to leave it
    // untouched.
    auto before = fs::last_write_time(out / "gospeccy_code.tap");

    // Without --force an existing output stays as it is.
    TRun again = RunCommand({"convert", "-t", "tap", "-o", out.string(), "--quiet", (kCorpus / "tap" / "gospeccy_code.tap").string()});
    // Code 1 and "exists" in the report: an existing output counts as a failed input, and its time
    // stays the same.
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.out.find("exists"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(out / "gospeccy_code.tap"), before);
}

TEST(CliBatch, BrokenInputsAreReportedAndTheRestGoOn) {
    TScratchFolder scratch;
    fs::path in = scratch / "in";
    fs::create_directories(in / "sub");
    // A tape with one header and its data, a TZX that is not one, an archive that is not one.
    TByteBuffer tap = {0x13, 0x00, 0x00, 0x03, 'd', 'e', 'm', 'o', ' ', ' ', ' ', ' ', ' ', ' ',
                       0x02, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x04, 0x00, 0xFF, 0x01, 0x02, 0xFC};
    // Index 20 is the header record's checksum. Bytes 0 and 1 give the length 0x13, the flag is at
    // 2, and 17 header bytes run to 19. The checksum is the XOR of bytes 2 through 19. The data
    // record after it already checks: 0xFF ^ 0x01 ^ 0x02 = 0xFC.
    tap[20] = 0;
    std::uint8_t x = 0;
    for (std::size_t i = 2; i < 20; ++i)
        x ^= tap[i];
    tap[20] = x;
    // The good tape sits in a subfolder, so the output's folder layout can be checked.
    WriteBytes(in / "sub" / "good.tap", tap);
    WriteBytes(in / "bad.tzx", TByteBuffer{'n', 'o', 'p', 'e'});
    // Starts like a ZIP but ends inside its first header.
    WriteBytes(in / "bad.zip", TByteBuffer{'P', 'K', 3, 4, 0, 0});
    fs::path out = scratch / "out";
    // The same report and outputs are expected with one job and with three.
    for (const char* jobs : {"1", "3"}) {
        // The output folder is emptied, so the second pass does not meet the first pass's good.tzx
        // as an existing file.
        fs::remove_all(out);
        TRun run = RunCommand({"convert", "-t", "tzx", "-o", out.string(), "--jobs", jobs, "--quiet", in.string()});
        EXPECT_EQ(run.code, 1);
        std::istringstream lines(run.out);
        std::vector<std::string> report;
        for (std::string line; std::getline(lines, line);)
            report.push_back(line.substr(0, line.find('\t', 5)));
        // Lines come sorted by input path whatever the job count: bad.tzx, then bad.zip, then
        // sub/good.tap.
        ASSERT_EQ(report.size(), 3u) << run.out;
        EXPECT_EQ(report[0], "FAIL\t" + (in / "bad.tzx").string());
        EXPECT_EQ(report[1], "FAIL\t" + (in / "bad.zip").string());
        EXPECT_EQ(report[2], "OK\t" + (in / "sub" / "good.tap").string());
        // Only the good tape is written, under the same sub folder. The broken inputs leave no
        // file.
        EXPECT_TRUE(fs::exists(out / "sub" / "good.tzx"));
        EXPECT_FALSE(fs::exists(out / "bad.tzx"));
        EXPECT_FALSE(fs::exists(out / "bad.zip"));
    }
    // A check of only the good folder succeeds, and its report starts with OK.
    TRun check = RunCommand({"check", (in / "sub").string(), "--quiet"});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_EQ(check.out.rfind("OK\t", 0), 0u);
    // An unknown target type and a job count of 0 are both usage errors with code 2.
    EXPECT_EQ(RunCommand({"convert", "-t", "xyz", "-o", out.string(), in.string()}).code, 2);
    EXPECT_EQ(RunCommand({"check", in.string(), "--jobs", "0"}).code, 2);
}

// A TZX of one standard data block holding bytes.
TByteBuffer TzxOf(const TByteBuffer& bytes) {
    // The fixed opening bytes are followed by one block of id 0x10 with two more fixed bytes, then
    // the little-endian length, flag 0xFF, the data and the checksum. The checksum starts from the
    // flag, so TzxOf({1, 2, 3}) ends with 0xFF ^ 1 ^ 2 ^ 3 = 0xFF.
    TByteBuffer tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    std::uint8_t x = 0xFF;
    for (std::uint8_t b : bytes)
        x ^= b;
    std::size_t length = bytes.size() + 2;
    tzx.insert(tzx.end(), {0x10, 0xE8, 0x03, static_cast<std::uint8_t>(length & 0xFF),
                           static_cast<std::uint8_t>(length >> 8), 0xFF});
    tzx.insert(tzx.end(), bytes.begin(), bytes.end());
    tzx.push_back(x);
    return tzx;
}

// A TAP of one headerless data block holding bytes.
TByteBuffer TapOf(const TByteBuffer& bytes) {
    // The length counts the flag and the checksum, so TapOf({1, 2, 3}) is 05 00 FF 01 02 03 FF.
    std::size_t length = bytes.size() + 2;
    TByteBuffer tap = {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8), 0xFF};
    std::uint8_t x = 0xFF;
    for (std::uint8_t b : bytes)
        x ^= b;
    tap.insert(tap.end(), bytes.begin(), bytes.end());
    tap.push_back(x);
    return tap;
}

// The report's lines, each split at its tabs.
std::vector<std::vector<std::string>> ReportLines(const std::string& report) {
    // Splits at every tab. A trailing tab gives a last empty cell, and a line with no tab gives
    // one cell.
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        lines.push_back(cells);
    }
    return lines;
}

// What the single convert makes of input, for comparing with a batch's output.
TByteBuffer ConvertedAlone(const fs::path& input, const fs::path& scratch, const std::string& extension) {
    // Any earlier alone file is removed, so the single convert never meets an existing output. No
    // -t is passed, so only the extension of the output name selects the format.
    fs::path alone = scratch / ("alone." + extension);
    fs::remove(alone);
    TRun run = RunCommand({"convert", input.string(), alone.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    return ReadBytes(alone);
}

TEST(CliBatch, ArchiveMembersKeepTheirFolders) {
    TScratchFolder scratch;
    fs::path zip = scratch / "games.zip";
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, zip.c_str()), ARCHIVE_OK);
    // Two members share the name x.tap in different folders, and a third climbs out with ../. The
    // outputs must keep a and b apart and stay under the output folder.
    const std::pair<const char*, TByteBuffer> members[] = {{"a/x.tap", TapOf({1, 2, 3})},
                                                           {"b/x.tap", TapOf({4, 5, 6, 7})},
                                                           {"../../up.tap", TapOf({8})}};
    for (const auto& [name, bytes] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(writer, entry);
        archive_write_data(writer, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    fs::path out = scratch / "out";
    TRun run = RunCommand({"convert", "-t", "tzx", "-o", out.string(), "--quiet", zip.string()});
    EXPECT_EQ(run.code, 0) << run.out;
    std::vector<std::vector<std::string>> report = ReportLines(run.out);
    ASSERT_EQ(report.size(), 3u) << run.out;
    // Outputs sit under a folder named after the ZIP. The ../../ steps are dropped, so up.tap
    // lands directly under games.zip.
    const fs::path expected[] = {out / "games.zip" / "a" / "x.tzx", out / "games.zip" / "b" / "x.tzx",
                                 out / "games.zip" / "up.tzx"};
    for (std::size_t i = 0; i < report.size(); ++i) {
        EXPECT_EQ(report[i][0], "OK");
        // The report names a member as the archive path, a bar, then the member name.
        EXPECT_EQ(report[i][1], zip.string() + "|" + members[i].first);
        EXPECT_EQ(report[i].back(), expected[i].string());
        // Each member's own blocks, as converting that member alone gives them.
        fs::path alone = scratch / "alone.tzx";
        fs::remove(alone);
        // --member converts one member alone, and those bytes must match the batch's output.
        TRun single = RunCommand({"convert", zip.string(), alone.string(), "--member", members[i].first});
        ASSERT_EQ(single.code, 0) << single.err;
        EXPECT_EQ(ReadBytes(expected[i]), ReadBytes(alone)) << expected[i];
    }
}

// game.tap and game.tzx both become game.pzx: named by sorted input name
// before any job runs, the same whatever the number of jobs, and written so
// that no job replaces another's output.
TEST(CliBatch, InputsSharingAnOutputGetNumberedNames) {
    TScratchFolder scratch;
    fs::path in = scratch / "in";
    fs::create_directories(in);
    WriteBytes(in / "game.tzx", TzxOf({1, 2, 3}));
    WriteBytes(in / "game.tap", TapOf({4, 5, 6}));
    WriteBytes(in / "game (2).tap", TapOf({7, 8}));
    // Sorted: "game (2).tap", "game.tap", "game.tzx"; "game (2).pzx" is the
    // first one's own, so game.tzx goes on to "game (3).pzx".
    const std::pair<const char*, const char*> expected[] = {
        {"game (2).tap", "game (2).pzx"}, {"game.tap", "game.pzx"}, {"game.tzx", "game (3).pzx"}};
    fs::path out = scratch / "out";
    for (const char* jobs : {"1", "2", "3"}) {
        // The trace labels any failure in this pass with its job count.
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        fs::remove_all(out);
        TRun run = RunCommand({"convert", "-t", "pzx", "-o", out.string(), "--jobs", jobs, "--quiet", in.string()});
        EXPECT_EQ(run.code, 0) << run.out;
        std::vector<std::vector<std::string>> report = ReportLines(run.out);
        ASSERT_EQ(report.size(), 3u) << run.out;
        for (std::size_t i = 0; i < report.size(); ++i) {
            EXPECT_EQ(report[i][0], "OK") << run.out;
            EXPECT_EQ(report[i][1], (in / expected[i].first).string());
            EXPECT_EQ(report[i].back(), (out / expected[i].second).string());
            // Each batch output equals what a single convert makes of the same input, so the
            // numbering changed names only.
            EXPECT_EQ(ReadBytes(out / expected[i].second), ConvertedAlone(in / expected[i].first, scratch.Path(), "pzx"))
                << expected[i].first;
        }
        // Counts every entry left in out: three outputs and nothing more.
        int files = 0;
        for ([[maybe_unused]] const auto& item : fs::directory_iterator(out))
            ++files;
        EXPECT_EQ(files, 3); // no temporary file left beside them
    }
}

// "exists" is said only of a file that was there before the run, and --force
// replaces only such files.
TEST(CliBatch, OnlyFilesFromBeforeTheRunExist) {
    TScratchFolder scratch;
    fs::path in = scratch / "in";
    fs::create_directories(in);
    WriteBytes(in / "game.tzx", TzxOf({1, 2, 3}));
    WriteBytes(in / "game.tap", TapOf({4, 5, 6}));
    fs::path out = scratch / "out";
    fs::create_directories(out);
    const TByteBuffer old = {'o', 'l', 'd'};
    // With game.pzx already present, game.tap sorts first and is given that name, so it fails.
    // game.tzx moves on to game (2).pzx.
    WriteBytes(out / "game.pzx", old);
    TRun kept = RunCommand({"convert", "-t", "pzx", "-o", out.string(), "--jobs", "1", "--quiet", in.string()});
    EXPECT_EQ(kept.code, 1);
    std::vector<std::vector<std::string>> report = ReportLines(kept.out);
    ASSERT_EQ(report.size(), 2u) << kept.out;
    EXPECT_EQ(report[0][0], "FAIL");
    EXPECT_EQ(report[0][1], (in / "game.tap").string());
    // The third field names the existing file and points to --force.
    EXPECT_EQ(report[0][2], "exists: " + (out / "game.pzx").string() + " (--force overwrites)");
    EXPECT_EQ(report[1][0], "OK");
    EXPECT_EQ(report[1][2], (out / "game (2).pzx").string());
    // The old bytes are still there.
    EXPECT_EQ(ReadBytes(out / "game.pzx"), old);

    // With --force, the old game.pzx and the game (2).pzx left by the first run both predate this
    // run. Both are replaced, and each holds a fresh conversion of its own input.
    TRun forced =
        RunCommand({"convert", "-t", "pzx", "-o", out.string(), "--jobs", "2", "--quiet", "--force", in.string()});
    EXPECT_EQ(forced.code, 0) << forced.out;
    EXPECT_EQ(ReadBytes(out / "game.pzx"), ConvertedAlone(in / "game.tap", scratch.Path(), "pzx"));
    EXPECT_EQ(ReadBytes(out / "game (2).pzx"), ConvertedAlone(in / "game.tzx", scratch.Path(), "pzx"));
}

// The list report's columns, row by row.
std::vector<std::vector<std::string>> ListRows(const std::string& report) {
    // Splits like ReportLines but drops the first line, the headers, so row i lines up with JSON
    // block i.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line); // the headers
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

TEST(CliBatch, InfoHoldsTheValuesOfTheListAsTypedFields) {
    std::vector<fs::path> samples;
    // Samples missing from the corpus are skipped, but at least three must be present.
    for (const char* file : {"tap/gospeccy_code.tap", "tzx/lsp_complete-tzx.tzx", "z80/gospeccy_fire.z80",
                             "archive/gospeccy_fire.sna.zip"})
        if (fs::exists(kCorpus / file)) samples.push_back(kCorpus / file);
    REQUIRE_SAMPLES(samples.size() >= 3, "corpus tapes and snapshots");
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.string());
        TRun info = RunCommand({"info", sample.string(), "--json"});
        ASSERT_EQ(info.code, 0) << info.err;
        QJsonParseError error;
        QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(info.out), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        // The file's size is positive and its CRC is eight characters long.
        EXPECT_GT(root["size"].toInt(), 0);
        EXPECT_EQ(root["crc"].toString().size(), 8);
        std::vector<std::vector<std::string>> rows = ListRows(RunCommand({"list", sample.string()}).out);
        QJsonArray blocks = root["blocks"].toArray();
        // One JSON block per list row, in the same order, and each row has nine columns.
        ASSERT_EQ(static_cast<std::size_t>(blocks.size()), rows.size());
        for (int i = 0; i < blocks.size(); ++i) {
            QJsonObject block = blocks[i].toObject();
            const std::vector<std::string>& row = rows[static_cast<std::size_t>(i)];
            ASSERT_EQ(row.size(), 9u);
            EXPECT_EQ(std::stoi(row[0]), block["no"].toInt());
            // A null field must match an empty cell. Otherwise the field's integer, printed in
            // decimal, must match the cell.
            auto numberText = [&](const char* field) {
                return block[field].isNull() ? std::string() : std::to_string(block[field].toInteger());
            };
            EXPECT_EQ(numberText("length"), row[3]);
            EXPECT_EQ(numberText("address"), row[4]);
            EXPECT_EQ(numberText("pause"), row[8]);
            EXPECT_EQ(block["crc"].isNull() ? std::string() : block["crc"].toString().toStdString(), row[7]);
            EXPECT_EQ(block["info"].toString().toStdString(), row[2]);
        }
    }
    // A program header's values are typed by its format: the name a text, the line a number.
    TRun info = RunCommand({"info", (kCorpus / "tap/gospeccy_hello.tap").string(), "--json"});
    QJsonArray blocks = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object()["blocks"].toArray();
    bool sawProgram = false;
    for (const QJsonValue& value : blocks) {
        QJsonArray values = value.toObject()["values"].toArray();
        // Only blocks whose name starts with "PROGR" are looked at.
        if (!value.toObject()["name"].toString().startsWith(QStringLiteral("PROGR"))) continue;
        ASSERT_GE(values.size(), 3);
        // The first value is a string with a null label. The value labelled Prog must be a JSON
        // number.
        EXPECT_TRUE(values[0].toObject()["value"].isString());
        EXPECT_TRUE(values[0].toObject()["label"].isNull());
        for (const QJsonValue& field : values)
            if (field.toObject()["label"].toString() == QStringLiteral("Prog")) {
                EXPECT_TRUE(field.toObject()["value"].isDouble());
                sawProgram = true;
            }
    }
    // The test also passes when the sample tape is absent from the corpus.
    EXPECT_TRUE(sawProgram || !fs::exists(kCorpus / "tap/gospeccy_hello.tap"));
}

} // namespace

// A disk image cut short loads, and says what it lost: check fails it,
// naming the damage, while the whole image is sound.
TEST(CliBatch, CheckFailsDiskImagesCutShort) {
    // Both images must be present before anything is cut.
    const fs::path dsk = kCorpus / "dsk" / "peer_libdsk_plus3.dsk";
    const fs::path trd = kCorpus / "trd" / "zxtune_chimoran.trd";
    REQUIRE_SAMPLES(fs::exists(dsk) && fs::exists(trd), dsk.string() + ", " + trd.string());
    TScratchFolder scratch;
    struct TCut {
        fs::path whole;
        std::size_t kept; // bytes
    };
    // 256 + 4864 + 256 + 7 * 512 = 8960 bytes of the DSK are kept, and 200000 bytes of the TRD.
    for (const TCut& cut : {TCut{dsk, 256 + 4864 + 256 + 7 * 512}, TCut{trd, 200000}}) {
        SCOPED_TRACE(cut.whole.filename().string());
        TRun sound = RunCommand({"check", cut.whole.string(), "--quiet"});
        // The whole image must check sound first, so a failure below comes from the cut alone.
        EXPECT_EQ(sound.code, 0) << sound.out;
        TByteBuffer bytes = ReadBytes(cut.whole);
        // Truncates the copy to the kept length. The copy keeps the image's extension.
        bytes.resize(cut.kept);
        fs::path damaged = scratch / ("cut" + cut.whole.extension().string());
        WriteBytes(damaged, bytes);
        TRun text = RunCommand({"check", damaged.string(), "--quiet"});
        EXPECT_EQ(text.code, 1);
        // The text report starts with FAIL, a tab, the damaged path and a tab, and the message
        // follows.
        EXPECT_EQ(text.out.rfind("FAIL\t" + damaged.string() + "\t", 0), 0u) << text.out;
        EXPECT_NE(text.out.find("\tImage is corrupt! "), std::string::npos) << text.out;
        TRun json = RunCommand({"check", damaged.string(), "--json", "--quiet"});
        EXPECT_EQ(json.code, 1);
        QJsonObject record = ParseArray(json.out).at(0).toObject();
        EXPECT_FALSE(record["sound"].toBool());
        // In JSON the message starts with "Image is corrupt!" and a CR LF. The text report shows a
        // space after the same words.
        EXPECT_TRUE(record["error"].toString().startsWith("Image is corrupt!\r\n")) << json.out;
        // The cut image still loaded some blocks: it is reported as damaged, not rejected.
        EXPECT_GT(record["blocks"].toInt(), 0);
    }
}
