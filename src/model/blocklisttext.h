// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block list's own serialized form (the LMF meta file layout): a 41-byte
// header ("Loom-Works Meta File", 0x1A, version x 100) and one 34-byte record
// per block, each followed by the block's values text, data and position text
// (address, skip, expand). Undo snapshots, the block clipboard, transfers
// between programs and META BLOCK content are this text; .lmf files too.

#include "codemessages.h"
#include "progress.h"
#include "spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class TLmfResult {
    Ok = 0,
    WriteError = 1,
    UnexpectedEnd = 2,
    ReadError = 3,
    BadSignature = 4,
    CannotRebuild = 5,
    UnreadableValues = 6,
    Count
};

inline constexpr int kLmfVersion = 104;
inline constexpr std::size_t kLmfHeaderSize = 41;
inline constexpr std::size_t kLmfRecordSize = 34;

// Appends the blocks of a serialized list. asFile adds the file information
// items (an .lmf file opened as such); clear for META BLOCK content and undo
// snapshots.
TLmfResult LoadLMF(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, TProgress* progress, bool asFile,
                   std::int64_t fileSize);
// Writes the whole list. allBlocks keeps the file information items (META
// BLOCK content, undo snapshots); clear when saving an .lmf file.
TLmfResult SaveLMF(const TSpectrumFile& file, TByteBuffer& out, bool allBlocks,
                   TProgress* progress);

// The list's serialized form (as SaveLMF with allBlocks writes it) as bytes
// made only when asked for: a META BLOCK's content that takes the list's
// blocks (leaving it empty) and shares their bytes. None, with the list as
// it was, when a block's values cannot be read.
std::optional<TBlockBytes> DeferredListContent(TSpectrumFile& list);
// Appends the blocks of content (a META BLOCK's): those it was made from when
// it was made from blocks, else those read from it (sharing its bytes).
TLmfResult LoadListContent(TSpectrumFile& list, const TBlockBytes& content);
// META BLOCKs hold block lists that may hold META BLOCKs again: writers go
// at most this deep, so that a lying meta file cannot recurse without end.
inline constexpr int kMaxMetaBlockDepth = 32;
// For a writer already depth META BLOCKs deep: appends the blocks of file's
// META BLOCK at index to list (as LoadListContent). False when its content
// cannot be read (none included) or lies deeper than kMaxMetaBlockDepth.
bool LoadMetaBlockContent(const TSpectrumFile& file, int index, int depth, TSpectrumFile& list);

std::string LmfMessage(TLmfResult code);

// 104 <-> "1.04"; a text that is not a number gives -1.
std::string FormatVersion(int version);
int ParseVersion(std::string_view text);
