// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/pzxformat.h"

#include "formats/tape/tzxblocks.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends the low 16 bits, low byte first.
void U16(TByteBuffer& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Appends 32 bits as two 16-bit halves, low half first.
void U32(TByteBuffer& out, std::uint32_t value) {
    U16(out, value & 0xFFFF);
    U16(out, value >> 16);
}

// A block is a 4-character tag, a 32-bit body length and the body.
void Block(TByteBuffer& out, std::string_view tag, const TByteBuffer& body) {
    out.insert(out.end(), tag.begin(), tag.end());
    U32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// The header block's body is the major and minor version, then optional text.
TByteBuffer Header(std::uint8_t major = 1, std::uint8_t minor = 0, std::string_view text = {}) {
    TByteBuffer body{major, minor};
    body.insert(body.end(), text.begin(), text.end());
    TByteBuffer out;
    Block(out, "PZXT", body);
    return out;
}

struct TEntry {
    std::uint32_t count;
    std::uint32_t duration;
};

// Encodes each entry. A count word with the top bit set comes first when the count is above 1 or
// the duration does not fit 16 bits. Durations above 0x7FFF take two words, the first with the top
// bit set and holding the high bits. {8063, 2168} becomes 0x8000|8063 and then 2168. {1, 70000}
// becomes 0x8001 and then two words.
TByteBuffer Puls(const std::vector<TEntry>& entries) {
    TByteBuffer body;
    for (const TEntry& e : entries) {
        if (e.count > 1 || e.duration > 0xFFFF) U16(body, 0x8000 | e.count);
        if (e.duration > 0x7FFF) {
            U16(body, 0x8000 | (e.duration >> 16));
            U16(body, e.duration & 0xFFFF);
        } else {
            U16(body, e.duration);
        }
    }
    return body;
}

// The bit count is the bytes times 8, minus 8, plus lastBits: 19 bytes with lastBits 8 give 152.
// The top bit marks a high initial level. Then come the 16-bit tail pulse, the two pulse counts,
// the zero and one pulse words, and the bytes.
TByteBuffer Data(const TByteBuffer& bytes, int lastBits, const std::vector<int>& zero,
                 const std::vector<int>& one, int tail = 945, bool high = false) {
    TByteBuffer body;
    std::uint32_t bits = static_cast<std::uint32_t>(bytes.size() * 8 - 8 + lastBits);
    if (bytes.empty()) bits = 0;
    U32(body, bits | (high ? 0x80000000u : 0));
    U16(body, static_cast<std::uint32_t>(tail));
    body.push_back(static_cast<std::uint8_t>(zero.size()));
    body.push_back(static_cast<std::uint8_t>(one.size()));
    for (int p : zero)
        U16(body, static_cast<std::uint32_t>(p));
    for (int p : one)
        U16(body, static_cast<std::uint32_t>(p));
    body.insert(body.end(), bytes.begin(), bytes.end());
    return body;
}

// The top bit of the value marks a high level, as PauseStopBrowseAndUnknown uses it.
TByteBuffer Paus(std::uint32_t tstates) {
    TByteBuffer body;
    U32(body, tstates);
    return body;
}

// A 17-byte code header with flag and checksum.
TByteBuffer HeaderRecord() {
    TByteBuffer bytes{0x00, 0x03};
    std::string name = "hello     ";
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0x02, 0x00, 0x00, 0x80, 0x00, 0x80});
    std::uint8_t x = 0;
    for (auto b : bytes)
        x ^= b;
    bytes.push_back(x);
    return bytes;
}

const std::vector<int> kZero{855, 855};
const std::vector<int> kOne{1710, 1710};

struct TLoaded {
    // Starts at Count, so a Load that never sets the code cannot pass for Ok.
    TPzxResult code = TPzxResult::Count;
    std::vector<int> types;
    std::vector<std::string> names;
    std::vector<std::string> infos;
    std::vector<int> pauses;
    TSpectrumFile file;
};

// Loads the bytes and lists every block except FILE TYPE and FILE INFO.
void Load(TLoaded& loaded, const TByteBuffer& bytes, bool compatibility) {
    loaded.code = LoadPZX(compatibility, loaded.file, bytes, nullptr, "",
                          static_cast<std::int64_t>(bytes.size()));
    for (int i = 0; i < loaded.file.Count(); ++i) {
        TBlockTypeId type = loaded.file.GetBlockType(i);
        if (type == btFileType || type == btFileInfo) continue;
        loaded.types.push_back(type);
        loaded.names.push_back(loaded.file.GetBlockName(i));
        loaded.infos.push_back(loaded.file.GetBlockInfo(i));
        loaded.pauses.push_back(loaded.file.GetBlockPause(i));
    }
}

TByteBuffer StandardHeaderTape() {
    TByteBuffer file = Header();
    // Pilot of 8063 pulses of 2168, then the two sync pulses 667 and 735.
    Block(file, "PULS", Puls({{8063, 2168}, {1, 667}, {1, 735}}));
    Block(file, "DATA", Data(HeaderRecord(), 8, kZero, kOne));
    // 3500000 T-states, which the tests expect to read as a pause of 1000 ms.
    Block(file, "PAUS", Paus(3500000));
    return file;
}

// Compatibility mode merges pilot, data and pause into one code header block.
TEST(PzxReader, StandardHeaderInCompatibilityMode) {
    TLoaded loaded;
    Load(loaded, StandardHeaderTape(), true);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    ASSERT_EQ(loaded.types.size(), 1u);
    EXPECT_EQ(loaded.types[0], btCodeHeader);
    EXPECT_EQ(loaded.pauses[0], 1000);
}

// Without compatibility mode, each PZX block stays a block of its own. The data block holds the 19
// record bytes.
TEST(PzxReader, StandardHeaderWithoutCompatibilityMode) {
    TLoaded loaded;
    Load(loaded, StandardHeaderTape(), false);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    EXPECT_EQ(loaded.types,
              (std::vector<int>{btPulseTextSequence, btPulseDataStream, btLevelPause}));
    EXPECT_EQ(loaded.infos[0], "2168 *8063, 667, 735");
    EXPECT_EQ(loaded.names[1], "  Data stream (Last bits:8;  Extra pulse:945)");
    EXPECT_EQ(loaded.infos[1],
              "0-Bit pulses:855, 855;  1-Bit pulses:1710, 1710;  Initial signal level:low");
    EXPECT_EQ(loaded.infos[2], "Delay in ms:1000;  Initial signal level:low");
    EXPECT_EQ(loaded.file.GetBlockData(loaded.file.Count() - 2).size(), 19u);
}

TEST(PzxReader, StandardPilotMayStartWithZeroPulse) {
    TByteBuffer file = Header();
    // A leading zero-length pulse does not stop the pilot being seen as standard.
    Block(file, "PULS", Puls({{1, 0}, {3223, 2168}, {1, 667}, {1, 735}}));
    // A tail of 0 and no PAUS block give a pause of 0.
    Block(file, "DATA", Data({0xFF, 1, 2, 0xFC}, 8, kZero, kOne, 0));
    TLoaded loaded;
    Load(loaded, file, true);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    ASSERT_EQ(loaded.types.size(), 1u);
    EXPECT_EQ(loaded.types[0], btStandardData);
    EXPECT_EQ(loaded.pauses[0], 0);
}

// A pilot and syncs of non-standard lengths give standard data plus a turbo addition. Its values
// are pilot, sync 1, sync 2, zero, one, pilot count and last bits. An entry of 2 × 600 counts as
// two equal syncs, and 7000 T-states give a pause of 2.
TEST(PzxReader, TurboShapes) {
    struct TCase {
        std::vector<TEntry> pulses;
        std::string info;
    };
    const TCase cases[] = {
        {{{500, 2000}, {2, 600}}, "2000 600 600 800 1600 500 6"},
        {{{500, 2000}, {1, 600}, {1, 700}}, "2000 600 700 800 1600 500 6"},
        {{{1, 0}, {300, 2100}, {2, 650}}, "2100 650 650 800 1600 300 6"},
        {{{1, 0}, {300, 2100}, {1, 650}, {1, 750}}, "2100 650 750 800 1600 300 6"},
    };
    for (const TCase& c : cases) {
        TByteBuffer file = Header();
        Block(file, "PULS", Puls(c.pulses));
        Block(file, "DATA", Data({0xFF, 1, 2, 0xFC}, 6, {800, 800}, {1600, 1600}));
        Block(file, "PAUS", Paus(7000));
        TLoaded loaded;
        Load(loaded, file, true);
        ASSERT_EQ(loaded.code, TPzxResult::Ok);
        ASSERT_EQ(loaded.types, (std::vector<int>{btStandardData, btTurboDataAddition}));
        auto values = loaded.file.GetBlockValues(loaded.file.Count() - 1);
        ASSERT_TRUE(values.ok);
        std::string joined;
        for (const auto& v : values.values)
            joined += (joined.empty() ? "" : " ") + v;
        EXPECT_EQ(joined, c.info);
        EXPECT_EQ(loaded.pauses[0], 2);
    }
}

TEST(PzxReader, PulsesAloneBecomeTonesAndSequences) {
    TByteBuffer file = Header();
    // Per the expected lists, 300 × 500 becomes a pure tone. The other entries are grouped into
    // pulse sequences, with "*n" marking repeats.
    Block(file, "PULS", Puls({{1, 100}, {2, 200}, {300, 500}, {250, 7}, {10, 8}, {1, 70000}}));
    TLoaded loaded;
    Load(loaded, file, true);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    EXPECT_EQ(loaded.types,
              (std::vector<int>{btPulseTextSequence, btPureTone, btPulseTextSequence, btPulseTextSequence}));
    EXPECT_EQ(loaded.infos[0], "100, 200 *2");
    EXPECT_EQ(loaded.infos[1], "Pulses count:300;  T-State length:500");
    EXPECT_EQ(loaded.infos[2], "7 *250");
    EXPECT_EQ(loaded.infos[3], "8 *10, 70000");
}

TEST(PzxReader, DataAloneInCompatibilityMode) {
    TByteBuffer file = Header();
    // A 0xFF block with 600/1200 pulses becomes standard data plus a pure data addition, and 35000
    // T-states give a pause of 10.
    Block(file, "DATA", Data({0xFF, 1, 2, 0xFC}, 8, {600, 600}, {1200, 1200}));
    Block(file, "PAUS", Paus(35000));
    // Pulse pairs of {79, 0} and {0, 79} become a direct recording at 79 T-states per sample.
    Block(file, "DATA", Data({0xAA, 0x55}, 3, {79, 0}, {0, 79}));
    // A one-bit symbol of three pulses makes this generalized data. The zero symbol is padded with
    // a 0 to three pulses. 2 bytes with lastBits 1 give 9 bits.
    Block(file, "DATA", Data({0xA5, 0x80}, 1, {855, 855}, {1710, 1710, 300}));
    TLoaded loaded;
    Load(loaded, file, true);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    ASSERT_EQ(loaded.types,
              (std::vector<int>{btStandardData, btPureDataAddition, btDirectRecording, btGeneralizedData,
                                btDataSymbol, btDataSymbol, btGeneralizedDataStream}));
    EXPECT_EQ(loaded.pauses[0], 10);
    EXPECT_EQ(loaded.infos[1], "0-Bit pulse length:600;  1-Bit pulse length:1200;  Last bits:8");
    EXPECT_EQ(loaded.infos[2], "T-States per sample:79;  Lastbits:3");
    EXPECT_EQ(loaded.infos[3],
              "Total symbols:9;  Max pulses per symbol:3;  Total bits:9;  Bits per symbol:1");
    EXPECT_EQ(loaded.infos[4], "Polarity:Opposite as current;  Pulse lengths:855, 855, 0");
    EXPECT_EQ(loaded.infos[5], "Polarity:Opposite as current;  Pulse lengths:1710, 1710, 300");
    // The generalized group starts a block number of its own.
    int base = loaded.file.Count() - 4;
    EXPECT_NE(loaded.file.GetBlockNumber(base), loaded.file.GetBlockNumber(base - 1));
    EXPECT_EQ(loaded.file.GetBlockNumber(base), loaded.file.GetBlockNumber(base + 3));
}

TEST(PzxReader, PauseStopBrowseAndUnknown) {
    TByteBuffer file = Header();
    // The top bit gives a high level, and 3500 T-states read as 1 ms.
    Block(file, "PAUS", Paus(0x80000000u | 3500));
    // A first byte of 1 stops only in 48K mode, and 0 always stops.
    Block(file, "STOP", {1, 0});
    Block(file, "STOP", {0, 0});
    Block(file, "BRWS", {'S', 'i', 'd', 'e', ' ', 'B'});
    Block(file, "XY  ", {1, 2, 3});
    TLoaded plain;
    Load(plain, file, false);
    ASSERT_EQ(plain.code, TPzxResult::Ok);
    EXPECT_EQ(plain.types, (std::vector<int>{btLevelPause, btStopTapeIn48k, btStopTape,
                                             btBrowsePoint, btCustomInfo}));
    EXPECT_EQ(plain.infos[0], "Delay in ms:1;  Initial signal level:high");
    EXPECT_EQ(plain.infos[3], "Side B");
    // The unknown tag is kept as custom info, with its trailing spaces dropped.
    EXPECT_EQ(plain.names[4], "  Custom info \"XY\"");
    TLoaded compatible;
    Load(compatible, file, true);
    ASSERT_EQ(compatible.code, TPzxResult::Ok);
    // Compatibility mode makes the pause a plain tape pause without a level.
    EXPECT_EQ(compatible.types[0], btTapePause);
    EXPECT_EQ(compatible.infos[0], "Delay in ms:1");
}

TEST(PzxReader, ArchiveInfoKeepsEveryPair) {
    // The length is given because the text holds NULs. The first string is the title, and then
    // come key and value pairs. The last value has no NUL after it.
    std::string text("My tape\0Publisher\0Loom\0Price\0cheap\0Colour\0blue", 46);
    TLoaded loaded;
    Load(loaded, Header(1, 0, text), true);
    ASSERT_EQ(loaded.code, TPzxResult::Ok);
    ASSERT_EQ(loaded.types, std::vector<int>(4, btArchiveInfo));
    EXPECT_EQ(loaded.names[0], "  Archive info \"Title\"");
    EXPECT_EQ(loaded.infos[0], "\"My tape\"");
    EXPECT_EQ(loaded.names[1], "  Archive info \"Publisher\"");
    EXPECT_EQ(loaded.names[2], "  Archive info \"Price\"");
    EXPECT_EQ(loaded.names[3], "  Archive info \"Colour\"");
    EXPECT_EQ(loaded.infos[3], "\"blue\"");
    // All four archive info blocks share one block number.
    EXPECT_EQ(loaded.file.GetBlockNumber(loaded.file.Count() - 1),
              loaded.file.GetBlockNumber(loaded.file.Count() - 4));
}

TEST(PzxReader, VersionsOfMajorOneLoad) {
    // Any minor version of major 1 loads, while major 2 is refused.
    for (int minor : {0, 1, 20, 99, 255}) {
        TLoaded loaded;
        Load(loaded, Header(1, static_cast<std::uint8_t>(minor)), true);
        EXPECT_EQ(loaded.code, TPzxResult::Ok) << minor;
    }
    TLoaded higher;
    Load(higher, Header(2, 0), true);
    EXPECT_EQ(higher.code, TPzxResult::UnsupportedVersion);
    EXPECT_EQ(PzxMessage(higher.code), "Unsupported PZX version!");
}

TEST(PzxReader, DamagedFilesGiveTheirCodes) {
    auto with = [](std::string_view tag, const TByteBuffer& body) {
        TByteBuffer file = Header();
        Block(file, tag, body);
        return file;
    };
    // The block states 4 body bytes, but only 2 are left.
    TByteBuffer cutBody = Header();
    Block(cutBody, "PULS", {1, 2, 3, 4});
    cutBody.resize(cutBody.size() - 2);
    TByteBuffer hugeSize = Header();
    // A DATA tag stating 0x7FFFFFFF body bytes, with one byte after it.
    hugeSize.insert(hugeSize.end(), {'D', 'A', 'T', 'A', 0xFF, 0xFF, 0xFF, 0x7F, 0});
    TByteBuffer lyingData = Data({1, 2, 3}, 8, kZero, kOne);
    // The low byte of the bit count becomes 0xFF, so 255 bits are stated but only 3 bytes are
    // given.
    lyingData[0] = 0xFF; // far more bits than bytes
    struct TCase {
        TByteBuffer bytes;
        TPzxResult code;
    };
    // Bodies too short for their block: a version with no minor, a 3-byte PAUS, a 1-byte STOP.
    // 0x8001 is a count word with no duration after it. 0x8005 is followed by a long duration's
    // first word with no second. The 10-byte DATA body states 2 + 2 pulses but carries only 2
    // bytes of pulse words. Each case is checked in both modes.
    const TCase cases[] = {
        {with("PZXT", {1}), TPzxResult::MissingVersion},
        {with("PAUS", {1, 2, 3}), TPzxResult::BadPause},
        {with("STOP", {1}), TPzxResult::BadStop},
        {with("PULS", {0x01, 0x80}), TPzxResult::BadPulses},
        {with("PULS", {0x05, 0x80, 0x00, 0x80}), TPzxResult::BadPulses},
        {with("DATA", {1, 2, 3}), TPzxResult::BadDataHeader},
        {with("DATA", {8, 0, 0, 0, 0, 0, 2, 2, 1, 0}), TPzxResult::BadDataHeader},
        {with("DATA", lyingData), TPzxResult::BadDataHeader},
        {cutBody, TPzxResult::InternalError},
        {hugeSize, TPzxResult::InternalError},
    };
    for (const TCase& c : cases) {
        for (bool compatibility : {false, true}) {
            TLoaded loaded;
            Load(loaded, c.bytes, compatibility);
            EXPECT_EQ(loaded.code, c.code);
        }
    }
}

TEST(PzxReader, ShortTailIsIgnored) {
    TByteBuffer file = StandardHeaderTape();
    // Three bytes are too few for a tag and length, so they are left out and the tape still loads.
    file.insert(file.end(), {'P', 'U', 'L'});
    TLoaded loaded;
    Load(loaded, file, true);
    EXPECT_EQ(loaded.code, TPzxResult::Ok);
    EXPECT_EQ(loaded.types.size(), 1u);
}

} // namespace
