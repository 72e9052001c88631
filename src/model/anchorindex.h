// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Content-defined anchors: positions whose next kAnchorSpan bytes pass a test
// that looks at those bytes only, so equal stretches of two texts have anchors
// at the same places. About one position in 128 is an anchor; stretches with
// a period of 8 bytes or less (fill bytes, dither patterns) have none.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::size_t kAnchorSpan = 64;

struct TAnchor {
    std::size_t position = 0;
    std::uint64_t key = 0; // a hash of the kAnchorSpan bytes at position
};

// The anchors of a text in ascending order.
std::vector<TAnchor> FindAnchors(std::string_view text);

// Anchors by key; each key's anchors in ascending order of position.
class TAnchorIndex {
public:
    explicit TAnchorIndex(const std::vector<TAnchor>& anchors);

    // Entries are 1-based indexes into the anchors; 0 ends a chain.
    struct TChain {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    TChain Find(std::uint64_t key) const;
    std::uint32_t Next(std::uint32_t entry) const { return next_[entry - 1]; }
    std::size_t Position(std::uint32_t entry) const { return anchors_[entry - 1].position; }

private:
    std::size_t Slot(std::uint64_t key) const;

    const std::vector<TAnchor>& anchors_;
    std::vector<std::uint32_t> next_;
    std::vector<TChain> slots_;
    std::size_t mask_ = 0;
};
