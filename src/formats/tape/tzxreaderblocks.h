// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-ID body readers of the TZX reader: each reads one block body at the
// reader's position and appends the blocks it stands for.

#include "model/bytereader.h"
#include "model/spectrumfile.h"
#include "tzxtables.h"

#include <cstdint>

struct TTzxReadContext {
    TSpectrumFile& file;       // where the blocks go (the list, or a group being collected)
    bool newGeneration;        // version 1.20 or later
    bool versionMismatch = false;
};

// Whether the ID is read as a block of its own at this generation; any other
// ID is read by the extension rule.
bool TzxIdKnown(std::uint8_t id, bool newGeneration);

// Reads the body of a block with the given ID; returns a TZX result code.
TTzxResult ReadTzxBlock(TTzxReadContext& context, std::uint8_t id, TByteReader& reader);
