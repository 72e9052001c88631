// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/archive/archivekinds.h"
#include "formats/archive/compressedfile.h"
#include "formats/archive/zipdirectory.h"
#include "model/crc32.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "shell/fileio.h"
#include "shell/openfile.h"
#include "support/archivewriter.h"
#include "support/largearchive.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <tuple>

namespace {

// A tiny TAP: one headerless data block of three bytes.
const std::string kTap("\x05\x00\xff\x01\x02\x03\xff", 7);
// A TZX with one standard block (the same three bytes).
const std::string kTzx = std::string("ZXTape!\x1a\x01\x14", 10) +
                         std::string("\x10\xe8\x03\x05\x00", 5) +
                         std::string("\xff\x01\x02\x03\xff", 5);

// The name patterns of the member types a listing keeps; below, a .txt member passes them while a
// .nfo, .doc or .exe member does not, so every archive here can carry an extra member that must be
// filtered out.
const std::string kMasks = BuildPatterns({}, kArchiveMemberFlags);

// Views the string's characters as bytes without copying them, so the span is only valid while
// that string lives; every caller passes a constant or a named local.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies the bytes into a string so that EXPECT_EQ can compare them with kTap or kTzx and print a
// readable difference.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One row per archive kind; content points at kTap or kTzx, and memberName is what the listing
// must show.
struct TKindCase {
    TTestArchive kind;
    const char* archiveName;
    const char* memberName; // as written (archives) or as listed (single files)
    const std::string* content;
};

TEST(CompressedFile, EveryKindListsAndExtractsItsSpectrumFile) {
    const TKindCase cases[] = {
        {TTestArchive::Zip, "games.zip", "games/jet.TAP", &kTap},
        {TTestArchive::Tgz, "games.tgz", "dir/jet.tzx", &kTzx},
        {TTestArchive::TarBz2, "games.tar.bz2", "jet.tap", &kTap},
        {TTestArchive::TarXz, "games.tar.xz", "jet.tap", &kTap},
        {TTestArchive::SevenZip, "games.7z", "jet.tzx", &kTzx},
        {TTestArchive::Gz, "game.tap.gz", "game.tap", &kTap},
        {TTestArchive::Bz2, "game.tzx.bz2", "game.tzx", &kTzx},
        {TTestArchive::Xz, "game.tap.xz", "game.tap", &kTap},
        {TTestArchive::Compress, "game.tap.Z", "game.tap", &kTap},
        {TTestArchive::Uu, "game.tap.uu", "game.tap", &kTap},
    };
    for (const TKindCase& test : cases) {
        SCOPED_TRACE(test.archiveName);
        EXPECT_TRUE(IsArchiveName(test.archiveName));
        std::vector<std::uint8_t> archive =
            MakeTestArchive({{"readme.nfo", "about"}, {test.memberName, *test.content}}, test.kind);
        // This relies on the enum order: Gz and every kind after it are single-file packings,
        // which hold no member names, so they are rebuilt around one member "data" and the listed
        // name must come from the archive's name, as with "game.tap.gz" giving "game.tap".
        if (test.kind >= TTestArchive::Gz)
            archive = MakeTestArchive({{"data", *test.content}}, test.kind);
        ASSERT_FALSE(archive.empty());
        EXPECT_EQ(LooksLikeReadableArchive(archive), true);
        // For the multi-member kinds the archive also holds readme.nfo, which the masks drop; that
        // is why exactly one entry is expected.
        TArchiveListing listing = ListArchive(archive, test.archiveName, kMasks, true);
        ASSERT_EQ(listing.code, TArchiveListResult::Ok);
        ASSERT_EQ(listing.entries.size(), 1u);
        const TArchiveEntry& entry = listing.entries[0];
        EXPECT_EQ(entry.name, test.memberName);
        // A compressed single file does not say how much it holds.
        if (test.kind < TTestArchive::Gz) {
            EXPECT_EQ(entry.size, static_cast<std::int64_t>(test.content->size()));
        }
        // The entry is extracted by its position in the archive, never by its name.
        TExtractedEntry extracted = ExtractArchiveEntry(archive, entry.index, true);
        ASSERT_EQ(extracted.code, TArchiveExtractResult::Ok);
        EXPECT_EQ(Text(extracted.data), *test.content);
        EXPECT_EQ(extracted.crcText, Crc32Text(Bytes(*test.content)));
    }
}

TEST(CompressedFile, ListingShowsOnlySpectrumFilesWithTheirColumns) {
    // A .txt is itself a readable type; a .nfo, .doc or .exe is not.
    auto zip = MakeTestArchive({{"readme.nfo", "x"},
                                {"b.txt", "text"},
                                {"a.doc", "x"},
                                {"jet.tap", kTap},
                                {"x.exe", "MZ"}},
                               TTestArchive::Zip);
    // Of the five members only b.txt and jet.tap match the masks.
    TArchiveListing listing = ListArchive(zip, "x.zip", kMasks, true);
    ASSERT_EQ(listing.code, TArchiveListResult::Ok);
    ASSERT_EQ(listing.entries.size(), 2u);
    // Sorted by their texts; positions are those in the archive.
    EXPECT_EQ(listing.entries[0].name, "b.txt");
    // Positions count every member in the archive, filtered ones too: readme.nfo is 0 and a.doc is
    // 2, so the kept members are 1 and 3.
    EXPECT_EQ(listing.entries[0].index, 1);
    EXPECT_EQ(listing.entries[1].name, "jet.tap");
    EXPECT_EQ(listing.entries[1].index, 3);
    std::vector<std::string> columns;
    std::stringstream line(ArchiveEntryText(listing.entries[1]));
    // The text of an entry is tab-separated columns.
    for (std::string column; std::getline(line, column, '\t');)
        columns.push_back(column);
    // Padding to six columns turns any missing trailing column into an empty string, so the checks
    // below never index past the end.
    columns.resize(6);
    EXPECT_EQ(columns[0], "jet.tap");
    // Seven is the byte count of kTap.
    EXPECT_EQ(columns[1], "7");
    EXPECT_EQ(columns[2], "");
    EXPECT_EQ(columns[3].size(), 16u); // date and time
    EXPECT_EQ(columns[4], "....");
    // From the ZIP's central directory: the listing unpacks nothing.
    EXPECT_EQ(columns[5], Crc32Text(Bytes(kTap)));
}

TEST(CompressedFile, MembersAreTakenByPositionNeverByNamePattern) {
    // Pattern characters and repeated names must not merge members.
    auto zip = MakeTestArchive({{"a*.tap", "1-star"},
                                {"a?.tap", "2-question"},
                                {"[ab].tap", "3-bracket"},
                                {"dup.tap", "4-first"},
                                {"dup.tap", "5-second"},
                                {"../../evil.tap", "6-escape"}},
                               TTestArchive::Zip);
    // Every member name ends in .tap, so all six are listed, duplicates and the escaping path
    // included.
    TArchiveListing listing = ListArchive(zip, "x.zip", kMasks, false);
    ASSERT_EQ(listing.code, TArchiveListResult::Ok);
    ASSERT_EQ(listing.entries.size(), 6u);
    for (const TArchiveEntry& entry : listing.entries) {
        TExtractedEntry extracted = ExtractArchiveEntry(zip, entry.index, false);
        ASSERT_EQ(extracted.code, TArchiveExtractResult::Ok) << entry.name;
        // Each content begins with the digit of its position plus one, so a member fetched by name
        // pattern or by the first of two equal names would show the wrong digit.
        EXPECT_EQ(Text(extracted.data).substr(0, 1), std::to_string(entry.index + 1)) << entry.name;
    }
    // Only the base name of a member is ever used as a name.
    EXPECT_EQ(EntryBaseName("../../evil.tap"), "evil.tap");
    // Backslashes separate directories as slashes do, and ".." leaves no name at all.
    EXPECT_EQ(EntryBaseName("dir\\x.tap"), "x.tap");
    EXPECT_EQ(EntryBaseName(".."), "");
}

TEST(CompressedFile, FailuresGiveTheirCodesAndMessages) {
    struct TFailure {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* name;
        TArchiveListResult code;
        const char* message;
    };
    std::vector<std::uint8_t> tapBytes(kTap.begin(), kTap.end());
    // Bytes the listing must report as ARJ even under a .zip name, so the kind is told from the
    // content before the extension.
    std::vector<std::uint8_t> arj = {0x60, 0xea, 0x22, 0x00, 0x1e, 0x06, 0x01, 0x00};
    // A ZOO header: its text at the start and its four-byte mark at offset 20, padded to 64 bytes
    // with zeros.
    std::vector<std::uint8_t> zoo(64, 0);
    std::string zooHead = "ZOO 2.10 Archive.";
    std::copy(zooHead.begin(), zooHead.end(), zoo.begin());
    std::uint8_t zooMagic[] = {0xdc, 0xa7, 0xc4, 0xfd};
    std::copy(std::begin(zooMagic), std::end(zooMagic), zoo.begin() + 20);
    auto zip = MakeTestArchive({{"a.tap", kTap}, {"b.tap", kTap}}, TTestArchive::Zip);
    // Twenty bytes keep the ZIP's opening signature but nothing after it, so this case is a
    // damaged archive (Unreadable) while the renamed TAP below is simply no archive at all
    // (NoMatch).
    std::vector<std::uint8_t> truncated(zip.begin(), zip.begin() + 20);
    // Contents of one byte repeated, as for the ACE case, carry no mark, so only the name decides
    // that case.
    const TFailure failures[] = {
        {"no Spectrum file", MakeTestArchive({{"a.doc", "x"}}, TTestArchive::Zip), "x.zip",
         TArchiveListResult::NoMatch, "No compressed file found!"},
        {"a TAP renamed to .zip", tapBytes, "x.zip", TArchiveListResult::NoMatch,
         "No compressed file found!"},
        {"text renamed to .gz", std::vector<std::uint8_t>(100, 'x'), "x.tap.gz",
         TArchiveListResult::NoMatch, "No compressed file found!"},
        {"an ARJ archive", arj, "x.zip", TArchiveListResult::Unsupported,
         "Compressed files of this kind (ARJ) are not supported!"},
        {"a ZOO archive", zoo, "x.zoo", TArchiveListResult::Unsupported,
         "Compressed files of this kind (ZOO) are not supported!"},
        {"an ACE named file", std::vector<std::uint8_t>(50, 1), "x.ace",
         TArchiveListResult::Unsupported, "Compressed files of this kind (ACE) are not supported!"},
        {"a truncated zip", truncated, "x.zip", TArchiveListResult::Unreadable,
         "Compressed file could not be opened!"},
        {"nothing", {}, "x.zip", TArchiveListResult::NoMatch, "No compressed file found!"},
    };
    for (const TFailure& failure : failures) {
        SCOPED_TRACE(failure.what);
        // Every failure leaves the entry list empty, and ArchiveListMessage maps each code to the
        // one message shown.
        TArchiveListing listing = ListArchive(failure.bytes, failure.name, kMasks, true);
        EXPECT_EQ(listing.code, failure.code);
        EXPECT_TRUE(listing.entries.empty());
        EXPECT_EQ(ArchiveListMessage(listing), failure.message);
    }
}

// A TAR packed with gzip, and a TAP packed alone, cut anywhere from their
// signature on: damaged archives, whatever part of them is missing, and not
// files without a Spectrum file inside.
TEST(CompressedFile, TruncatedArchivesCannotBeOpened) {
    // Content that does not pack away, so that the cuts fall inside the member.
    std::string content(100000, '\0');
    // A linear congruential generator with a fixed seed makes the same 100000 bytes on every run;
    // taking the top byte of each state gives bytes that barely compress, so the archive ends up
    // larger than the content, as the assertion below requires.
    std::uint32_t seed = 12345;
    for (char& c : content) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    TScratchFolder folder;
    const std::pair<const char*, std::vector<std::uint8_t>> archives[] = {
        {"games.tar.gz", MakeTestArchive({{"jet.tap", content}}, TTestArchive::Tgz)},
        {"games.tgz", MakeTestArchive({{"jet.tap", content}}, TTestArchive::Tgz)},
        {"game.tap.gz", MakeTestArchive({{"data", content}}, TTestArchive::Gz)},
    };
    // The .tar.gz and .tgz entries hold the same bytes and check that both names are handled as a
    // gzip-packed TAR.
    for (const auto& [name, archive] : archives) {
        ASSERT_GT(archive.size(), content.size());
        // Cuts at 2, 10 and 30 bytes fall in the headers, 600 and half way fall in the packed
        // data, and 20 or 1 byte short lose part of the gzip trailer; every one must fail as
        // Archive, never as a file with no Spectrum member.
        for (std::size_t cut : {std::size_t{2}, std::size_t{10}, std::size_t{30}, std::size_t{600},
                                archive.size() / 2, archive.size() - 20, archive.size() - 1}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            std::vector<std::uint8_t> truncated(archive.begin(),
                                                archive.begin() + static_cast<std::ptrdiff_t>(cut));
            std::string path = (folder / name).string();
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(path, truncated, error)) << error;
            TSpectrumFile file;
            TOpenResult opened = OpenFileIntoList(file, path, TOptions{});
            EXPECT_EQ(opened.type, ftNone);
            EXPECT_EQ(opened.message, "Compressed file could not be opened!");
            EXPECT_EQ(opened.failure, TOpenFailure::Archive);
        }
    }
    // Whole gzip, but the TAR inside ends within its first header.
    std::string header(300, '\0');
    // The member name sits at offset 0 and "ustar" at offset 257 of a TAR header, but TAR headers
    // are 512 bytes, so 300 bytes end inside the first header while the gzip around them is whole.
    header.replace(0, 7, "jet.tap");
    header.replace(257, 5, "ustar");
    std::vector<std::uint8_t> packed = MakeTestArchive({{"data", header}}, TTestArchive::Gz);
    TArchiveListing listing = ListArchive(packed, "games.tar.gz", kMasks, false);
    EXPECT_EQ(listing.code, TArchiveListResult::Unreadable);
    EXPECT_EQ(ArchiveListMessage(listing), "Compressed file could not be opened!");
}

TEST(CompressedFile, EmptyMissingAndOversizedMembersAreNotExtracted) {
    auto archive = MakeTestArchive({{"empty.tap", ""}, {"big.tap", std::string(5000, 'x')}},
                                   TTestArchive::Zip);
    TArchiveLimits small;
    // A member limit of 4096 bytes: the 5000-byte member is listed under it but cannot be
    // extracted, while the default limits allow it.
    small.entrySize = 4096;
    TArchiveListing listing = ListArchive(archive, "x.zip", kMasks, false, small);
    ASSERT_EQ(listing.code, TArchiveListResult::Ok);
    ASSERT_EQ(listing.entries.size(), 2u);
    // Position 0 is the empty member, which fails even though it is within the limit.
    EXPECT_EQ(ExtractArchiveEntry(archive, 0, false, small).code, TArchiveExtractResult::Failed);
    EXPECT_EQ(ExtractArchiveEntry(archive, 1, false, small).code, TArchiveExtractResult::Failed);
    EXPECT_EQ(ExtractArchiveEntry(archive, 1, false).code, TArchiveExtractResult::Ok);
    // Positions 2 and -1 are outside the two members and fail instead of reading past them.
    EXPECT_EQ(ExtractArchiveEntry(archive, 2, false).code, TArchiveExtractResult::Failed);
    EXPECT_EQ(ExtractArchiveEntry(archive, -1, false).code, TArchiveExtractResult::Failed);
    // A bomb: a small .gz that unpacks to far more than the limit.
    auto bomb = MakeTestArchive({{"data", std::string(3u << 20, 'x')}}, TTestArchive::Gz);
    EXPECT_LT(bomb.size(), 8192u);
    EXPECT_EQ(ExtractArchiveEntry(bomb, 0, false, small).code, TArchiveExtractResult::Failed);
}

// The process's peak resident memory so far.
std::uint64_t PeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kilobytes and scaled to bytes; it is a peak, so it never goes down and
    // the difference below measures only growth beyond the earlier peak.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Listing once unpacked every Spectrum member for its CRC and stopped after a
// GiB of them; a member after any amount of others is reached, and the
// members passed over are never held.
TEST(CompressedFile, AMemberAfterMoreThanAGibibyteOfOthersIsListedAndOpened) {
    // Nine tapes of zeros, each below the size limit of one member.
    constexpr int kBigMembers = 9;
    // Nine members of 121 MiB make 1089 MiB before jet.tap, past the 1024 MiB of a GiB, while each
    // one stays below the limit for a single member.
    constexpr std::uint64_t kBigMember = std::uint64_t{121} << 20;
    std::vector<std::uint8_t> archive =
        largearchive::TarGzAfterZeros(kBigMembers, kBigMember, "zeros.tap", "dir/jet.tap", kTap);
    // Zeros pack so well that the whole archive stays under 2 MiB.
    ASSERT_LT(archive.size(), 2u << 20);
    TScratchFolder folder;
    std::string path = (folder / "games.tar.gz").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, archive, error)) << error;

    std::uint64_t peakBefore = PeakMemory();
    std::vector<TArchiveEntry> listed;
    TSpectrumFile file;
    // The chooser is handed the full listing; it keeps a copy for the checks below and picks the
    // member matching jet.tap.
    TOpenResult opened = OpenFileIntoList(file, path, TOptions{}, true,
                                          [&listed](const std::vector<TArchiveEntry>& entries) {
                                              listed = entries;
                                              return FindArchiveMember(entries, "jet.tap");
                                          });
    ASSERT_EQ(opened.type, ftTap) << opened.message;
    EXPECT_EQ(opened.loadedName, "jet.tap");
    // The member's CRC and size come back with the open result itself.
    EXPECT_EQ(opened.memberCrcText, Crc32Text(Bytes(kTap)));
    EXPECT_EQ(opened.memberSize, static_cast<std::int64_t>(kTap.size()));
    EXPECT_EQ(file.GetBlockType(file.Count() - 1), btStandardData);
    // Names, sizes and positions from the headers (the dialog's list is sorted).
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kBigMembers + 1));
    // The sorted list puts "dir/jet.tap" before "zeros1.tap", but its position is 9, after the
    // nine zero members at positions 0 to 8.
    EXPECT_EQ(listed[0].name, "dir/jet.tap");
    EXPECT_EQ(listed[0].size, static_cast<std::int64_t>(kTap.size()));
    EXPECT_EQ(listed[0].index, kBigMembers);
    EXPECT_EQ(listed[1].name, "zeros1.tap");
    EXPECT_EQ(listed[1].size, static_cast<std::int64_t>(kBigMember));
    EXPECT_EQ(listed[1].index, 0);
    // Growth under 256 MiB while 1089 MiB of members are passed over shows they were streamed past
    // rather than held.
    EXPECT_LT(PeakMemory() - peakBefore, std::uint64_t{256} << 20);
}

TEST(CompressedFile, EncryptedMembersAreReportedNotAskedFor) {
    // ZipCrypto writes the member encrypted with a password.
    auto locked = MakeTestArchive({{"secret.tap", kTap}}, TTestArchive::ZipCrypto);
    TArchiveListing listing = ListArchive(locked, "x.zip", kMasks, false);
    ASSERT_EQ(listing.code, TArchiveListResult::Ok);
    ASSERT_EQ(listing.entries.size(), 1u);
    // Without the encrypted flag the rest of the test would prove nothing, hence the assertion.
    ASSERT_TRUE(listing.entries[0].encrypted) << "this archive library wrote no encrypted entry";
    // The central directory holds the CRC in the clear.
    EXPECT_EQ(listing.entries[0].crcText, Crc32Text(Bytes(kTap)));
    // Extraction reports Password as its code instead of asking for one.
    EXPECT_EQ(ExtractArchiveEntry(locked, listing.entries[0].index, true).code,
              TArchiveExtractResult::Password);
}

TEST(CompressedFile, SevenZipAndXzAreArchivesByNameAndSignature) {
    for (const char* name : {"x.7z", "X.XZ", "x.tar.xz", "x.txz", "x.zip", "x.tgz", "x.lha"})
        EXPECT_TRUE(IsArchiveName(name)) << name;
    EXPECT_FALSE(IsArchiveName("x.tap"));
    EXPECT_TRUE(
        LooksLikeReadableArchive(MakeTestArchive({{"a.tap", kTap}}, TTestArchive::SevenZip)));
    EXPECT_TRUE(LooksLikeReadableArchive(MakeTestArchive({{"data", kTap}}, TTestArchive::Xz)));
    // A raw TAP has no archive signature.
    EXPECT_FALSE(LooksLikeReadableArchive(Bytes(kTap)));
    // The directory and the packing's extension are dropped; a name with no packing extension is
    // kept as it is.
    EXPECT_EQ(SingleEntryName("dir/game.tap.gz"), "game.tap");
    EXPECT_EQ(SingleEntryName("GAME.TZX.BZ2"), "GAME.TZX");
    EXPECT_EQ(SingleEntryName("game.tap"), "game.tap");
}

// The CRC column against the one unzip and gzip read from the archives.
TEST(CompressedFile, CrcMatchesThePeers) {
    REQUIRE_PEER("unzip");
    REQUIRE_PEER("gzip");
    TScratchFolder folder;
    // The byte at i is i*7 + i/13 cut to eight bits, a pattern that does not repeat every 256
    // bytes.
    std::string content(3000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 13);
    auto zip = MakeTestArchive({{"a.tap", content}}, TTestArchive::Zip);
    auto gz = MakeTestArchive({{"data", content}}, TTestArchive::Gz);
    WriteBytes(folder / "a.zip", zip);
    WriteBytes(folder / "a.tap.gz", gz);
    std::string ours = Crc32Text(Bytes(content));
    std::string lower = ours;
    // The search is done in lower case, the case the peers print their CRCs in.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // unzip -v prints the CRC stored with each member, gzip -lv the one in the gzip trailer.
    TPeerRun unzip = RunPeer("unzip -v " + Quoted(folder / "a.zip"));
    ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
    EXPECT_NE(unzip.output.find(lower), std::string::npos) << unzip.output << " lacks " << lower;
    TPeerRun gzip = RunPeer("gzip -lv " + Quoted(folder / "a.tap.gz"));
    ASSERT_EQ(gzip.exitCode, 0) << gzip.output;
    EXPECT_NE(gzip.output.find(lower), std::string::npos) << gzip.output << " lacks " << lower;
    // A ZIP's listing has it from the central directory, before anything is unpacked.
    TArchiveListing listed = ListArchive(zip, "a.zip", kMasks, false);
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].crcText, ours);
    // Extraction computes the same CRC from the unpacked bytes for both the ZIP and the gzip.
    EXPECT_EQ(ExtractArchiveEntry(zip, listed.entries[0].index, true).crcText, ours);
    EXPECT_EQ(ExtractArchiveEntry(gz, 0, true).crcText, ours);
}

TEST(CompressedFile, StoredCrcsComeFromAWholeCentralDirectoryOnly) {
    std::string second(500, 'x');
    auto zip = MakeTestArchive({{"a.tap", kTap}, {"dir/b.tap", second}}, TTestArchive::Zip);
    std::vector<TZipDirectoryEntry> stored = ReadZipDirectory(zip);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "a.tap");
    EXPECT_EQ(HexText(stored[1].crc, 8), Crc32Text(Bytes(second)));
    // Bytes before the archive (a self-extractor) shift its offsets.
    std::vector<std::uint8_t> prefixed(1000, 0x90);
    prefixed.insert(prefixed.end(), zip.begin(), zip.end());
    // With 1000 bytes in front, every offset the directory records is 1000 short, yet both entries
    // are still found.
    EXPECT_EQ(ReadZipDirectory(prefixed).size(), 2u);
    // A directory cut short or lying about its size gives no CRC, not a wrong one.
    struct TDamage {
        const char* what;
        std::size_t fromEnd; // of the byte changed
        std::uint8_t value;
    };
    // The end record is 22 bytes when there is no comment: 8 from the end is a byte of the
    // directory size, here made huge, and 2 from the end is the low byte of the comment length,
    // here claiming 9 bytes that are not there.
    for (TDamage damage : {TDamage{"directory size", 8, 0xFF}, TDamage{"comment length", 2, 9}}) {
        SCOPED_TRACE(damage.what);
        std::vector<std::uint8_t> broken = zip;
        broken[broken.size() - damage.fromEnd] = damage.value;
        EXPECT_TRUE(ReadZipDirectory(broken).empty());
    }
    // Thirty bytes short cuts into the end record itself.
    std::vector<std::uint8_t> cut(zip.begin(), zip.end() - 30);
    EXPECT_TRUE(ReadZipDirectory(cut).empty());
    // An entry whose name runs past the directory.
    const std::uint8_t entrySignature[] = {'P', 'K', 1, 2};
    auto entry =
        std::search(zip.begin(), zip.end(), std::begin(entrySignature), std::end(entrySignature));
    ASSERT_NE(entry, zip.end());
    std::vector<std::uint8_t> longName = zip;
    // Offset 28 of a central directory entry holds its two-byte name length; setting the high byte
    // to 0xFF makes it at least 65280, past the end of the directory.
    longName[static_cast<std::size_t>(entry - zip.begin()) + 29] = 0xFF;
    EXPECT_TRUE(ReadZipDirectory(longName).empty());
}

TEST(CompressedFile, SharedSampleArchives) {
    namespace fs = std::filesystem;
    // The shared sample folder is set by the build through TAPELOOM_SHARED_TESTDATA.
    fs::path corpus(TAPELOOM_SHARED_TESTDATA);
    fs::path zip = corpus / "archive/gospeccy_fire.sna.zip",
             gz = corpus / "archive/lsp_sp-2000.sna.gz";
    REQUIRE_SAMPLES(fs::exists(zip) && fs::exists(gz), "archive samples");
    // Each holds a snapshot the corpus also has unpacked.
    for (const auto& [path, member, unpacked] :
         {std::tuple{zip, std::string("fire.sna"), corpus / "sna/gospeccy_fire.sna"},
          std::tuple{gz, std::string("lsp_sp-2000.sna"), corpus / "sna/lsp_sp-2000.sna"}}) {
        SCOPED_TRACE(path.string());
        TByteBuffer bytes = ReadBytes(path);
        TArchiveListing listing = ListArchive(bytes, path.string(), kMasks, true);
        ASSERT_EQ(listing.code, TArchiveListResult::Ok);
        ASSERT_EQ(listing.entries.size(), 1u);
        EXPECT_EQ(listing.entries[0].name, member);
        TByteBuffer expected = ReadBytes(unpacked);
        ASSERT_FALSE(expected.empty());
        TExtractedEntry extracted = ExtractArchiveEntry(bytes, listing.entries[0].index, true);
        EXPECT_EQ(extracted.data, expected);
        EXPECT_EQ(extracted.crcText, Crc32Text(expected));
    }
    TSpectrumFile file;
    TOpenResult opened = OpenFileIntoList(file, zip.string(), TOptions{});
    ASSERT_EQ(opened.type, ftSna) << opened.message;
    EXPECT_EQ(opened.loadedName, "fire.sna");
    EXPECT_TRUE(opened.fromArchive);
}

TEST(CompressedFile, OpenedThroughTheOpenFlow) {
    TScratchFolder folder;
    std::string error;
    // notes.txt.bak is of no Spectrum type and is filtered out, so the listing offers
    // "dir/one.tap" and "two.tzx".
    std::string zip = (folder / "games.zip").string();
    ASSERT_TRUE(WriteFileAtomically(
        zip,
        MakeTestArchive({{"notes.txt.bak", "x"}, {"dir/one.tap", kTap}, {"two.tzx", kTzx}},
                        TTestArchive::Zip),
        error));
    std::string tgz = (folder / "games.tgz").string();
    ASSERT_TRUE(
        WriteFileAtomically(tgz, MakeTestArchive({{"two.tzx", kTzx}}, TTestArchive::Tgz), error));
    // A zip under a name of no Spectrum type is an archive by its signature.
    std::string unnamed = (folder / "games.dat").string();
    ASSERT_TRUE(WriteFileAtomically(
        unnamed, MakeTestArchive({{"one.tap", kTap}}, TTestArchive::Zip), error));

    // Each of the three opens without a chooser and ends with the standard data block of its TAP
    // or TZX.
    for (const std::string& path : {zip, tgz, unnamed}) {
        TSpectrumFile file;
        TOpenResult opened = OpenFileIntoList(file, path, TOptions{});
        ASSERT_NE(opened.type, 0) << path << ": " << opened.message;
        EXPECT_TRUE(opened.fromArchive);
        EXPECT_EQ(file.GetBlockType(file.Count() - 1), btStandardData);
        // Opening from an archive leaves the file unmodified.
        EXPECT_FALSE(file.Modified());
    }
    // The chosen entry, with its CRC in the file information item.
    TSpectrumFile file;
    TOpenResult chosen = OpenFileIntoList(file, zip, TOptions{}, true,
                                          [](const std::vector<TArchiveEntry>& entries) {
                                              // The listing is sorted, so its last entry is
                                              // "two.tzx".
                                              return std::optional<int>(entries.back().index);
                                          });
    ASSERT_EQ(chosen.type, ftTzx) << chosen.message;
    EXPECT_EQ(chosen.loadedName, "two.tzx");
    // The file information block records the member's CRC.
    int info = file.FindBlockOfType(0, btFileInfo);
    ASSERT_GE(info, 0);
    EXPECT_NE(file.GetBlockInfo(info).find(Crc32Text(Bytes(kTzx))), std::string::npos)
        << file.GetBlockInfo(info);

    // An empty choice means the user cancelled.
    TOpenResult cancelled =
        OpenFileIntoList(file, zip, TOptions{}, true,
                         [](const std::vector<TArchiveEntry>&) { return std::optional<int>(); });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.failure, TOpenFailure::Cancelled);
    // An index the listing did not offer is no choice either.
    TOpenResult unknown =
        OpenFileIntoList(file, zip, TOptions{}, true,
                         [](const std::vector<TArchiveEntry>&) { return std::optional<int>(0); });
    EXPECT_TRUE(unknown.cancelled);

    ASSERT_TRUE(WriteFileAtomically((folder / "none.zip").string(),
                                    MakeTestArchive({{"a.doc", "x"}}, TTestArchive::Zip), error));
    TOpenResult none = OpenFileIntoList(file, (folder / "none.zip").string(), TOptions{});
    EXPECT_EQ(none.message, "No compressed file found!");
    EXPECT_EQ(none.failure, TOpenFailure::Archive);
    ASSERT_TRUE(WriteFileAtomically((folder / "locked.zip").string(),
                                    MakeTestArchive({{"a.tap", kTap}}, TTestArchive::ZipCrypto),
                                    error));
    EXPECT_EQ(OpenFileIntoList(file, (folder / "locked.zip").string(), TOptions{}).message,
              "Compressed file is password-protected!");
    ASSERT_TRUE(WriteFileAtomically((folder / "empty.zip").string(),
                                    MakeTestArchive({{"a.tap", ""}}, TTestArchive::Zip), error));
    // An empty member fails as it does in extraction, with the message for an archive that could
    // not be opened.
    EXPECT_EQ(OpenFileIntoList(file, (folder / "empty.zip").string(), TOptions{}).message,
              "Compressed file could not be opened!");
    // Nothing was unpacked beside the archives.
    int files = 0;
    for ([[maybe_unused]] const auto& item :
         std::filesystem::recursive_directory_iterator(folder.Path()))
        ++files;
    // The six archives written here are all there is: nothing was unpacked to disk beside them.
    EXPECT_EQ(files, 6);
}

} // namespace
