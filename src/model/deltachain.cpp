// SPDX-License-Identifier: GPL-3.0-or-later
#include "deltachain.h"

#include <algorithm>

// The parts are built once here, so each call to Text or TextInto only walks them. Literal parts
// point into the links' element strings, so those elements must stay alive and unchanged while the
// chain is used.
TDeltaChain::TDeltaChain(std::vector<const Ttextanalysiselements*> links)
    : links_(std::move(links)) {
    BuildParts();
}

// Each link's elements become parts laid end to end, in rising textStart. baseLength is the length
// of the link before, so a copy is checked against the text it reads; link 0, with baseLength 0,
// keeps no copies.
void TDeltaChain::BuildParts() {
    parts_.resize(links_.size());
    lengths_.resize(links_.size());
    std::uint64_t baseLength = 0;
    for (std::size_t link = 0; link < links_.size(); ++link) {
        std::vector<TPart>& parts = parts_[link];
        std::uint64_t at = 0;
        auto addLiteral = [&](const std::string& text) {
            if (text.empty()) return;
            parts.push_back({at, text.size(), text.data(), 0});
            at += text.size();
        };
        for (const Ttextelement& element : links_[link]->Elements()) {
            if (auto* fixed = std::get_if<Tfixtextelement>(&element)) {
                addLiteral(fixed->text);
                continue;
            }
            const auto& referenced = std::get<Treferencedtextelement>(element);
            addLiteral(referenced.prefix);
            // The same bounds as decoding: a copy never reaches outside the base.
            if (referenced.start <= 0 || referenced.end <= 0 || referenced.start > referenced.end ||
                static_cast<std::uint64_t>(referenced.start) > baseLength)
                continue;
            // Reference bounds are 1-based and inclusive. Start 3 and end 5 over a base of 4 give
            // first 2, last 4 and a part of 2 characters. Since start is at most baseLength, every
            // copy part is at least 1 long.
            std::uint64_t first = static_cast<std::uint64_t>(referenced.start - 1);
            std::uint64_t last = std::min(static_cast<std::uint64_t>(referenced.end), baseLength);
            parts.push_back({at, last - first, nullptr, first});
            at += last - first;
        }
        lengths_[link] = at;
        baseLength = at;
    }
}

void TDeltaChain::Collect(std::size_t link, std::uint64_t start, std::uint64_t length,
                          std::vector<std::string_view>& pieces) const {
    const std::vector<TPart>& parts = parts_[link];
    // upper_bound finds the first part starting after start. The part before it is the one that
    // holds start, because the parts leave no gaps.
    auto part = std::upper_bound(parts.begin(), parts.end(), start,
                                 [](std::uint64_t at, const TPart& p) { return at < p.textStart; });
    if (part != parts.begin()) --part;
    std::uint64_t end = start + length;
    for (; part != parts.end() && part->textStart < end; ++part) {
        std::uint64_t from = std::max(start, part->textStart);
        std::uint64_t to = std::min(end, part->textStart + part->length);
        if (from >= to) continue;
        if (part->literal) {
            std::string_view piece(part->literal + (from - part->textStart), to - from);
            // Neighbouring pieces of one stored text are joined.
            if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data())
                pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + piece.size());
            else
                pieces.push_back(piece);
        } else {
            // A copy is resolved in the link below, at the same offset into its base. Recursion
            // ends at link 0, which holds only literals.
            Collect(link - 1, part->baseStart + (from - part->textStart), to - from, pieces);
        }
    }
}

void TDeltaChain::TextInto(std::string& out) {
    out.clear();
    if (links_.empty()) return;
    std::vector<std::string_view> pieces;
    // An empty chain gives an empty text. Otherwise the whole last text is gathered as views and
    // appended once into reserved space.
    Collect(links_.size() - 1, 0, lengths_.back(), pieces);
    out.reserve(lengths_.back());
    for (std::string_view piece : pieces) out += piece;
}

std::string TDeltaChain::Text() {
    std::string text;
    TextInto(text);
    return text;
}
