// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of the TZX writer: the state shared while writing, the body loop
// (which META BLOCK content re-enters), and the writers of single blocks and
// of block groups that make one TZX block together.

#include "model/bytereader.h"
#include "model/progress.h"
#include "model/spectrumfile.h"
#include "model/splicedoutput.h"
#include "tzxtables.h"

#include <cstdint>
#include <string>
#include <string_view>

// Version needs, lowest first.
enum TTzxVersionNeed : int { tvn113 = 0, tvn120 = 1, tvn121 = 2 };

struct TTzxWriteState {
    explicit TTzxWriteState(TByteBuffer& buffer) : out(buffer), writer(buffer) {}
    TByteBuffer& out;
    TByteWriter writer;
    bool oldGeneration = false; // a block only the 1.13 block set knows was written
    int versionNeed = tvn113;
    bool level = false;
    bool unconverted = false;
    int metaDepth = 0;
    TSplicedOutput* splices = nullptr; // where block data may be taken by reference

    void Need(int need) {
        if (need > versionNeed) versionNeed = need;
    }
};

// Writes every block of the list; returns a TZX result code.
TTzxResult WriteTZXItems(const TSpectrumFile& file, TTzxWriteState& state, TProgress* progress);
// One block that is a group of its own.
TTzxResult WriteTzxBlock(const TSpectrumFile& file, int index, TTzxWriteState& state);
// A group of more than one block.
TTzxResult WriteTzxGroup(const TSpectrumFile& file, const TBlockGroup& group,
                         TTzxWriteState& state);

// Writers of TZX blocks made from a run of items first..last (one item: first = last).
TTzxResult WritePulseItems(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WritePulseListText(std::string_view text, TTzxWriteState& state);
TTzxResult WriteCalls(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WriteSelects(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WriteArchiveInfo(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WriteHardwareInfo(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WriteEmulationInfo(const TSpectrumFile& file, int first, int last,
                              TTzxWriteState& state);
TTzxResult WritePokes(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);
TTzxResult WriteGeneralized(const TSpectrumFile& file, int first, int last, TTzxWriteState& state);

// A length byte and the characters; longer than 255 characters: code 16.
TTzxResult WriteTZXString(TByteWriter& writer, std::string_view text);

// Value n (from 1) of a block, empty when missing.
std::string ValueText(const TBlockValues& values, int n);
// Value n as a decimal number, or the fallback when it is missing or not one.
std::int64_t ValueOr(const TBlockValues& values, int n, std::int64_t fallback);
inline bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}
// Patches a little-endian length of `bytes` bytes at `at`.
void PatchLength(TByteBuffer& out, std::size_t at, std::uint64_t value, int bytes);
