// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text kept as the difference to an earlier text (its base): literal pieces
// and copies of stretches of the base. Undo snapshots of the block list are
// stored this way, so that many states of a large list stay cheap.

#include "model/chunkfinder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A literal text.
struct Tfixtextelement {
    std::string text;
};

// A literal prefix followed by base[start..end] (1-based, inclusive). The copy
// is empty when start or end is 0 or less.
struct Treferencedtextelement {
    std::string prefix;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

using Ttextelement = std::variant<Tfixtextelement, Treferencedtextelement>;

// A stretch found in both texts while encoding (1-based, inclusive).
struct Ttextanalysiselement {
    std::int64_t baseStart = 0;
    std::int64_t baseEnd = 0;
    std::int64_t textStart = 0;
    std::int64_t textEnd = 0;

    std::int64_t Length() const { return textEnd - textStart + 1; }
    bool operator==(const Ttextanalysiselement&) const = default;
};

class Ttextanalysiselements {
public:
    static constexpr int kBlockSize = 1024;
    static constexpr int kStep = 256;

    // Chunks of blockSize characters are looked for in the base every step
    // characters of the text.
    explicit Ttextanalysiselements(int blockSize = kBlockSize, int step = kStep)
        : blockSize_(blockSize), step_(step) {}

    void Encode(std::string_view base, std::string_view text);
    // The same for a series of texts, each encoded against the one before:
    // memo carries work over from one to the next (see FindFirstOccurrences).
    void Encode(std::string_view base, std::string_view text, TAnchorMemo& memo);
    std::string Decode(std::string_view base) const;
    // Decode into out (its storage is reused); out must not share storage with base.
    void DecodeInto(std::string_view base, std::string& out) const;
    // One literal element holding the whole text.
    void SetLiteral(std::string text);
    // The text when the elements are one literal, which needs no base.
    const std::string* LiteralText() const;
    // Takes that text out (the elements are then empty); empty when there is none.
    std::string ReleaseLiteral();

    const std::vector<Ttextelement>& Elements() const { return elements_; }
    // Memory the elements hold: the literal texts plus a fixed amount per element.
    std::size_t HeldBytes() const;
    int BlockSize() const { return blockSize_; }
    int Step() const { return step_; }

private:
    int blockSize_;
    int step_;
    std::vector<Ttextelement> elements_;
};

// The stretches Encode turns into referenced elements, in text order: every
// chunk of blockSize characters (taken every step characters) that occurs in
// the base, placed at its first occurrence and extended both ways as far as the
// texts agree. Equal text starts keep the order in which the stretches were
// found. A stretch inside the one before it is dropped; otherwise overlaps are
// cut from the earlier stretch, and stretches shorter than blockSize / 2 are
// dropped except the last.
std::vector<Ttextanalysiselement> FindTextMatches(std::string_view base, std::string_view text,
                                                  int blockSize, int step,
                                                  TAnchorMemo* memo = nullptr);
