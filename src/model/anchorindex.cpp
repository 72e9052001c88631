// SPDX-License-Identifier: GPL-3.0-or-later
#include "anchorindex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// Random values for the gear hash: for each byte the hash is shifted left by
// one and the byte's random value added, so it depends on the last 64 bytes.
constexpr std::array<std::uint64_t, 256> MakeGear() {
    std::array<std::uint64_t, 256> gear{};
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (std::uint64_t& value : gear) {
        // splitmix64
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        value = z ^ (z >> 31);
    }
    return gear;
}
constexpr std::array<std::uint64_t, 256> kGear = MakeGear();

// A gear hash with its top 7 bits clear marks a candidate: one in 128.
constexpr int kAnchorShift = 57;

// Periodic stretches get no anchors: they would have one every few bytes,
// all with the same key.
bool HasShortPeriod(const unsigned char* bytes) {
    for (std::size_t period = 1; period <= 8; ++period)
        if (std::memcmp(bytes, bytes + period, kAnchorSpan - period) == 0) return true;
    return false;
}

std::uint64_t KeyOf(const unsigned char* bytes) {
    std::uint64_t key = 0;
    for (std::size_t at = 0; at < kAnchorSpan; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        key = (key ^ word) * 0x9E3779B97F4A7C15ull;
        key ^= key >> 29;
    }
    return key;
}

std::uint64_t StartGear(const unsigned char* bytes) {
    std::uint64_t gear = 0;
    for (std::size_t i = 0; i + 1 < kAnchorSpan; ++i) gear = (gear << 1) + kGear[bytes[i]];
    return gear;
}

void Consider(const unsigned char* bytes, std::size_t position, std::vector<TAnchor>& anchors) {
    if (!HasShortPeriod(bytes + position)) anchors.push_back({position, KeyOf(bytes + position)});
}

} // namespace

std::vector<TAnchor> FindAnchors(std::string_view text) {
    std::vector<TAnchor> anchors;
    if (text.size() < kAnchorSpan) return anchors;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Two halves side by side, so that the two gear hashes do not wait on each
    // other. After a step a gear hash covers bytes[p .. p + kAnchorSpan).
    std::size_t positions = text.size() - kAnchorSpan + 1;
    std::size_t half = positions / 2;
    std::vector<TAnchor> second;
    anchors.reserve(positions / 100);
    second.reserve(positions / 200);
    const unsigned char* entering = bytes + kAnchorSpan - 1;
    std::uint64_t low = StartGear(bytes), high = StartGear(bytes + half);
    for (std::size_t p = 0; p < half; ++p) {
        low = (low << 1) + kGear[entering[p]];
        high = (high << 1) + kGear[entering[half + p]];
        if ((low >> kAnchorShift) == 0) Consider(bytes, p, anchors);
        if ((high >> kAnchorShift) == 0) Consider(bytes, half + p, second);
    }
    if (positions % 2) {
        high = (high << 1) + kGear[entering[positions - 1]];
        if ((high >> kAnchorShift) == 0) Consider(bytes, positions - 1, second);
    }
    anchors.insert(anchors.end(), second.begin(), second.end());
    return anchors;
}

TAnchorIndex::TAnchorIndex(const std::vector<TAnchor>& anchors)
    : anchors_(anchors), next_(anchors.size(), 0) {
    std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, anchors.size() * 2));
    slots_.assign(slots, {});
    mask_ = slots - 1;
    // Added from the last one, each in front of its chain: chains run in ascending order.
    for (std::size_t index = anchors.size(); index-- > 0;) {
        TChain& chain = slots_[Slot(anchors[index].key)];
        next_[index] = chain.first;
        chain.first = static_cast<std::uint32_t>(index + 1);
        ++chain.count;
    }
}

std::size_t TAnchorIndex::Slot(std::uint64_t key) const {
    for (std::size_t slot = (key >> 20) & mask_;; slot = (slot + 1) & mask_) {
        const TChain& chain = slots_[slot];
        if (chain.first == 0 || anchors_[chain.first - 1].key == key) return slot;
    }
}

TAnchorIndex::TChain TAnchorIndex::Find(std::uint64_t key) const { return slots_[Slot(key)]; }
