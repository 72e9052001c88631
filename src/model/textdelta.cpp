// SPDX-License-Identifier: GPL-3.0-or-later
#include "textdelta.h"

#include "chunkfinder.h"
#include "matchextension.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

// The stretch on one diagonal (base position - text position) found for a
// chunk is the maximal equal run around it, so a chunk inside a stretch already
// found on its diagonal would give that very stretch again.
class TFoundStretches {
public:
    explicit TFoundStretches(std::vector<Ttextanalysiselement>& found) : found_(found) {}

    bool Covers(std::int64_t diagonal, std::int64_t textPosition) {
        if (last_ >= 0 && Contains(static_cast<std::size_t>(last_), diagonal, textPosition))
            return true;
        auto onDiagonal = byDiagonal_.find(diagonal);
        if (onDiagonal == byDiagonal_.end()) return false;
        for (std::size_t index : onDiagonal->second) {
            if (Contains(index, diagonal, textPosition)) {
                last_ = static_cast<std::int64_t>(index);
                return true;
            }
        }
        return false;
    }

    void Add(const Ttextanalysiselement& stretch) {
        found_.push_back(stretch);
        last_ = static_cast<std::int64_t>(found_.size() - 1);
        byDiagonal_[stretch.baseStart - stretch.textStart].push_back(found_.size() - 1);
    }

private:
    bool Contains(std::size_t index, std::int64_t diagonal, std::int64_t textPosition) const {
        const Ttextanalysiselement& stretch = found_[index];
        return stretch.baseStart - stretch.textStart == diagonal &&
               stretch.textStart <= textPosition && textPosition <= stretch.textEnd;
    }

    std::vector<Ttextanalysiselement>& found_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byDiagonal_;
    std::int64_t last_ = -1;
};

// Cuts each stretch where the next one starts and drops stretches that end up
// shorter than minimum; the last one always stays. A stretch lying wholly
// inside the one before it is dropped rather than cutting that one short:
// cutting would turn the rest of the enclosing stretch, typically an unchanged
// region around a repeated piece such as zero fill, into literal text.
std::vector<Ttextanalysiselement> TrimOverlaps(const std::vector<Ttextanalysiselement>& sorted,
                                               std::int64_t minimum) {
    std::vector<Ttextanalysiselement> kept;
    if (sorted.empty()) return kept;
    Ttextanalysiselement previous = sorted.front();
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const Ttextanalysiselement& next = sorted[i];
        if (next.textEnd <= previous.textEnd) continue;
        if (previous.textEnd >= next.textStart) {
            std::int64_t overlap = previous.textEnd - next.textStart + 1;
            previous.textEnd -= overlap;
            previous.baseEnd -= overlap;
        }
        // When previous goes, next is compared with the one after it: the
        // stretch kept before previous already ends before next starts.
        if (previous.Length() > 0 && previous.Length() >= minimum) kept.push_back(previous);
        previous = next;
    }
    kept.push_back(previous);
    return kept;
}

} // namespace

std::vector<Ttextanalysiselement> FindTextMatches(std::string_view base, std::string_view text,
                                                  int blockSize, int step, TAnchorMemo* memo) {
    if (blockSize <= 0 || step <= 0) {
        if (memo) memo->valid = false;
        return {};
    }
    std::size_t block = static_cast<std::size_t>(blockSize);
    std::size_t stride = static_cast<std::size_t>(step);

    // Chunks are taken phase by phase, each phase every block; `order` lists
    // them so. When the step divides the block they are simply every step
    // characters, which keeps `starts` ascending for the finder.
    std::vector<std::size_t> starts, order;
    if (block % stride == 0) {
        for (std::size_t from = 0; from + block <= text.size(); from += stride) starts.push_back(from);
        std::size_t phases = block / stride;
        for (std::size_t phase = 0; phase < phases; ++phase)
            for (std::size_t index = phase; index < starts.size(); index += phases) order.push_back(index);
    } else {
        for (std::size_t phase = 0; phase < block / stride; ++phase)
            for (std::size_t from = phase * stride; from + block <= text.size(); from += block)
                starts.push_back(from);
        order.resize(starts.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
    }
    std::vector<std::int64_t> occurrences =
        FindFirstOccurrences(base, text, starts, block, std::gcd(block, stride), memo);

    std::vector<Ttextanalysiselement> found;
    TFoundStretches stretches(found);
    TMatchExtender extender(base, text);
    for (std::size_t i : order) {
        if (occurrences[i] == kNoOccurrence) continue;
        std::size_t at = static_cast<std::size_t>(occurrences[i]);
        std::size_t from = starts[i];
        std::int64_t diagonal = occurrences[i] - static_cast<std::int64_t>(from);
        if (stretches.Covers(diagonal, static_cast<std::int64_t>(from) + 1)) continue;
        std::size_t before = extender.Backward(at, from);
        std::size_t after = extender.Forward(at + block, from + block);
        Ttextanalysiselement stretch;
        stretch.baseStart = static_cast<std::int64_t>(at - before) + 1;
        stretch.baseEnd = static_cast<std::int64_t>(at + block + after);
        stretch.textStart = static_cast<std::int64_t>(from - before) + 1;
        stretch.textEnd = static_cast<std::int64_t>(from + block + after);
        stretches.Add(stretch);
    }

    std::stable_sort(found.begin(), found.end(),
                     [](const Ttextanalysiselement& a, const Ttextanalysiselement& b) {
                         return a.textStart < b.textStart;
                     });
    return TrimOverlaps(found, blockSize / 2);
}

void Ttextanalysiselements::Encode(std::string_view base, std::string_view text) {
    TAnchorMemo memo;
    Encode(base, text, memo);
}

void Ttextanalysiselements::Encode(std::string_view base, std::string_view text,
                                   TAnchorMemo& memo) {
    std::vector<Ttextanalysiselement> matches =
        FindTextMatches(base, text, blockSize_, step_, &memo);
    if (matches.empty()) {
        SetLiteral(std::string(text));
        return;
    }
    elements_.clear();
    elements_.reserve(matches.size() + 1);
    std::size_t done = 0; // characters of the text covered so far
    for (const Ttextanalysiselement& match : matches) {
        std::size_t start = static_cast<std::size_t>(match.textStart - 1);
        Treferencedtextelement element;
        element.prefix.assign(text.substr(done, start - done));
        element.start = match.baseStart;
        element.end = match.baseEnd;
        elements_.emplace_back(std::move(element));
        done = static_cast<std::size_t>(match.textEnd);
    }
    if (done < text.size()) elements_.emplace_back(Tfixtextelement{std::string(text.substr(done))});
}

void Ttextanalysiselements::DecodeInto(std::string_view base, std::string& out) const {
    // A copy never reaches outside the base, whatever the elements say.
    auto copied = [&](const Treferencedtextelement& element) -> std::string_view {
        if (element.start <= 0 || element.end <= 0 || element.start > element.end ||
            static_cast<std::uint64_t>(element.start) > base.size())
            return {};
        std::size_t first = static_cast<std::size_t>(element.start - 1);
        std::size_t last = std::min(static_cast<std::size_t>(element.end), base.size());
        return base.substr(first, last - first);
    };
    std::size_t total = 0;
    for (const Ttextelement& element : elements_) {
        if (auto* fixed = std::get_if<Tfixtextelement>(&element)) total += fixed->text.size();
        else {
            const auto& referenced = std::get<Treferencedtextelement>(element);
            total += referenced.prefix.size() + copied(referenced).size();
        }
    }
    out.clear();
    out.reserve(total);
    for (const Ttextelement& element : elements_) {
        if (auto* fixed = std::get_if<Tfixtextelement>(&element)) out += fixed->text;
        else {
            const auto& referenced = std::get<Treferencedtextelement>(element);
            out += referenced.prefix;
            out += copied(referenced);
        }
    }
}

std::string Ttextanalysiselements::Decode(std::string_view base) const {
    std::string text;
    DecodeInto(base, text);
    return text;
}

void Ttextanalysiselements::SetLiteral(std::string text) {
    elements_.clear();
    elements_.emplace_back(Tfixtextelement{std::move(text)});
}

const std::string* Ttextanalysiselements::LiteralText() const {
    if (elements_.size() != 1) return nullptr;
    auto* fixed = std::get_if<Tfixtextelement>(&elements_.front());
    return fixed ? &fixed->text : nullptr;
}

std::string Ttextanalysiselements::ReleaseLiteral() {
    std::string text;
    if (LiteralText()) text = std::move(std::get<Tfixtextelement>(elements_.front()).text);
    elements_.clear();
    return text;
}

std::size_t Ttextanalysiselements::HeldBytes() const {
    std::size_t bytes = elements_.size() * sizeof(Ttextelement);
    for (const Ttextelement& element : elements_) {
        if (auto* fixed = std::get_if<Tfixtextelement>(&element)) bytes += fixed->text.size();
        else bytes += std::get<Treferencedtextelement>(element).prefix.size();
    }
    return bytes;
}
