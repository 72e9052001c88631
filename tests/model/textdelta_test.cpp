// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tape/lmfformat.h"
#include "model/chunkfinder.h"
#include "model/matchextension.h"
#include "model/textdelta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>

namespace {

// Each byte is drawn below alphabet, so alphabet 2 gives only bytes 0 and 1 and makes long repeats
// and many partial matches likely; length 0 gives an empty string.
std::string RandomText(std::mt19937& random, std::size_t length, int alphabet = 256) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(random() % static_cast<unsigned>(alphabet));
    return text;
}

// The matching rules written out the slow, obvious way: naive search for each
// chunk, character-by-character extension, and the neighbour loop.
std::vector<Ttextanalysiselement> SlowMatches(std::string_view base, std::string_view text,
                                              int blockSize, int step) {
    // Positions are 1-based and inclusive: a chunk taken from 0-based offset k has textStart k+1,
    // and a base hit at 0-based offset at gets baseStart at+1.
    std::vector<Ttextanalysiselement> found;
    std::size_t block = static_cast<std::size_t>(blockSize);
    // Each phase starts at phase*step and moves by whole blocks, so chunk starts are the offsets
    // 0, step, … (blockSize/step−1)*step within each block; with blockSize 10 and step 3 they are
    // 0, 3, 6, 10, 13, 16, 20, … and offset 9 is never a start.
    for (int phase = 0; phase < blockSize / step; ++phase) {
        for (std::size_t from = static_cast<std::size_t>(phase * step) + 1; from <= text.size();
             from += block) {
            // A chunk that would run past the end of the text is skipped, so texts shorter than
            // one block yield no matches.
            if (from - 1 + block > text.size()) continue;
            // find gives only the first occurrence in the base, so only that one is extended.
            std::size_t at = base.find(text.substr(from - 1, block));
            if (at == std::string_view::npos) continue;
            std::int64_t bs = static_cast<std::int64_t>(at) + 1, ts = static_cast<std::int64_t>(from);
            std::int64_t be = bs + blockSize - 1, te = ts + blockSize - 1;
            while (bs > 1 && ts > 1 && base[bs - 2] == text[ts - 2]) --bs, --ts;
            // be and te are 1-based inclusive ends, so base[be] and text[te] are the next bytes as
            // 0-based indices.
            while (be < static_cast<std::int64_t>(base.size()) &&
                   te < static_cast<std::int64_t>(text.size()) && base[be] == text[te])
                ++be, ++te;
            Ttextanalysiselement match{bs, be, ts, te};
            // Several chunks of one shared stretch extend to the same match, so only the first
            // copy is kept.
            if (std::find(found.begin(), found.end(), match) == found.end()) found.push_back(match);
        }
    }
    // Stable sort by text start keeps discovery order among matches that start at the same text
    // position.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.textStart < b.textStart; });
    std::size_t i = 0;
    while (i + 1 < found.size()) {
        Ttextanalysiselement& previous = found[i];
        const Ttextanalysiselement& next = found[i + 1];
        // The index is not advanced, so the new follower is compared with the same previous match.
        if (next.textEnd <= previous.textEnd) { // wholly inside the previous one
            found.erase(found.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            continue;
        }
        // An overlapping predecessor is cut to end just before the follower: previous text 1-100
        // and next 80-150 give overlap 21, so previous becomes 1-79 and its base end drops by 21
        // too.
        if (previous.textEnd >= next.textStart) {
            std::int64_t overlap = previous.textEnd - next.textStart + 1;
            previous.textEnd -= overlap;
            previous.baseEnd -= overlap;
        }
        // After trimming, a predecessor that is empty or shorter than half a block (integer
        // division, so 8 for block 16 and 0 for block 1) is removed; i then stays, so its follower
        // becomes the new predecessor.
        if (previous.Length() <= 0 || previous.Length() < blockSize / 2)
            found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
    return found;
}

// Elements as comparable text: "L:<literal>" and "R:<prefix>@start-end".
std::vector<std::string> Describe(const Ttextanalysiselements& elements) {
    // A referenced element's prefix is text placed before the copied base range, as
    // "R:new@2501-5000" in the simple cases shows.
    std::vector<std::string> described;
    for (const Ttextelement& element : elements.Elements()) {
        if (auto* fixed = std::get_if<Tfixtextelement>(&element)) described.push_back("L:" + fixed->text);
        else {
            const auto& referenced = std::get<Treferencedtextelement>(element);
            described.push_back("R:" + referenced.prefix + "@" + std::to_string(referenced.start) +
                                "-" + std::to_string(referenced.end));
        }
    }
    return described;
}

// Counts every byte not copied from the base: whole literals plus the prefix of each referenced
// element.
std::size_t LiteralBytes(const Ttextanalysiselements& elements) {
    std::size_t bytes = 0;
    for (const Ttextelement& element : elements.Elements()) {
        if (auto* fixed = std::get_if<Tfixtextelement>(&element)) bytes += fixed->text.size();
        else bytes += std::get<Treferencedtextelement>(element).prefix.size();
    }
    return bytes;
}

// EXPECT rather than ASSERT, so a failed save still returns whatever bytes were written and the
// calling test goes on.
std::string Snapshot(const TSpectrumFile& file) {
    TByteBuffer bytes;
    EXPECT_EQ(SaveLMF(file, bytes, true, nullptr), TLmfResult::Ok);
    return std::string(bytes.begin(), bytes.end());
}

// A list of blocks with code-like data, zero fill and repeated pieces.
void FillList(TSpectrumFile& file, std::mt19937& random, int blocks) {
    // One shared 3000-byte piece is appended to blocks 1, 5, 9, …, and blocks 0, 3, 6, … get 2000
    // to 4999 zero bytes, so the snapshot repeats content across blocks.
    std::string shared = RandomText(random, 3000);
    for (int i = 0; i < blocks; ++i) {
        std::string data = RandomText(random, 500 + random() % 6000);
        if (i % 3 == 0) data.append(2000 + random() % 3000, '\0');
        if (i % 4 == 1) data += shared;
        // 1000 is the same for all blocks.
        file.AddDataBlock(btCustomData, false, TByteBuffer(data.begin(), data.end()), 1000);
    }
}

TEST(TextDelta, MatchesFollowTheRulesOnRepetitiveTexts) {
    struct Case {
        int blockSize, step, alphabet;
    };
    // The cases include step equal to the block (8, 8), steps that do not divide the block (10, 3
    // and 9, 4) and block 1, where the half-block limit is 0.
    const Case cases[] = {{16, 4, 2}, {16, 4, 3}, {12, 4, 2}, {10, 3, 2}, {8, 8, 2},
                          {32, 8, 4}, {9, 4, 3},  {1, 1, 2},  {3, 1, 2}};
    std::mt19937 random(17);
    for (const Case& c : cases) {
        for (int round = 0; round < 150; ++round) {
            // The base is 0 to 299 bytes and may be empty, in which case the text is built from
            // new pieces only.
            std::string base = RandomText(random, random() % 300, c.alphabet);
            std::string text;
            // Pieces of the base, some altered, and new pieces: many partial and nested matches.
            while (text.size() < 250) {
                // Two times in three a base piece of up to 59 bytes is appended.
                if (!base.empty() && random() % 3) {
                    std::size_t from = random() % base.size();
                    text += base.substr(from, random() % 60);
                    // Flipping the lowest bit of one byte anywhere in the text so far breaks a
                    // copied stretch and yields partial matches.
                    if (random() % 2 && !text.empty()) text[random() % text.size()] ^= 1;
                } else {
                    text += RandomText(random, random() % 20, c.alphabet);
                }
            }
            // The fast and slow results must agree element by element, including order.
            ASSERT_EQ(FindTextMatches(base, text, c.blockSize, c.step),
                      SlowMatches(base, text, c.blockSize, c.step))
                << "block " << c.blockSize << " step " << c.step << " round " << round;
            // The encoder is also checked with the same block and step, by decoding against the
            // base.
            Ttextanalysiselements elements(c.blockSize, c.step);
            elements.Encode(base, text);
            ASSERT_EQ(elements.Decode(base), text);
        }
    }
}

TEST(TextDelta, MatchesFollowTheRulesAtFullBlockSize) {
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        // Base 6000 to 9999 bytes over two symbols.
        std::string base = RandomText(random, 6000 + random() % 4000, 2);
        // The text joins 3000 base bytes from an offset below 2000, 500 new bytes, 2500 base bytes
        // from an offset below 4000 and the base's first 1500 bytes.
        std::string text = base.substr(random() % 2000, 3000) + RandomText(random, 500, 2) +
                           base.substr(random() % 4000, 2500) + base.substr(0, 1500);
        ASSERT_EQ(FindTextMatches(base, text, 1024, 256), SlowMatches(base, text, 1024, 256))
            << "round " << round;
    }
}

TEST(TextDelta, DecodeGivesBackTheTextForRandomInputs) {
    std::mt19937 random(99);
    for (int round = 0; round < 60; ++round) {
        // Base up to 19999 bytes; every third round uses two symbols, the others all 256 byte
        // values.
        std::string base = RandomText(random, random() % 20000, round % 3 ? 256 : 2);
        std::string text;
        // Zero to seven pieces, so the text may be empty.
        int pieces = static_cast<int>(random() % 8);
        for (int piece = 0; piece < pieces; ++piece) {
            if (!base.empty() && random() % 2) text += base.substr(random() % base.size(), random() % 5000);
            else text += RandomText(random, random() % 3000, round % 3 ? 256 : 2);
        }
        // Default block size and step.
        Ttextanalysiselements elements;
        elements.Encode(base, text);
        ASSERT_EQ(elements.Decode(base), text) << "round " << round;
    }
}

TEST(TextDelta, SimpleCases) {
    std::mt19937 random(3);
    std::string unique = RandomText(random, 5000);
    std::string other = RandomText(random, 4000);
    // The explicit length keeps the leading NUL bytes; the result is 4 + 3000 + 50 = 3054 bytes.
    std::string binary = std::string("\0\0\x01\xFF", 4) + RandomText(random, 3000) + std::string(50, '\0');
    struct Case {
        const char* what;
        std::string base, text;
        std::vector<std::string> elements;
    };
    // In "text inside the base", other is 4000 bytes, so unique begins at base position 4001 and
    // its first 3000 bytes map to 4001-7000; in "edit in the middle" the three new bytes become
    // the prefix of the second reference.
    const Case cases[] = {
        {"identical, no repeats", unique, unique, {"R:@1-5000"}},
        {"empty base", "", unique, {"L:" + unique}},
        {"empty text", unique, "", {"L:"}},
        {"no overlap", other, unique, {"L:" + unique}},
        {"shorter than a block", unique, unique.substr(100, 1000), {"L:" + unique.substr(100, 1000)}},
        {"text inside the base", other + unique, unique.substr(0, 3000), {"R:@4001-7000"}},
        {"edit in the middle", unique,
         unique.substr(0, 2500) + "new" + unique.substr(2500),
         {"R:@1-2500", "R:new@2501-5000"}},
        {"bytes 0 and high bytes", binary, "head" + binary + "tail",
         {"R:head@1-" + std::to_string(binary.size()), "L:tail"}},
    };
    // EXPECT keeps all cases running after a failure.
    for (const Case& c : cases) {
        Ttextanalysiselements elements;
        elements.Encode(c.base, c.text);
        EXPECT_EQ(Describe(elements), c.elements) << c.what;
        EXPECT_EQ(elements.Decode(c.base), c.text) << c.what;
    }
}

TEST(TextDelta, SharedStretchOfAtLeastHalfABlockStaysAReference) {
    // text[0, 1600) lies at the start of the base and text[cut, 3000) elsewhere
    // in it; the first match is cut where the second begins. Cut to 600 it stays
    // a referenced element, cut to 400 it is dropped into the next one's prefix.
    std::mt19937 random(11);
    // Bytes [3000, 3500) of the text appear nowhere in the base and end up as the final literal.
    std::string text = RandomText(random, 3500);
    for (std::size_t cut : {600u, 400u}) {
        std::string filler = RandomText(random, 2000);
        // The stretches must end exactly at the filler.
        if (filler.front() == text[1600]) filler.front() ^= 1;
        // The copy starting at text[cut] must not extend backward into the filler.
        if (filler.back() == text[cut - 1]) filler.back() ^= 1;
        // Layout: text[0, 1600) at base 1-1600, filler at 1601-3600, text[cut, 3000) from 3601.
        std::string base = text.substr(0, 1600) + filler + text.substr(cut, 3000 - cut);
        // For cut 600 this gives 3601-6000: start 1600+2000+1, end 3600+3000−600.
        std::string second = std::to_string(1600 + filler.size() + 1) + "-" +
                             std::to_string(1600 + filler.size() + 3000 - cut);
        Ttextanalysiselements elements;
        elements.Encode(base, text);
        std::vector<std::string> expected;
        // The first match is trimmed to text 1-cut where the second begins; at 600 it stays, below
        // 512 (half a block here) its bytes move into the second element's prefix.
        if (cut >= 512) expected = {"R:@1-" + std::to_string(cut), "R:@" + second};
        else expected = {"R:" + text.substr(0, cut) + "@" + second};
        expected.push_back("L:" + text.substr(3000));
        EXPECT_EQ(Describe(elements), expected) << "cut " << cut;
        EXPECT_EQ(elements.Decode(base), text);
    }
}

TEST(TextDelta, RepeatedPieceInsideAnUnchangedTextDoesNotCutIt) {
    // The text equals the base, but [6000, 8000) repeats [1000, 3000): its
    // chunks first occur in the earlier copy. That match lies inside the one
    // covering everything and must not cut it short (which would leave
    // [8000, 10000) as literal text).
    std::mt19937 random(23);
    std::string text = RandomText(random, 10000);
    // The text's [6000, 8000) becomes a copy of [1000, 3000).
    text.replace(6000, 2000, text.substr(1000, 2000));
    // The byte before the copy must differ from the one before its source, so the match found in
    // the earlier copy starts exactly at 6000.
    if (text[5999] == text[999]) text[5999] ^= 1;
    // Likewise the byte after the copy must differ, so that match ends at 8000.
    if (text[8000] == text[3000]) text[8000] ^= 1;
    Ttextanalysiselements elements;
    elements.Encode(text, text);
    EXPECT_EQ(Describe(elements), std::vector<std::string>{"R:@1-10000"});
}

TEST(TextDelta, BlockListSnapshotsWithFewEditsCostLittle) {
    std::mt19937 random(7);
    TSpectrumFile file;
    // Sixty blocks give a snapshot of a few hundred kilobytes.
    FillList(file, random, 60);
    const std::string base = Snapshot(file);

    struct Edit {
        const char* what;
        std::size_t literalLimit;
        std::function<void(TSpectrumFile&)> apply;
    };
    // Byte edits may cost 2 KiB of literal text; structural edits may cost a fiftieth of the base
    // snapshot.
    const Edit edits[] = {
        {"bytes changed in one block", 2 * 1024,
         [](TSpectrumFile& f) {
             // Two bytes of block 20 are inverted.
             TByteBuffer data = f.GetBlockDataCopy(20);
             data[10] ^= 0xFF;
             data[300] ^= 0xFF;
             f.SetBlockData(20, data);
         }},
        {"block deleted", base.size() / 50, [](TSpectrumFile& f) { f.DeleteBlock(30); }},
        {"block inserted", base.size() / 50,
         [](TSpectrumFile& f) { f.InsertDataBlock(15, btCustomData, false, TByteBuffer(700, 0x42), 500); }},
        {"block moved", base.size() / 50,
         [](TSpectrumFile& f) {
             // Record and data are read before the delete, since deleting block 40 shifts later
             // indices.
             std::string record = f.GetBlockRecord(40);
             TByteBuffer data = f.GetBlockDataCopy(40);
             f.DeleteBlock(40);
             // The block is reinserted at index 5, so blocks 5 to 39 move down by one.
             f.InsertBlockRecord(5, record, false, data);
         }},
    };
    // Each edit starts from a fresh load of the base snapshot, so edits do not pile up.
    for (const Edit& edit : edits) {
        TSpectrumFile edited;
        {
            TByteBuffer bytes(base.begin(), base.end());
            // The inner scope frees the copied bytes once loaded.
            ASSERT_EQ(LoadLMF(edited, bytes, "", nullptr, false, 0), TLmfResult::Ok);
        }
        edit.apply(edited);
        std::string text = Snapshot(edited);
        Ttextanalysiselements elements;
        elements.Encode(base, text);
        EXPECT_EQ(elements.Decode(base), text) << edit.what;
        // What changed, plus the blocks too short to hold a whole chunk between
        // two changed record headers (later blocks are renumbered).
        EXPECT_LT(LiteralBytes(elements), edit.literalLimit) << edit.what;
    }
}

TEST(TextDelta, SeriesEncodedWithAMemoGivesTheSameElements) {
    std::mt19937 random(19);
    std::vector<std::string> texts;
    // Thirty thousand bytes, so texts before the cut are well above the 1024 needed for the memo.
    std::string text = RandomText(random, 30000);
    for (int step = 0; step < 8; ++step) {
        std::size_t at = random() % text.size();
        // Odd steps insert a copy of up to 3000 bytes of the text itself; even steps replace up to
        // 500 bytes with 700 new ones.
        if (step == 4) text = text.substr(0, 900); // too short for anchors: the memo lapses
        else if (step % 2) text.insert(at, text.substr(random() % text.size(), 3000));
        else text.replace(at, 500, RandomText(random, 700));
        texts.push_back(text);
    }
    // One memo is carried through the whole series.
    TAnchorMemo memo;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        Ttextanalysiselements withMemo, without;
        // The memo must not change the result, only how it is reached.
        withMemo.Encode(texts[i - 1], texts[i], memo);
        without.Encode(texts[i - 1], texts[i]);
        EXPECT_EQ(Describe(withMemo), Describe(without)) << i;
        // texts[4] is 900 bytes, so the memo is invalid for i = 4 (as the new text) and i = 5 (as
        // the base) and valid for the others.
        EXPECT_EQ(memo.valid, texts[i].size() >= 1024 && texts[i - 1].size() >= 1024) << i;
    }
}

TEST(TextDelta, SetLiteralAndReleaseLiteral) {
    Ttextanalysiselements elements;
    // Seven bytes with an embedded NUL, so length must come from the string and not a terminator.
    elements.SetLiteral(std::string("abc\0def", 7));
    ASSERT_NE(elements.LiteralText(), nullptr);
    EXPECT_EQ(elements.Decode("whatever"), std::string("abc\0def", 7));
    // One element plus its seven text bytes.
    EXPECT_EQ(elements.HeldBytes(), sizeof(Ttextelement) + 7);
    // Releasing moves the text out and leaves the list with no elements.
    EXPECT_EQ(elements.ReleaseLiteral(), std::string("abc\0def", 7));
    EXPECT_TRUE(elements.Elements().empty());
}

TEST(ChunkFinder, FindsFirstOccurrences) {
    struct Case {
        std::size_t window, grain;
        int alphabet;
    };
    // Cases cover a grain of 1, a grain equal to the window and windows up to 1024 over 2, 3, 4
    // and 256 symbols.
    const Case cases[] = {{16, 4, 2},      {16, 16, 3},   {12, 3, 2},  {64, 8, 4},
                          {1024, 256, 2},  {7, 1, 2},     {256, 64, 2}, {512, 128, 256},
                          {1024, 256, 256}};
    std::mt19937 random(41);
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            // The base is up to 40 windows long and may be empty.
            std::string base = RandomText(random, random() % (c.window * 40), c.alphabet);
            std::string text = RandomText(random, c.window * 10, c.alphabet);
            if (round % 3 == 0) {
                // Runs of one byte, longer and shorter than a window.
                for (std::size_t run : {c.window * 3 + 5, c.window - 1, c.window * 2})
                    base.insert(random() % (base.size() + 1), run, '\0');
                // A 2w+3 zero run in the text gives zero windows found in the base's longest run.
                text.insert(random() % (text.size() + 1), c.window * 2 + 3, '\0');
            }
            // Up to eight windows copied from the base, so some windows surely occur.
            if (!base.empty()) text += base.substr(random() % base.size(), c.window * 8);
            std::vector<std::size_t> starts;
            // Starts lie every grain bytes wherever a whole window fits.
            for (std::size_t at = 0; at + c.window <= text.size(); at += c.grain) starts.push_back(at);
            std::vector<std::int64_t> found = FindFirstOccurrences(base, text, starts, c.window, c.grain);
            ASSERT_EQ(found.size(), starts.size());
            for (std::size_t i = 0; i < starts.size(); ++i) {
                // The expected answer is the 0-based first occurrence, or kNoOccurrence when
                // absent.
                std::size_t naive = base.find(text.substr(starts[i], c.window));
                std::int64_t expected = naive == std::string::npos ? kNoOccurrence : static_cast<std::int64_t>(naive);
                ASSERT_EQ(found[i], expected) << "window " << c.window << " start " << starts[i];
            }
        }
    }
}

TEST(ChunkFinder, ManyLookAlikesBeforeTheOccurrence) {
    // Every 64-byte stretch of the chunk occurs a hundred times before the
    // chunk itself does, and so does each period-2 fill that has no anchors.
    std::mt19937 random(77);
    std::string piece = RandomText(random, 200);
    std::string base;
    // Each copy is 401 bytes, two pieces and one random byte, so the 1024-byte chunk (over five
    // pieces in a row) cannot occur there.
    for (int copy = 0; copy < 100; ++copy) base += piece + piece + RandomText(random, 1);
    std::string chunk;
    while (chunk.size() < 1024) chunk += piece;
    // Five pieces make 1000 bytes; the sixth is cut to 24.
    chunk.resize(1024);
    std::string fill;
    // Even positions get 0xAA, odd ones 0x55.
    for (int i = 0; i < 1500; ++i) fill += i % 2 ? '\x55' : '\xAA';
    // The chunk first occurs after "x", behind 100 copies and the fill.
    base += fill + "x" + chunk + fill;
    std::string text = chunk + fill.substr(0, 1024) + chunk;
    std::vector<std::size_t> starts{0, 1024, 2048};
    std::vector<std::int64_t> expected;
    for (std::size_t start : starts)
        expected.push_back(static_cast<std::int64_t>(base.find(text.substr(start, 1024))));
    EXPECT_EQ(FindFirstOccurrences(base, text, starts, 1024, 256), expected);
}

TEST(ChunkFinder, HashCollisionIsNotTakenForAMatch) {
    // A Thue-Morse word of length 2048 and its complement have the same
    // polynomial hash modulo 2^64 for any odd multiplier.
    std::string word(2048, 'a');
    // Positions with an odd number of set bits get 'b'.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::popcount(i) % 2) word[i] = 'b';
    std::string complement = word;
    for (char& c : complement) c = c == 'a' ? 'b' : 'a';
    // The word follows the 2048-byte complement and "x", so its first occurrence is at 2049.
    std::string base = complement + "x" + word;
    std::vector<std::size_t> starts{0};
    // Window and grain 2048 give one start covering the whole word.
    EXPECT_EQ(FindFirstOccurrences(base, word, starts, 2048, 2048), std::vector<std::int64_t>{2049});
    // The only candidate has an equal hash but different bytes, so there is no occurrence.
    EXPECT_EQ(FindFirstOccurrences(complement, word, starts, 2048, 2048),
              std::vector<std::int64_t>{kNoOccurrence});
}

TEST(MatchExtension, AgreesWithCharacterComparison) {
    std::mt19937 random(8);
    for (int round = 0; round < 16; ++round) {
        // Long fill runs of differing lengths on both sides.
        auto make = [&] {
            std::string text;
            while (text.size() < 20000) {
                // Runs of up to 2999 bytes of 0 or 0xE5, or up to 199 random two-symbol bytes,
                // until at least 20000 bytes.
                if (random() % 2) text.append(random() % 3000, static_cast<char>(random() % 2 ? 0 : 0xE5));
                else text += RandomText(random, random() % 200, 2);
            }
            return text;
        };
        // In odd rounds both strings are equal, and probes with j equal to i then match to the end
        // and back to the start.
        std::string a = make(), b = round % 2 ? a : make();
        TMatchExtender extender(a, b);
        for (int probe = 0; probe < 200; ++probe) {
            // i and j may equal the size, where Forward must give 0.
            std::size_t i = random() % (a.size() + 1), j = random() % (b.size() + 1);
            if (round % 2 && probe % 2) j = i;
            std::size_t forward = 0;
            while (i + forward < a.size() && j + forward < b.size() && a[i + forward] == b[j + forward]) ++forward;
            std::size_t backward = 0;
            while (backward < i && backward < j && a[i - 1 - backward] == b[j - 1 - backward]) ++backward;
            ASSERT_EQ(extender.Forward(i, j), forward) << i << " " << j;
            ASSERT_EQ(extender.Backward(i, j), backward) << i << " " << j;
        }
    }
}

} // namespace
