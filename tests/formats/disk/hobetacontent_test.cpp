// SPDX-License-Identifier: GPL-3.0-or-later
// Hobeta files known by their header whatever they are called: any "$"
// extension (".$m", ".$#") and names of no type at all, while other files,
// near misses included, are not taken for one.

#include "formats/contentchecks.h"
#include "formats/disk/trdfile.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "support/peertools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeader = 17;

// A hobeta file of a type letter with sectors sectors of body.
TByteBuffer Hobeta(char letter, int sectors, std::string_view name = "tune    ") {
    TByteBuffer bytes(kHeader + static_cast<std::size_t>(sectors) * 256, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    bytes[8] = static_cast<std::uint8_t>(letter);
    bytes[9] = 0x00;
    bytes[10] = 0x80; // parameter 1: 32768
    std::size_t length = static_cast<std::size_t>(sectors) * 256 - 100;
    bytes[11] = static_cast<std::uint8_t>(length);
    bytes[12] = static_cast<std::uint8_t>(length >> 8);
    bytes[14] = static_cast<std::uint8_t>(sectors);
    std::uint16_t checksum = HobetaChecksum(std::span(bytes).first(15));
    bytes[15] = static_cast<std::uint8_t>(checksum);
    bytes[16] = static_cast<std::uint8_t>(checksum >> 8);
    for (std::size_t i = kHeader; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    return bytes;
}

// A BASIC or data file: its length in both parameters, and the autostart
// marker after it.
TByteBuffer MarkedHobeta(char letter, int sectors) {
    TByteBuffer bytes = Hobeta(letter, sectors);
    std::size_t length = bytes[11] | (bytes[12] << 8);
    bytes[9] = bytes[11];
    bytes[10] = bytes[12];
    std::uint16_t checksum = HobetaChecksum(std::span(bytes).first(15));
    bytes[15] = static_cast<std::uint8_t>(checksum);
    bytes[16] = static_cast<std::uint8_t>(checksum >> 8);
    bytes[kHeader + length] = 0x80;
    bytes[kHeader + length + 1] = 0xAA;
    return bytes;
}

bool TakenForHobeta(std::span<const std::uint8_t> bytes) {
    return LooksLikeHobetaBasic(bytes) || LooksLikeHobetaCode(bytes) || LooksLikeHobetaData(bytes);
}

bool IsHobetaType(TFileTypeId type) {
    return type == ftHobetaBasic || type == ftHobetaCode || type == ftHobetaData;
}

// The "Format:" part of the FILE INFO item.
std::string FormatShown(const TSpectrumFile& file) {
    int info = file.FindBlockOfType(0, btFileInfo);
    if (info < 0) return {};
    std::string text = file.GetBlockInfo(info);
    std::size_t from = text.find("Format:");
    std::size_t to = text.find(',', from);
    return from == std::string::npos ? text : text.substr(from + 7, to - from - 7);
}

TEST(HobetaByContent, AnyDollarNameAndNamesOfNoType) {
    const struct {
        char letter;
        const char* name;
        TFileTypeId type;
        const char* format;
    } cases[] = {
        {'m', "tune.$m", ftHobetaCode, "$M"},
        {'m', "TUNE.$M", ftHobetaCode, "$M"},
        {'#', "text.$#", ftHobetaCode, "$#"},
        {'C', "code.$z", ftHobetaCode, "$Z"}, // the name's letter is shown
        {'m', "tune.bin", ftHobetaCode, "$M"},
        {'m', "tune", ftHobetaCode, "$M"},
        {'B', "prog.xyz", ftHobetaBasic, "$B"},
        {'D', "data", ftHobetaData, "$D"},
        {'C', "code.$c", ftHobetaCode, "$C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool marked = c.letter == 'B' || c.letter == 'D';
        TByteBuffer bytes = marked ? MarkedHobeta(c.letter, 3) : Hobeta(c.letter, 3);
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, c.name, TLoadOptions{});
        EXPECT_EQ(loaded.type, c.type) << loaded.message;
        EXPECT_EQ(FormatShown(file), c.format);
        int header = file.FindBlockOfType(0, btFileInfo) + 1;
        ASSERT_LT(header + 1, file.Count());
        EXPECT_EQ(file.GetBlockData(header).size(), 15u);
        EXPECT_EQ(file.GetBlockData(header)[8], static_cast<std::uint8_t>(c.letter));
        EXPECT_EQ(file.GetBlockData(header + 1).size(), 3u * 256 - 100);
    }
}

TEST(HobetaByContent, DispatchTypeOfNames) {
    EXPECT_EQ(DispatchTypeOfName("x.$m"), ftHobetaCode);
    EXPECT_EQ(DispatchTypeOfName("dir.d/x.$#"), ftHobetaCode);
    EXPECT_EQ(DispatchTypeOfName("x.$b"), ftHobetaBasic);
    EXPECT_EQ(DispatchTypeOfName("x.$d"), ftHobetaData);
    EXPECT_EQ(DispatchTypeOfName("x.tap"), ftTap);
    for (const char* other : {"x.$", "x.$mm", "x.m$", "x", "x.unknown", "$m"})
        EXPECT_EQ(DispatchTypeOfName(other), ftNone) << other;
}

// Files that are nearly hobeta files, and random ones, stay what they are.
TEST(HobetaByContent, NearMissesAndRandomFilesAreNotHobeta) {
    const TByteBuffer good = Hobeta('m', 2);
    ASSERT_TRUE(TakenForHobeta(good));
    struct TMiss {
        const char* what;
        TByteBuffer bytes;
    };
    std::vector<TMiss> misses;
    TByteBuffer bytes = good;
    bytes[15] ^= 1;
    misses.push_back({"wrong checksum", bytes});
    bytes = good;
    bytes.push_back(0);
    misses.push_back({"one byte too many", bytes});
    bytes = good;
    bytes.pop_back();
    misses.push_back({"one byte short", bytes});
    bytes = Hobeta('m', 2);
    bytes[13] = 1; // with its checksum made right again
    std::uint16_t checksum = HobetaChecksum(std::span(bytes).first(15));
    bytes[15] = static_cast<std::uint8_t>(checksum);
    bytes[16] = static_cast<std::uint8_t>(checksum >> 8);
    misses.push_back({"byte 13 not 0", bytes});
    misses.push_back({"a control character for a letter", Hobeta('\x07', 2)});
    misses.push_back(
        {"the header alone, announcing no sectors", TByteBuffer(good.begin(), good.begin() + 17)});
    for (const TMiss& miss : misses) {
        SCOPED_TRACE(miss.what);
        EXPECT_FALSE(TakenForHobeta(miss.bytes));
        for (const char* name : {"x.bin", "noextension"}) {
            TSpectrumFile file;
            TLoadOutcome loaded = LoadFile(file, miss.bytes, name, TLoadOptions{});
            EXPECT_FALSE(IsHobetaType(loaded.type)) << name;
        }
    }
    // A "$" name reads with the hobeta reader, which says what is wrong.
    TSpectrumFile file;
    TLoadOutcome loaded = LoadFile(file, misses[0].bytes, "x.$m", TLoadOptions{});
    EXPECT_EQ(loaded.type, ftNone);
    EXPECT_EQ(loaded.message, "Bad file info found!");
    EXPECT_EQ(file.Count(), 0);

    // Random files whose size matches the sector count they would announce.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        int sectors = 1 + round % 8;
        TByteBuffer noise(kHeader + static_cast<std::size_t>(sectors) * 256);
        for (std::uint8_t& byte : noise)
            byte = static_cast<std::uint8_t>(random());
        noise[14] = static_cast<std::uint8_t>(sectors);
        ASSERT_FALSE(TakenForHobeta(noise)) << round;
    }
    TSpectrumFile zeros;
    EXPECT_FALSE(
        IsHobetaType(LoadFile(zeros, TByteBuffer(17 + 256, 0), "x.bin", TLoadOptions{}).type));
}

// Saved back under its own name, a hobeta file of any letter keeps its
// header: the same type letter, name and parameters.
TEST(HobetaByContent, DollarNameRoundTripKeepsItsLetter) {
    std::vector<std::pair<std::string, TByteBuffer>> samples = {{"tune.$m", Hobeta('m', 3)},
                                                                {"text.$#", Hobeta('#', 1)}};
    fs::path shared = fs::path(TAPELOOM_SHARED_TESTDATA) / "hobeta" / "zxtune_23_59.$m";
    REQUIRE_SAMPLES(fs::exists(shared), shared.string());
    samples.emplace_back(shared.filename().string(), ReadBytes(shared));
    for (const auto& [name, bytes] : samples) {
        SCOPED_TRACE(name);
        TSpectrumFile file;
        TLoadOutcome loaded = LoadFile(file, bytes, name, TLoadOptions{});
        ASSERT_EQ(loaded.type, ftHobetaCode) << loaded.message;
        std::string extension = name.substr(name.rfind('.'));
        TFixedPrompt refuse(TPromptAnswer::Cancel);
        // As the document saves (its type) and as the command line does (the name alone).
        for (TFileTypeId hint : {loaded.type, ftNone}) {
            TSaveOutcome saved = SaveToStream(file, "again" + extension, hint, refuse);
            ASSERT_EQ(saved.type, ftHobetaCode) << saved.message;
            EXPECT_TRUE(refuse.questions.empty()) << refuse.questions;
            ASSERT_EQ(saved.bytes.size(), bytes.size());
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kHeader, saved.bytes.begin()));
            // The body up to the file's length; the rest of its last sector is padding.
            std::size_t length = bytes[11] | (bytes[12] << 8);
            EXPECT_TRUE(std::equal(bytes.begin() + kHeader, bytes.begin() + kHeader + length,
                                   saved.bytes.begin() + kHeader));
        }
    }
}

// The shared hobeta samples open under their own names and under a name of
// no type alike.
TEST(HobetaByContent, SharedSamples) {
    fs::path folder = fs::path(TAPELOOM_SHARED_TESTDATA) / "hobeta";
    REQUIRE_SAMPLES(fs::exists(folder), folder.string());
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        TByteBuffer bytes = ReadBytes(entry.path());
        TSpectrumFile own;
        TLoadOutcome loaded = LoadFile(own, bytes, name, TLoadOptions{});
        ASSERT_TRUE(IsHobetaType(loaded.type)) << loaded.message;
        std::string letter = name.substr(name.rfind('.') + 1);
        for (char& c : letter)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(FormatShown(own), letter);
        TSpectrumFile renamed;
        EXPECT_TRUE(IsHobetaType(LoadFile(renamed, bytes, "renamed.bin", TLoadOptions{}).type));
        EXPECT_EQ(renamed.Count(), own.Count());
        ++seen;
    }
    EXPECT_GE(seen, 3);
}

} // namespace
