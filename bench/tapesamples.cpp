// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapesamples.h"

#include "formats/tape/cswformat.h"
#include "formats/tape/taperecord.h"
#include "model/tapeheader.h"

#include <string>

namespace {

// A 32-bit xorshift generator. A state of 0 would stay 0 under every shift and XOR, so a zero seed
// is replaced by 1.
class TRandom {
  public:
    explicit TRandom(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    std::uint32_t state_;
};

} // namespace

TByteBuffer MakeLargeTap(int blocks, int dataSize, std::uint32_t seed) {
    TRandom random(seed);
    TByteBuffer tap;
    // dataSize + 25 a pair: the 17-byte header with its flag, checksum and two-byte length is 21
    // bytes, and the same framing adds 4 around the data.
    tap.reserve(static_cast<std::size_t>(blocks) * (static_cast<std::size_t>(dataSize) + 25));
    TByteBuffer data(static_cast<std::size_t>(dataSize));
    for (int block = 0; block < blocks; ++block) {
        std::string name = "blk" + std::to_string(block);
        // Padded with spaces to the 10-character name field, e.g. block 7 gives "blk7" and six
        // spaces.
        name.resize(10, ' ');
        TByteBuffer header{3};
        header.insert(header.end(), name.begin(), name.end());
        // Three little-endian words after type and name: the data length, then 32768 twice.
        for (int word : {dataSize, 32768, 32768}) {
            header.push_back(static_cast<std::uint8_t>(word & 0xFF));
            header.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        // The header's flag is 0, so the XOR of the header alone is its checksum; the data's flag
        // 0xFF must be folded in by hand.
        WriteTapeRecord(tap, 0, XorOf(header), false, trwWord, header);
        for (std::uint8_t& byte : data)
            byte = static_cast<std::uint8_t>(random.Next() >> 24);
        WriteTapeRecord(tap, 0xFF, static_cast<std::uint8_t>(0xFF ^ XorOf(data)), false, trwWord,
                        data);
    }
    return tap;
}

TByteBuffer MakeLargeCsw(std::int64_t pulses, std::uint32_t seed) {
    TRandom random(seed);
    TByteBuffer rle;
    rle.reserve(static_cast<std::size_t>(pulses) + 1024);
    std::int64_t made = 0;
    while (made < pulses) {
        // One round is 3000 pilot pulses of 27 samples, up to 40000 bit pulses and one pause:
        // 43001 pulses, so 40 million pulses take about 930 rounds.
        for (int i = 0; i < 3000 && made < pulses; ++i, ++made)
            rle.push_back(27); // pilot
        for (int i = 0; i < 40000 && made < pulses; i += 2, made += 2) {
            // Bit 8 of the random value picks the pulse length; both pulses of a bit share it.
            std::uint8_t length = (random.Next() & 0x100) ? 22 : 11; // one or zero bit
            rle.insert(rle.end(), {length, length});
        }
        rle.insert(rle.end(), {0, 0x44, 0xAC, 0, 0}); // a second of silence
        // The pause counts as one pulse in made, which becomes the pulse count stored with the
        // block.
        ++made;
    }
    TSpectrumFile file;
    // The level item comes first, ahead of the recording block.
    file.AddItem(btSetSignalLevel, false, {"low"});
    file.AddDataBlock(btCswRecording, false, std::move(rle), -1, {44100, made});
    TByteBuffer csw;
    SaveCSW(file, csw);
    return csw;
}

TByteBuffer Make128kSna(std::uint32_t seed) {
    constexpr std::size_t kHeaderSize = 27;
    constexpr std::size_t kPageSize = 16384;
    constexpr int kPagedBank = 0;
    TRandom random(seed);
    // Random bytes are drawn as pages are built, so page contents depend on the build order 5, 2,
    // 0, then 1, 3, 4, 6, 7. Run bytes are bank * 17, e.g. 51 for bank 3.
    auto page = [&random](int bank) {
        TByteBuffer bytes(kPageSize);
        for (std::size_t at = 0; at < kPageSize; ++at) {
            // Alternate stretches of 512 bytes: runs, then noise.
            bool noise = ((at / 512) + static_cast<std::size_t>(bank)) % 2 == 1;
            bytes[at] = noise ? static_cast<std::uint8_t>(random.Next() >> 24)
                              : static_cast<std::uint8_t>(bank * 17);
        }
        return bytes;
    };
    TByteBuffer sna(kHeaderSize, 0);
    sna[19] = 0x04;                          // interrupts enabled
    sna[23] = 0x00, sna[24] = 0xFF;          // SP 0xFF00
    sna[25] = 1;                             // interrupt mode 1
    sna[26] = 7;                             // border
    // Banks 5 and 2 and the paged bank come first, in that order; the remaining five banks follow
    // the four trailer bytes in ascending order, giving 27 + 8 * 16384 + 4 bytes.
    for (int bank : {5, 2, kPagedBank}) {
        TByteBuffer bytes = page(bank);
        sna.insert(sna.end(), bytes.begin(), bytes.end());
    }
    sna.insert(sna.end(), {0x00, 0x80, static_cast<std::uint8_t>(kPagedBank | 0x10), 0});
    for (int bank = 0; bank < 8; ++bank) {
        if (bank == 5 || bank == 2 || bank == kPagedBank) continue;
        TByteBuffer bytes = page(bank);
        sna.insert(sna.end(), bytes.begin(), bytes.end());
    }
    return sna;
}
