// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshottestutil.h"

#include "formats/loadsave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace snaptest {

// Each 16-bit register gets its own distinct value, so that a swapped field would show.
TSnapshotRegisters SampleRegisters() {
    TSnapshotRegisters r;
    r.a = 0x12;
    r.f = 0x34;
    r.bc = 0x5678;
    r.de = 0x9ABC;
    r.hl = 0xDEF0;
    r.altA = 0x21;
    r.altF = 0x43;
    r.altBC = 0x8765;
    r.altDE = 0xCBA9;
    r.altHL = 0x0FED;
    r.i = 0x3F;
    r.r = 0x55;
    r.ix = 0x1357;
    r.iy = 0x5C3A;
    r.sp = 0xFF40;
    r.pc = 0x8123;
    r.im = 2;
    r.iff1 = 1;
    r.iff2 = 0;
    return r;
}

// An unsigned linear congruential sequence, whose overflow wraps by definition. The seed shifts
// the start through a multiply-add. Each byte is bits 16 and up of the state, XORed with the 16K
// page index i / 16384, so that the pages of one buffer differ as well.
TByteBuffer PatternMemory(std::size_t size, unsigned seed) {
    TByteBuffer memory(size);
    unsigned state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        memory[i] = static_cast<std::uint8_t>((state >> 16) ^ (i / 16384));
    }
    return memory;
}

std::vector<int> BlockTypes(const TSpectrumFile& file) {
    std::vector<int> types;
    for (int i = 0; i < file.Count(); ++i)
        types.push_back(file.GetBlockType(i));
    return types;
}

TCollectedRegisters CollectAll(const TSpectrumFile& file) {
    return CollectRegisters(file, 0, file.Count() - 1);
}

// ASSERT returns from this function at once if the standard set is incomplete. The 8-bit registers
// are masked with 0xFF before comparing. An expected im or iff below zero means the field must be
// absent.
void ExpectRegisters(const TCollectedRegisters& got, const TSnapshotRegisters& e) {
    ASSERT_TRUE(got.HasStandard());
    EXPECT_EQ(*got.a, e.a & 0xFF);
    EXPECT_EQ(*got.f, e.f & 0xFF);
    EXPECT_EQ(*got.bc, e.bc);
    EXPECT_EQ(*got.de, e.de);
    EXPECT_EQ(*got.hl, e.hl);
    EXPECT_EQ(*got.altA, e.altA & 0xFF);
    EXPECT_EQ(*got.altF, e.altF & 0xFF);
    EXPECT_EQ(*got.altBC, e.altBC);
    EXPECT_EQ(*got.altDE, e.altDE);
    EXPECT_EQ(*got.altHL, e.altHL);
    EXPECT_EQ(*got.i, e.i & 0xFF);
    EXPECT_EQ(*got.r, e.r & 0xFF);
    EXPECT_EQ(*got.ix, e.ix);
    EXPECT_EQ(*got.iy, e.iy);
    EXPECT_EQ(*got.sp, e.sp);
    ASSERT_TRUE(got.pc.has_value());
    EXPECT_EQ(*got.pc, e.pc);
    if (e.im >= 0) {
        EXPECT_EQ(got.im, e.im);
    } else {
        EXPECT_FALSE(got.im.has_value());
    }
    if (e.iff1 >= 0) {
        EXPECT_EQ(got.iff1, e.iff1);
    } else {
        EXPECT_FALSE(got.iff1.has_value());
    }
    if (e.iff2 >= 0) {
        EXPECT_EQ(got.iff2, e.iff2);
    } else {
        EXPECT_FALSE(got.iff2.has_value());
    }
}

// Searches from block 0 and returns only the first match. Without a match the result is an empty
// buffer, which callers cannot tell apart from an empty block.
TByteBuffer DataOfType(const TSpectrumFile& file, int type) {
    int index = file.FindBlockOfType(0, BlockTypeOfNumber(type));
    return index < 0 ? TByteBuffer() : file.GetBlockDataCopy(index);
}

std::vector<std::pair<std::string, TByteBuffer>> ListContents(const TSpectrumFile& file) {
    std::vector<std::pair<std::string, TByteBuffer>> contents;
    for (int i = 0; i < file.Count(); ++i) {
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        contents.emplace_back(file.GetBlockRecord(i), TByteBuffer(data.begin(), data.end()));
    }
    return contents;
}

// Only pages 0 to 7 are looked up. Key -1 holds the first standard data block, or an empty buffer
// when there is none.
std::map<int, TByteBuffer> RamPagesAndMemory(const TSpectrumFile& file) {
    std::map<int, TByteBuffer> memory;
    for (int page = 0; page < 8; ++page)
        if (int index = FindRamPage(file, page); index >= 0)
            memory[page] = file.GetBlockDataCopy(index);
    memory[-1] = DataOfType(file, btStandardData);
    return memory;
}

// A non-zero outcome type means success and gives an empty string. Otherwise the load message is
// returned after "failed: ".
std::string Load(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view name) {
    TLoadOutcome outcome = LoadFile(file, bytes, name, TLoadOptions{});
    return outcome.type != 0 ? std::string() : "failed: " + outcome.message;
}

std::filesystem::path SharedFile(std::string_view relative) {
    return std::filesystem::path(TAPELOOM_SHARED_TESTDATA) / relative;
}

// A missing sample makes the test skip silently on a local run. Under CI it also records a
// failure.
bool HaveSharedFile(std::string_view relative) {
    if (std::filesystem::is_regular_file(SharedFile(relative))) return true;
    if (RunningUnderCi()) ADD_FAILURE() << "missing sample: " << relative;
    return false;
}

// Splits the output on newlines, and a last line without one is still read. Lines that do not
// match are skipped, and a repeated name keeps its last value. stoul with base 0 reads the 0x
// prefix as hex, but also reads a leading 0 as octal, so "010" gives 8.
std::map<std::string, unsigned> ParseSnapdump(const std::string& output) {
    std::map<std::string, unsigned> registers;
    // The apostrophe is allowed in names so that alternate registers such as AF' are matched.
    static const std::regex line(R"(^([A-Za-z0-9']+):\s+(0x[0-9A-Fa-f]+|\d+)\s*$)");
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string text = output.substr(start, end - start);
        std::smatch match;
        if (std::regex_match(text, match, line))
            registers[match[1]] = static_cast<unsigned>(std::stoul(match[2], nullptr, 0));
        start = end + 1;
    }
    return registers;
}

// The listing gives AF as one word, so it is rebuilt as a << 8 | f: a = 0x12 and f = 0x34 give
// 0x1234.
void ExpectSnapdumpRegisters(const std::map<std::string, unsigned>& dump,
                             const TCollectedRegisters& got, TIffCheck iffs) {
    ASSERT_TRUE(got.HasStandard());
    // A name missing from the listing fails the test. It yields ~0u, which keeps the following
    // comparison failing too.
    auto value = [&](const char* name) {
        auto it = dump.find(name);
        EXPECT_NE(it, dump.end()) << name;
        return it == dump.end() ? ~0u : it->second;
    };
    // An unknown pc is compared as ~0u. It therefore matches only a listing where PC was missing
    // as well.
    EXPECT_EQ(value("PC"), got.pc.value_or(~0u));
    EXPECT_EQ(value("SP"), *got.sp);
    EXPECT_EQ(value("AF"), *got.a << 8 | *got.f);
    EXPECT_EQ(value("AF'"), *got.altA << 8 | *got.altF);
    EXPECT_EQ(value("BC"), *got.bc);
    EXPECT_EQ(value("BC'"), *got.altBC);
    EXPECT_EQ(value("DE"), *got.de);
    EXPECT_EQ(value("DE'"), *got.altDE);
    EXPECT_EQ(value("HL"), *got.hl);
    EXPECT_EQ(value("HL'"), *got.altHL);
    EXPECT_EQ(value("IX"), *got.ix);
    EXPECT_EQ(value("IY"), *got.iy);
    EXPECT_EQ(value("I"), *got.i);
    EXPECT_EQ(value("R"), *got.r);
    if (got.im) {
        EXPECT_EQ(value("IM"), static_cast<unsigned>(*got.im));
    }
    // Only bit 0 of each flip-flop is compared, and only when it was collected and the caller's
    // TIffCheck allows it.
    if (got.iff1 && iffs.iff1) {
        EXPECT_EQ(value("IFF1"), static_cast<unsigned>(*got.iff1 & 1));
    }
    if (got.iff2 && iffs.iff2) {
        EXPECT_EQ(value("IFF2"), static_cast<unsigned>(*got.iff2 & 1));
    }
}

} // namespace snaptest
