// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rebuilds a text stored as a chain of deltas, each encoded against the text
// before it. The wanted text is resolved down the chain into pieces of stored
// literal text and copied once, instead of decoding every text of the chain
// in turn.

#include "model/textdelta.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDeltaChain {
public:
    // links[0] needs no base (its copies are empty); links[i] is encoded
    // against the text of links[i - 1].
    explicit TDeltaChain(std::vector<const Ttextanalysiselements*> links);

    // The text of links.back().
    std::string Text();
    void TextInto(std::string& out);

private:
    // A stretch of a link's text: literal characters, or a copy of the text before.
    struct TPart {
        std::uint64_t textStart = 0;
        std::uint64_t length = 0;
        const char* literal = nullptr; // null for a copy
        std::uint64_t baseStart = 0;
    };

    void BuildParts();
    void Collect(std::size_t link, std::uint64_t start, std::uint64_t length,
                 std::vector<std::string_view>& pieces) const;

    std::vector<const Ttextanalysiselements*> links_;
    std::vector<std::vector<TPart>> parts_;
    std::vector<std::uint64_t> lengths_;
};
