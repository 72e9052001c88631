// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds where fixed-size chunks of one text first occur in another (the base).
// Chunks are looked up through the content-defined anchors of both texts
// (anchorindex.h); chunks without anchors, and chunks whose anchors occur very
// often, are found by a rolling hash over the base's windows, looked up among
// the chunks' hashes. Every candidate is compared before it is taken. Cost is
// linear in both sizes for ordinary data.

#include "model/anchorindex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::int64_t kNoOccurrence = -1;

// The anchors of the text last searched for, kept by a caller that searches
// each text of a series in the one before: they are the next base's anchors.
struct TAnchorMemo {
    bool valid = false;
    std::vector<TAnchor> anchors;
};

// For each start s in `starts` (0-based, s + window <= text.size()), the
// smallest position a with base.substr(a, window) == text.substr(s, window), or
// kNoOccurrence. `grain` must divide window and every start (chunks are hashed
// from grain-sized pieces, so a coarse grain makes hashing the chunks cheap).
// memo, when given: on entry the base's anchors if valid, on return the text's.
std::vector<std::int64_t> FindFirstOccurrences(std::string_view base, std::string_view text,
                                               std::span<const std::size_t> starts,
                                               std::size_t window, std::size_t grain,
                                               TAnchorMemo* memo = nullptr);
