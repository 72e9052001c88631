// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recovery journal's files as bytes. A journal is a base, holding the
// whole block list in the list's own serialized form (the meta file layout
// the clipboard, transfers and META BLOCKs use) with the blocks' numbers,
// followed by steps that each hold only what changed since the state before
// them: runs of blocks kept from that state, and the new blocks serialized
// the same way. A step therefore costs the size of the change, not of the
// list. Every file starts with a header and carries checksums over the header
// and the payload, so that a damaged or foreign file is told from a whole one
// and is never applied in part.

#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>

enum class TJournalFileKind : std::uint8_t { Base = 1, Step = 2 };

// What a journal keeps about the document beside its blocks.
struct TJournalDocument {
    std::string path; // the file it was opened from or saved to; empty for a new one
    TFileTypeId type = ftNone;
    bool fromArchive = false;
    std::int64_t changeTime = 0; // seconds since the epoch: when this state was written

    bool operator==(const TJournalDocument&) const = default;
};

struct TJournalHeader {
    TJournalFileKind kind = TJournalFileKind::Base;
    std::uint32_t generation = 0; // a new base starts a new generation
    std::uint32_t sequence = 0;   // 0 for the base, then 1, 2, ... for its steps
    std::uint32_t blocksBefore = 0; // a step: the blocks of the state it applies to
    std::uint32_t blocksAfter = 0;
    TJournalDocument document;
};

// A file's header with its payload, checked but not yet applied.
struct TJournalFileRead {
    bool ok = false;
    std::string error;
    TJournalHeader header;
    std::span<const std::uint8_t> payload;
};

// The base for blocks (header.kind, blocksAfter and blocksBefore are set
// here). False when a block's values cannot be written (out stays as it was).
bool EncodeJournalBase(const TBlockListImage& blocks, TJournalHeader header, TByteBuffer& out);

// A step from the state before to the state after: blocks the two share
// (the same texts and bytes, as an edit leaves the blocks it does not touch)
// are kept by position, only the others are written. False as above.
bool EncodeJournalStep(const TBlockListImage& before, const TBlockListImage& after,
                       TJournalHeader header, TByteBuffer& out);

// A file of the payload given under header, with its checksums (for tools
// and tests that make payloads of their own). False when the path is too long.
bool EncodeJournalFile(const TJournalHeader& header, std::span<const std::uint8_t> payload,
                       TByteBuffer& out);

// Checks a file's signature, header and checksums. Nothing is trusted before.
TJournalFileRead ReadJournalFile(std::span<const std::uint8_t> bytes);
// Only the header, from the first bytes of a file (its payload unchecked).
TJournalFileRead ReadJournalHeader(std::span<const std::uint8_t> firstBytes);
// The most bytes a header takes.
std::size_t JournalHeaderSizeLimit();

// The state a base holds. bytes are the whole file (its blocks share them);
// read is ReadJournalFile's answer for them.
bool ApplyJournalBase(const TBlockBytes& bytes, const TJournalFileRead& read,
                      TBlockListImage& state, std::string& error);
// Turns state (the state before the step) into the state after it.
bool ApplyJournalStep(const TBlockBytes& bytes, const TJournalFileRead& read,
                      TBlockListImage& state, std::string& error);

// Whether two blocks are the same block as an edit leaves it: the same type,
// parameters, texts and bytes, the texts and bytes shared rather than equal
// (so comparing costs no reading of either). The block number is not compared.
bool SameJournalBlock(const TSpectrumBlock& a, const TSpectrumBlock& b);
