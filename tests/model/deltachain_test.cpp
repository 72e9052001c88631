// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/deltachain.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A seeded generator makes every run build the same texts, so a failure names a round and text
// that can be replayed.
TEST(DeltaChain, RebuildsEveryTextOfARandomChain) {
    std::mt19937 random(31);
    for (int round = 0; round < 20; ++round) {
        // Each text is the one before with pieces cut, moved, repeated and inserted.
        std::vector<std::string> texts{std::string(2000 + random() % 5000, '\0')};
        // Odd rounds draw bytes from only four values, which gives long repeats; even rounds use
        // all 256 values.
        for (char& c : texts[0]) c = static_cast<char>(random() % (round % 2 ? 4 : 256));
        for (int step = 0; step < 8; ++step) {
            std::string text = texts.back();
            for (int edit = 0; edit < 4; ++edit) {
                // The position may equal the text's size, so edits at the very end are covered
                // too.
                std::size_t at = random() % (text.size() + 1);
                switch (random() % 3) {
                case 0: text.erase(at, random() % 700); break;
                // Copying a piece of the current text back into it creates repeats that a delta
                // can point back to.
                case 1: text.insert(at, text.substr(random() % text.size(), random() % 3000)); break;
                default: text.insert(at, std::string(random() % 50, static_cast<char>(random())));
                }
            }
            texts.push_back(text);
        }
        // The first delta encodes from an empty text and each later one from the text before it.
        std::vector<Ttextanalysiselements> deltas(texts.size(), Ttextanalysiselements(64, 16));
        deltas[0].Encode("", texts[0]);
        for (std::size_t i = 1; i < texts.size(); ++i) deltas[i].Encode(texts[i - 1], texts[i]);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::vector<const Ttextanalysiselements*> links;
            // Text i is rebuilt from deltas 0 through i, applied in order, so every prefix of the
            // chain is checked.
            for (std::size_t k = 0; k <= i; ++k) links.push_back(&deltas[k]);
            ASSERT_EQ(TDeltaChain(links).Text(), texts[i]) << "round " << round << " text " << i;
        }
    }
}

TEST(DeltaChain, EmptyChainAndLiteralStart) {
    // An empty chain yields an empty text, and a chain may start from a literal element instead of
    // an encoded one.
    EXPECT_EQ(TDeltaChain({}).Text(), "");
    Ttextanalysiselements whole;
    whole.SetLiteral("hello");
    EXPECT_EQ(TDeltaChain({&whole}).Text(), "hello");
}

} // namespace
