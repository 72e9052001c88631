// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapeheader.h"

#include "textnumbers.h"
#include "spectrummemory.h"
#include "crc32.h"

#include <algorithm>
#include <cstring>

namespace {
// A little-endian 16-bit value from data[at] and data[at + 1]; callers keep at + 1 in range.
int Word(std::span<const std::uint8_t> data, std::size_t at) {
    return data[at] | (data[at + 1] << 8);
}

// A stored flag or parity value: a number 0..255.
bool ByteValue(const TBlockValues& values, std::size_t at, std::uint8_t& byte) {
    // Fails for a missing value, one that does not parse as decimal, or one outside 0..255,
    // leaving byte untouched.
    if (at >= values.size()) return false;
    auto number = ParseDecimal(values[at]);
    if (!number || *number < 0 || *number > 255) return false;
    byte = static_cast<std::uint8_t>(*number);
    return true;
}
} // namespace

bool DecodeTapeHeader(std::span<const std::uint8_t> data, TTapeHeader& header) {
    // Byte 0 is the type and bytes 1-10 the name, then length, P1 and P2 are little-endian words
    // at 11, 13 and 15.
    if (data.size() != 17) return false;
    header.type = data[0];
    std::string name(reinterpret_cast<const char*>(data.data() + 1), 10);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    header.name = SanitizeText(name);
    header.length = Word(data, 11);
    header.param1 = Word(data, 13);
    header.param2 = Word(data, 15);
    return true;
}

// Takes P1's high byte: for 0xC1 that gives 0xC1 AND 0x1F = 1, OR 0x60 = 0x61, 'a'.
char ArrayVariableLetter(int param1) { return static_cast<char>(((param1 >> 8) & 0x1F) | 0x60); }

std::string ArrayVariableName(std::uint8_t nameByte, bool characters) {
    // Shifts the byte into the high byte so ArrayVariableLetter finds it where it reads P1's name
    // byte.
    return ArrayVariableLetter(nameByte << 8) + std::string(characters ? "$()" : "()");
}

std::uint8_t XorOf(std::span<const std::uint8_t> data) {
    // Every record's checksum is checked on loading and made again on saving,
    // so the bytes go 32 at a time through two vector registers (the
    // compiler's 16-byte vector type: plain SSE2 on any x86-64), folded to
    // one byte at the end.
    using TWide = std::uint64_t __attribute__((vector_size(16)));
    // XOR works lane by lane on bytes, so XOR-ing whole words and folding afterwards gives the
    // same byte as XOR-ing each byte in turn.
    TWide low{}, high{};
    std::size_t at = 0;
    for (; at + 2 * sizeof(TWide) <= data.size(); at += 2 * sizeof(TWide)) {
        TWide first, second;
        std::memcpy(&first, data.data() + at, sizeof first);
        std::memcpy(&second, data.data() + at + sizeof first, sizeof second);
        low ^= first;
        high ^= second;
    }
    // With 40 bytes there is one 32-byte round, then one 8-byte word, and no single bytes are
    // left.
    low ^= high;
    std::uint64_t folded = low[0] ^ low[1];
    for (; at + sizeof folded <= data.size(); at += sizeof folded) {
        std::uint64_t word;
        std::memcpy(&word, data.data() + at, sizeof word);
        folded ^= word;
    }
    // Shifts of 32, 16 and 8 fold the word's eight bytes into its low byte.
    for (int shift = 32; shift >= 8; shift /= 2) folded ^= folded >> shift;
    auto x = static_cast<std::uint8_t>(folded);
    // The last fewer than eight bytes are XORed one at a time.
    for (; at < data.size(); ++at) x ^= data[at];
    return x;
}

namespace {
struct TXorAndCrc {
    std::uint8_t x = 0;
    std::uint32_t crc = 0;
};

// Both checksums in one pass, a piece at a time, so that the second look at
// each piece finds it in the cache instead of reading a large block from
// memory twice.
TXorAndCrc XorAndCrcOf(std::span<const std::uint8_t> data) {
    constexpr std::size_t kCachedPiece = 16 * 1024;
    TXorAndCrc sums;
    // The XOR of the pieces' XORs equals the XOR of the whole, and Crc32Update carries the running
    // CRC from one piece into the next; empty data gives 0 for both.
    for (std::size_t at = 0; at < data.size(); at += kCachedPiece) {
        std::span<const std::uint8_t> piece = data.subspan(at, std::min(kCachedPiece, data.size() - at));
        sums.crc = Crc32Update(sums.crc, piece);
        sums.x ^= XorOf(piece);
    }
    return sums;
}
} // namespace

int AddStandardTapeBlock(TSpectrumFile& file, std::span<const std::uint8_t> bytes, int pause) {
    // Fewer than two bytes cannot hold flag and checksum, so the whole input is kept as fragment
    // data.
    if (bytes.size() < 2)
        return file.AddDataBlockFrom(btFragmentData, false, bytes, pause);
    std::uint8_t flag = bytes.front();
    std::uint8_t checksum = bytes.back();
    std::span<const std::uint8_t> data = bytes.subspan(1, bytes.size() - 2);
    // The XOR travels with the block's bytes, so saving need not work it out
    // again; the CRC is the one the list shows.
    TBlockBytes shared = file.SharedOrCopy(data);
    TXorAndCrc sums = XorAndCrcOf(data);
    std::uint8_t x = sums.x;
    shared.RememberXor(x);
    // No CRC is remembered for empty data.
    if (!data.empty()) shared.RememberCrc32(sums.crc);
    // A right checksum makes the XOR of flag, data and checksum zero, as StandardTapeBlock writes
    // it.
    bool checksumRight = checksum == (x ^ flag);
    // shared is moved into the new block, so only one call of add runs on each path.
    auto add = [&](TBlockTypeId type, const TBlockArgs& args) {
        return file.AddSharedBlock(-1, type, false, static_cast<int>(data.size()), std::move(shared),
                                   pause, args);
    };

    TTapeHeader header;
    // Only a zero flag with exactly 17 data bytes is read as a header; other zero-flag blocks fall
    // through to custom data with flag 0.
    if (flag == 0 && DecodeTapeHeader(data, header)) {
        const std::string& name = header.name;
        TBlockTypeId type;
        TBlockArgs args;
        if (!checksumRight) {
            // The stored checksum sits at value 5, where EncodeTapeBlock reads it back to rebuild
            // the block.
            type = btBrokenHeader;
            args = {name, header.type, header.length, header.param1, header.param2, checksum};
        } else if (header.type == 0) {
            // Bytes past P2 within the length: length 500 and P2 420 give 80, and a P2 above the
            // length gives 0.
            int vars = std::max(0, header.length - header.param2);
            // P1 of 32768 or more gives btProgramHeader, whose values carry no line; a lower P1 is
            // passed on as the line.
            if (header.param1 >= 32768) {
                type = btProgramHeader;
                args = {name, header.param2, vars};
            } else {
                type = btProgramLineHeader;
                args = {name, header.param1, header.param2, vars};
            }
        } else if (header.type == 1 || header.type == 2) {
            std::string variable =
                ArrayVariableName(static_cast<std::uint8_t>(header.param1 >> 8), header.type == 2);
            type = header.type == 1 ? btNumberArrayHeader : btCharArrayHeader;
            args = {name, variable, header.length};
        } else if (header.type == 3) {
            // Only code at 16384 with length 6912, the screen's place and size, is taken as a
            // screen.
            if (header.param1 == kScreenAddress && header.length == kScreenSize) {
                type = btScreenHeader;
                args = {name};
            } else {
                type = btCodeHeader;
                args = {name, header.param1, header.length};
            }
        } else {
            type = btCustomHeader;
            args = {name, header.type, header.length, header.param1, header.param2};
        }
        return add(type, args);
    }
    if (flag == 255) {
        if (checksumRight) return add(btStandardData, {});
        return add(btBrokenStandardData, {checksum});
    }
    // Custom data keeps its flag at value 0, and broken custom data its checksum at value 1, as
    // EncodeTapeBlock reads them.
    if (checksumRight) return add(btCustomData, {flag});
    return add(btBrokenCustomData, {flag, checksum});
}

TByteBuffer StandardTapeBlock(std::uint8_t flag, std::span<const std::uint8_t> data) {
    TByteBuffer block;
    block.reserve(data.size() + 2);
    block.push_back(flag);
    block.insert(block.end(), data.begin(), data.end());
    // flag ^ XorOf(data) is the one byte that makes the XOR of the whole block zero.
    block.push_back(static_cast<std::uint8_t>(flag ^ XorOf(data)));
    return block;
}

TTapeBlockEncoding EncodeTapeBlock(const TSpectrumFile& file, int index) {
    TTapeBlockEncoding encoding;
    TBlockTypeId type = file.GetBlockType(index);
    encoding.bytes = file.GetBlockBytes(index);
    encoding.data = encoding.bytes.Span();
    std::optional<std::uint8_t> known = encoding.bytes.KnownXor();
    // A XOR remembered when the block was added saves a pass over the data.
    std::uint8_t x = known ? *known : XorOf(encoding.data);
    // Only the types keeping flag or checksum among their values read them.
    TBlockValuesResult block;
    // Assigns block as a side effect, so the ByteValue call after it reads the values fetched just
    // before.
    auto stored = [&] { return (block = file.GetBlockValues(index)).ok; };
    if ((type >= 1 && type <= 6) || type == btCustomHeader) {
        // A header type whose data is not 17 bytes keeps ok false.
        if (encoding.data.size() != 17) return encoding;
        encoding.flag = 0;
        encoding.checksum = x;
        encoding.ok = true;
    } else if (type == btBrokenHeader) {
        encoding.flag = 0;
        encoding.ok = stored() && ByteValue(block.values, 5, encoding.checksum);
    } else if (type >= btFirstSection && type <= btStandardData) {
        encoding.flag = 255;
        encoding.checksum = 255 ^ x;
        encoding.ok = true;
    } else if (type == btCustomData) {
        encoding.ok = stored() && ByteValue(block.values, 0, encoding.flag);
        encoding.checksum = encoding.flag ^ x;
    } else if (type == btBrokenStandardData) {
        encoding.flag = 255;
        encoding.ok = stored() && ByteValue(block.values, 0, encoding.checksum);
    } else if (type == btBrokenCustomData) {
        encoding.ok = stored() && ByteValue(block.values, 0, encoding.flag) &&
                      ByteValue(block.values, 1, encoding.checksum);
    } else if (type == btFragmentData) {
        encoding.hasFlagAndChecksum = false;
        encoding.ok = true;
    }
    // Types not matched above keep ok false.
    return encoding;
}

TTapeBlockBytes TapeBlockBytes(const TSpectrumFile& file, int index) {
    TTapeBlockBytes result;
    TTapeBlockEncoding encoding = EncodeTapeBlock(file, index);
    // On failure the bytes stay empty.
    if (!encoding.ok) return result;
    result.ok = true;
    // A fragment gets the data alone, without flag or checksum.
    if (encoding.hasFlagAndChecksum) result.bytes.push_back(encoding.flag);
    result.bytes.insert(result.bytes.end(), encoding.data.begin(), encoding.data.end());
    if (encoding.hasFlagAndChecksum) result.bytes.push_back(encoding.checksum);
    return result;
}
