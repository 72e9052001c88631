// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a large file by mapping it instead of copying it: the pages come
// straight from the system's file cache, with no fresh memory to clear and no
// copy. For short runs only (the command-line tool): a mapping shows what
// another program later writes into the file, so a list that lives on (the
// desktop program's) must keep a copy of its own.
//
// Should another program cut the file short while it is mapped, reading the
// lost pages would end the process with SIGBUS; a handler puts zeros in
// their place instead and counts the event, so the reader finishes and the
// caller can tell its result is not to be trusted.

#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Maps the open regular file descriptor (size bytes) read-only, with its
// pages read in at once (see SetMappedPagesReadAtOnce). Nothing when the
// system cannot map it (the caller then reads it); the descriptor may be
// closed afterwards.
std::optional<TBlockBytes> MapWholeFile(int descriptor, std::size_t size);

// How many times a mapped file was found cut short while it was read; a
// reader compares the count before and after its work.
std::uint64_t MappedFileChangeCount();
inline bool MappedFileChangedSince(std::uint64_t count) { return MappedFileChangeCount() != count; }

inline constexpr std::string_view kFileChangedWhileReadMessage =
    "The file was changed by another program while it was read.";

// Whether reading may map large files (off unless a program turns it on).
void SetMappedReading(bool enabled);
bool MappedReading();
// Whether a mapping reads all its pages in at once (the default), or each
// when it is first read: for a reader that looks at the start of a long
// file only (the thumbnailer).
void SetMappedPagesReadAtOnce(bool atOnce);
