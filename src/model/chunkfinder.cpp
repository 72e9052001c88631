// SPDX-License-Identifier: GPL-3.0-or-later
#include "chunkfinder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <numeric>

namespace {

using THash = std::uint64_t;

// Windows are hashed as sum x[i] * P^(n-1-i) modulo 2^64. The low bits are
// poorly mixed, so indexes are taken from the upper and middle bits.
constexpr THash kMultiplier = 0x9E3779B97F4A7C15ull;

THash Power(THash base, std::size_t exponent) {
    THash result = 1;
    while (exponent) {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

THash HashOf(const unsigned char* bytes, std::size_t count) {
    THash hash = 0;
    for (std::size_t i = 0; i < count; ++i) hash = hash * kMultiplier + bytes[i];
    return hash;
}

// Hashes of the grain-sized pieces of text with the given (ascending) indexes.
// Four pieces are hashed side by side so that the multiplications do not wait
// on each other.
std::vector<THash> PieceHashes(const unsigned char* text, std::size_t grain,
                               const std::vector<std::size_t>& pieces) {
    std::vector<THash> hashes(pieces.size());
    std::size_t k = 0;
    for (; k + 4 <= pieces.size(); k += 4) {
        const unsigned char* p0 = text + pieces[k] * grain;
        const unsigned char* p1 = text + pieces[k + 1] * grain;
        const unsigned char* p2 = text + pieces[k + 2] * grain;
        const unsigned char* p3 = text + pieces[k + 3] * grain;
        THash h0 = 0, h1 = 0, h2 = 0, h3 = 0;
        for (std::size_t i = 0; i < grain; ++i) {
            h0 = h0 * kMultiplier + p0[i];
            h1 = h1 * kMultiplier + p1[i];
            h2 = h2 * kMultiplier + p2[i];
            h3 = h3 * kMultiplier + p3[i];
        }
        hashes[k] = h0;
        hashes[k + 1] = h1;
        hashes[k + 2] = h2;
        hashes[k + 3] = h3;
    }
    for (; k < pieces.size(); ++k) hashes[k] = HashOf(text + pieces[k] * grain, grain);
    return hashes;
}

int CeilLog2(std::size_t value) { return value <= 1 ? 0 : std::bit_width(value - 1); }

// The distinct chunk hashes in an open-addressing table; a group is the index
// of a distinct hash.
class TChunkHashTable {
public:
    explicit TChunkHashTable(const std::vector<THash>& hashes) {
        int slotBits = std::max(4, CeilLog2(hashes.size() * 2));
        slotShift_ = 64 - slotBits;
        slots_.assign(std::size_t{1} << slotBits, 0);
        for (THash hash : hashes) Insert(hash);
    }

    std::size_t Count() const { return hashes_.size(); }
    const std::vector<THash>& Hashes() const { return hashes_; }

    // The group of a hash, -1 when it is not one of the chunks'.
    std::int64_t Find(THash hash) const {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash >> slotShift_;; slot = (slot + 1) & mask) {
            std::uint32_t entry = slots_[slot];
            if (entry == 0) return -1;
            if (hashes_[entry - 1] == hash) return entry - 1;
        }
    }

private:
    void Insert(THash hash) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash >> slotShift_;; slot = (slot + 1) & mask) {
            std::uint32_t entry = slots_[slot];
            if (entry != 0 && hashes_[entry - 1] == hash) return;
            if (entry == 0) {
                hashes_.push_back(hash);
                slots_[slot] = static_cast<std::uint32_t>(hashes_.size());
                return;
            }
        }
    }

    std::vector<THash> hashes_;
    std::vector<std::uint32_t> slots_;
    int slotShift_ = 0;
};

// A filter that most windows fail at once: about two hashes per 64-bit word,
// each setting two bits of it.
class THashFilter {
public:
    void Build(const std::vector<THash>& hashes, const std::vector<std::int64_t>& firstHit) {
        population_ = 0;
        for (std::int64_t hit : firstHit) population_ += hit < 0;
        int wordBits = std::max(6, CeilLog2(population_ / 2 + 1));
        shift_ = 64 - wordBits;
        words_.assign(std::size_t{1} << wordBits, 0);
        for (std::size_t group = 0; group < hashes.size(); ++group)
            if (firstHit[group] < 0) words_[hashes[group] >> shift_] |= Mask(hashes[group]);
    }
    std::size_t Population() const { return population_; }
    bool MayContain(THash hash) const {
        THash mask = Mask(hash);
        return (words_[hash >> shift_] & mask) == mask;
    }

private:
    THash Mask(THash hash) const {
        THash bits = hash >> (shift_ - 12);
        return (THash{1} << (bits & 63)) | (THash{1} << ((bits >> 6) & 63));
    }

    std::vector<THash> words_;
    std::size_t population_ = 0;
    int shift_ = 0;
};

class TWindowRoller {
public:
    TWindowRoller(const unsigned char* text, std::size_t window) : text_(text), window_(window) {
        THash power = Power(kMultiplier, window);
        for (int byte = 0; byte < 256; ++byte) {
            leaving_[byte] = power * static_cast<THash>(byte);
            leavingEarly_[byte] = leaving_[byte] * kMultiplier;
            enteringEarly_[byte] = kMultiplier * static_cast<THash>(byte);
        }
    }
    THash Start(std::size_t position) const { return HashOf(text_ + position, window_); }
    // The hash of the window at position + 1 from the one at position.
    THash Next(THash hash, std::size_t position) const {
        return hash * kMultiplier + text_[position + window_] - leaving_[text_[position]];
    }
    // The hash of the window at position + 2, without waiting for the one at position + 1.
    THash Skip2(THash hash, std::size_t position) const {
        const unsigned char* leaving = text_ + position;
        const unsigned char* entering = leaving + window_;
        return hash * (kMultiplier * kMultiplier) + enteringEarly_[entering[0]] + entering[1] -
               leavingEarly_[leaving[0]] - leaving_[leaving[1]];
    }

private:
    const unsigned char* text_;
    std::size_t window_;
    THash leaving_[256];
    THash leavingEarly_[256];
    THash enteringEarly_[256];
};

// When the window at position holds one byte value only: the position of the
// last window of that run of bytes; otherwise position.
std::size_t LastFillWindow(const unsigned char* bytes, std::size_t position, std::size_t window,
                           std::size_t size) {
    unsigned char fill = bytes[position];
    std::uint64_t pattern = fill * 0x0101010101010101ull;
    std::size_t end = position;
    for (std::uint64_t word; end + 8 <= size; end += 8) {
        std::memcpy(&word, bytes + end, sizeof word);
        if (word != pattern) break;
    }
    while (end < size && bytes[end] == fill) ++end;
    return end - position >= window ? end - window : position;
}

// Window positions first..last (inclusive) of the base to look at.
struct TRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The pass over the base: the first window whose hash equals each group's.
// Found groups leave the filter when half of it is found, so that the filter
// shrinks as the pass goes on. Hashes that passed the filter but need nothing
// (found groups, no group) are remembered in a small cache, so that repeated
// content (fill bytes, patterns, copies) does not keep reaching the table.
std::vector<std::int64_t> FirstHashHits(std::string_view base, std::size_t window,
                                        const TChunkHashTable& table,
                                        const std::vector<TRange>& ranges) {
    std::vector<std::int64_t> firstHit(table.Count(), kNoOccurrence);
    std::size_t remaining = table.Count();
    THashFilter filter;
    filter.Build(table.Hashes(), firstHit);
    constexpr std::size_t kCacheSize = 64;
    auto cacheSlot = [](THash hash) { return static_cast<std::size_t>(hash >> 20) % kCacheSize; };
    // Each slot starts with a value that belongs to another slot, so that no
    // hash looked up there can match it.
    THash useless[kCacheSize];
    for (std::size_t slot = 0; slot < kCacheSize; ++slot)
        useless[slot] = static_cast<THash>((slot + 1) % kCacheSize) << 20;
    // True when every group is found.
    auto probe = [&](THash hash, std::size_t at) {
        if (!filter.MayContain(hash)) return false;
        THash& cached = useless[cacheSlot(hash)];
        if (cached == hash) return false;
        std::int64_t group = table.Find(hash);
        if (group < 0 || firstHit[static_cast<std::size_t>(group)] >= 0) {
            cached = hash;
            return false;
        }
        firstHit[static_cast<std::size_t>(group)] = static_cast<std::int64_t>(at);
        cached = hash;
        if (--remaining == 0) return true;
        if (remaining < filter.Population() / 2) filter.Build(table.Hashes(), firstHit);
        return false;
    };

    const unsigned char* bytes = Bytes(base);
    TWindowRoller roller(bytes, window);
    for (const TRange& range : ranges) {
        std::size_t last = range.last;
        THash hash = roller.Start(range.first);
        for (std::size_t at = range.first;;) {
            if (at == last) {
                if (probe(hash, at)) return firstHit;
                break;
            }
            THash next = roller.Next(hash, at);
            if (probe(hash, at) || probe(next, at + 1)) return firstHit;
            // Equal neighbouring hashes mean a run of one byte (all its windows
            // are the same, so probing one is enough) or, rarely, a collision.
            if (next == hash) {
                std::size_t lastFill =
                    std::min(LastFillWindow(bytes, at + 1, window, base.size()), last);
                if (lastFill > at + 1) {
                    at = lastFill;
                    continue;
                }
            }
            if (at + 1 == last) {
                hash = next;
                ++at;
            } else {
                // Two windows a step keep the multiplications from waiting on each other.
                hash = roller.Skip2(hash, at);
                at += 2;
            }
        }
    }
    return firstHit;
}

// The first position >= from where the chunk occurs; used only after a hash
// collision, so one more pass over the base is acceptable.
std::int64_t FindFrom(std::string_view base, std::string_view chunk, THash chunkHash,
                      std::size_t from) {
    std::size_t window = chunk.size();
    if (base.size() < window || from > base.size() - window) return kNoOccurrence;
    TWindowRoller roller(Bytes(base), window);
    THash hash = roller.Start(from);
    for (std::size_t at = from;; ++at) {
        if (hash == chunkHash && base.compare(at, window, chunk) == 0)
            return static_cast<std::int64_t>(at);
        if (at + window >= base.size()) return kNoOccurrence;
        hash = roller.Next(hash, at);
    }
}

// Compares chunks with base windows. Chunks are mostly checked in text order
// along one diagonal, so only the part beyond the stretch already known to be
// equal is compared.
class TChunkVerifier {
public:
    TChunkVerifier(std::string_view base, std::string_view text, std::size_t window)
        : base_(base), text_(text), window_(window) {}

    bool Same(std::size_t start, std::size_t at) {
        std::int64_t diagonal = static_cast<std::int64_t>(at) - static_cast<std::int64_t>(start);
        std::size_t end = start + window_;
        if (haveRun_ && diagonal == runDiagonal_ && start >= runStart_ && start <= runEnd_) {
            if (end <= runEnd_) return true;
            if (std::memcmp(text_.data() + runEnd_,
                            base_.data() + static_cast<std::int64_t>(runEnd_) + diagonal,
                            end - runEnd_) != 0)
                return false;
            runEnd_ = end;
            return true;
        }
        if (std::memcmp(text_.data() + start, base_.data() + at, window_) != 0) return false;
        haveRun_ = true;
        runDiagonal_ = diagonal;
        runStart_ = start;
        runEnd_ = end;
        return true;
    }

private:
    std::string_view base_;
    std::string_view text_;
    std::size_t window_;
    bool haveRun_ = false;
    std::int64_t runDiagonal_ = 0;
    std::size_t runStart_ = 0, runEnd_ = 0; // text [runStart, runEnd) equals the base along runDiagonal
};

// Chunks shorter than this are all found by the pass over the base.
constexpr std::size_t kMinAnchoredWindow = 4 * kAnchorSpan;
// Candidates that may fail to compare equal, per byte of the base, before the
// remaining chunks are left to a pass over the whole base: repeated content
// can make many candidates share an anchor.
constexpr std::size_t kBaseBytesPerFailedCandidate = 64;

// The window positions of the base that contain no anchor where a chunk's
// anchors would lie: the only places a chunk without anchors can occur.
std::vector<TRange> AnchorFreeRanges(const std::vector<TAnchor>& anchors, std::size_t size,
                                     std::size_t window) {
    std::vector<TRange> ranges;
    std::size_t last = size - window;
    std::size_t next = 0; // first position not known to contain an anchor
    std::size_t reach = window - kAnchorSpan; // a window at p holds the anchors at p .. p + reach
    for (const TAnchor& anchor : anchors) {
        std::size_t coverFirst = anchor.position >= reach ? anchor.position - reach : 0;
        if (coverFirst > next && next <= last) ranges.push_back({next, std::min(coverFirst - 1, last)});
        next = std::max(next, anchor.position + 1);
    }
    if (next <= last) ranges.push_back({next, last});
    return ranges;
}

// Finds the chunks `chunks` (ascending by start) by hashing every window in `ranges`.
void FindByPass(std::string_view base, std::string_view text, std::span<const std::size_t> starts,
                std::size_t window, std::size_t grain, const std::vector<std::size_t>& chunks,
                const std::vector<TRange>& ranges, TChunkVerifier& verifier,
                std::vector<std::int64_t>& found) {
    // Chunk hashes from the hashes of the grain-sized pieces they cover.
    std::size_t perChunk = window / grain;
    std::vector<std::size_t> pieces;
    for (std::size_t i : chunks)
        for (std::size_t piece = starts[i] / grain; piece < starts[i] / grain + perChunk; ++piece)
            if (pieces.empty() || piece > pieces.back()) pieces.push_back(piece);
    std::vector<THash> pieceHashes = PieceHashes(Bytes(text), grain, pieces);
    THash pieceWeight = Power(kMultiplier, grain);
    std::vector<THash> chunkHashes(chunks.size());
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        std::size_t first = static_cast<std::size_t>(
            std::lower_bound(pieces.begin(), pieces.end(), starts[chunks[k]] / grain) - pieces.begin());
        THash hash = 0;
        for (std::size_t piece = 0; piece < perChunk; ++piece)
            hash = hash * pieceWeight + pieceHashes[first + piece];
        chunkHashes[k] = hash;
    }
    TChunkHashTable table(chunkHashes);
    std::vector<std::int64_t> firstHit = FirstHashHits(base, window, table, ranges);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        std::int64_t at = firstHit[static_cast<std::size_t>(table.Find(chunkHashes[k]))];
        if (at < 0) continue;
        std::size_t start = starts[chunks[k]];
        found[chunks[k]] = verifier.Same(start, static_cast<std::size_t>(at))
                               ? at
                               : FindFrom(base, text.substr(start, window), chunkHashes[k],
                                          static_cast<std::size_t>(at) + 1);
    }
}

} // namespace

std::vector<std::int64_t> FindFirstOccurrences(std::string_view base, std::string_view text,
                                               std::span<const std::size_t> starts,
                                               std::size_t window, std::size_t grain,
                                               TAnchorMemo* memo) {
    std::vector<std::int64_t> found(starts.size(), kNoOccurrence);
    TAnchorMemo unused;
    if (!memo) memo = &unused;
    bool anchored = window >= kMinAnchoredWindow && grain != 0 && window % grain == 0 &&
                    !starts.empty() && base.size() >= window;
    if (!anchored) {
        // The text's anchors are not worked out here.
        memo->valid = false;
        memo->anchors.clear();
    }
    if (starts.empty() || window == 0 || grain == 0 || window % grain != 0 ||
        base.size() < window)
        return found;

    std::vector<std::size_t> order(starts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!std::is_sorted(starts.begin(), starts.end()))
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
    TChunkVerifier verifier(base, text, window);
    if (window < kMinAnchoredWindow) {
        FindByPass(base, text, starts, window, grain, order, {{0, base.size() - window}}, verifier,
                   found);
        return found;
    }

    // Every occurrence of a chunk has a base anchor at the offset of each of
    // the chunk's own anchors, with the same key: the base positions of one
    // such key, in ascending order, are the candidates, and the first that
    // compares equal is the first occurrence.
    std::vector<TAnchor> baseAnchors =
        memo->valid ? std::move(memo->anchors) : FindAnchors(base);
    memo->anchors = FindAnchors(text);
    memo->valid = true;
    const std::vector<TAnchor>& textAnchors = memo->anchors;
    TAnchorIndex index(baseAnchors);
    std::vector<TAnchorIndex::TChain> chains(textAnchors.size());
    for (std::size_t k = 0; k < textAnchors.size(); ++k) chains[k] = index.Find(textAnchors[k].key);

    std::vector<std::size_t> anchorFree, hard;
    std::size_t firstAnchor = 0;
    std::size_t failuresLeft = base.size() / kBaseBytesPerFailedCandidate + 64;
    for (std::size_t i : order) {
        std::size_t start = starts[i];
        while (firstAnchor < textAnchors.size() && textAnchors[firstAnchor].position < start)
            ++firstAnchor;
        // The chunk's anchor with the fewest candidates.
        std::size_t best = textAnchors.size();
        for (std::size_t k = firstAnchor;
             k < textAnchors.size() && textAnchors[k].position <= start + window - kAnchorSpan; ++k)
            if (best == textAnchors.size() || chains[k].count < chains[best].count) best = k;
        if (best == textAnchors.size()) {
            anchorFree.push_back(i);
            continue;
        }
        std::size_t offset = textAnchors[best].position - start;
        for (std::uint32_t entry = chains[best].first; entry; entry = index.Next(entry)) {
            std::size_t position = index.Position(entry);
            if (position < offset) continue;
            std::size_t at = position - offset;
            if (at + window > base.size()) break;
            if (verifier.Same(start, at)) {
                found[i] = static_cast<std::int64_t>(at);
                break;
            }
            if (failuresLeft == 0) {
                hard.push_back(i);
                break;
            }
            --failuresLeft;
        }
    }

    // Chunks without anchors can only lie where the base has none; chunks with
    // too many look-alikes are left to a pass over the whole base.
    if (hard.empty() && anchorFree.empty()) return found;
    std::vector<std::size_t> rest;
    std::merge(anchorFree.begin(), anchorFree.end(), hard.begin(), hard.end(),
               std::back_inserter(rest),
               [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
    std::vector<TRange> ranges = hard.empty()
                                     ? AnchorFreeRanges(baseAnchors, base.size(), window)
                                     : std::vector<TRange>{{0, base.size() - window}};
    FindByPass(base, text, starts, window, grain, rest, ranges, verifier, found);
    return found;
}
