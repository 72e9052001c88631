// SPDX-License-Identifier: GPL-3.0-or-later
// Warajevo TAP files: the block chain, its compressed and sampled blocks,
// and the decompressor.

#include "warajevoformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "tzxblocks.h"

#include <cmath>
#include <set>

namespace {

// Indexed by bits 3 and 4 of a sampled block's format byte, as WarajevoSampleRate picks them.
constexpr int kSampleRates[] = {15000, 22050, 30303, 44100};
// Two 32-bit offsets, of the first and of the last block, then a 32-bit -1.
constexpr std::size_t kFileHeaderSize = 12;
// A 32-bit previous offset, a 32-bit next offset, a 16-bit length and the flag byte.
constexpr std::size_t kBlockHeaderSize = 11;
// Three 16-bit values that follow the block header when the length is kWarajevoSampled or
// kWarajevoCompressed: unpacked, packed and control length.
constexpr std::size_t kExtensionSize = 6;

// Control bits, most significant first; the literal and offset bytes follow
// the control bytes in the same buffer.
class TUnpacker {
  public:
    // The control bits fill bytes 0 to controlLength inclusive, so the byte stream starts at
    // controlLength + 1; with controlLength 3 the first literal is packed[4]. The output starts as
    // unpackedLength zeros, and written_ counts how many of them are filled.
    TUnpacker(std::span<const std::uint8_t> packed, int controlLength, int unpackedLength)
        : packed_(packed), controlEnd_(static_cast<std::size_t>(controlLength) + 1),
          streamAt_(controlEnd_), output_(static_cast<std::size_t>(unpackedLength), 0) {}

    // Each step reads one control bit. A 0 takes a literal from the byte stream. A 1 reads a copy
    // length from the control bits, the offset's low byte from the stream and its high part from
    // the control bits. Only a copy with a bad offset gives nothing; any other shortage returns
    // the bytes made so far.
    std::optional<TByteBuffer> Run() {
        // Running out of control bits, stream bytes or output space ends the data.
        while (written_ < output_.size()) {
            auto bit = Bit();
            if (!bit) break;
            if (*bit == 0) {
                auto byte = Byte();
                if (!byte) break;
                output_[written_++] = *byte;
                continue;
            }
            auto length = Length();
            // Length gives nothing both when the data runs out and when its short copy fails, so
            // failed_ must be checked before a missing length is taken as the end.
            if (failed_) return std::nullopt;
            if (!length) break;
            if (*length == 0) continue; // the short copy was done
            auto low = Byte();
            if (!low) break;
            auto high = High();
            if (!high) break;
            // The offset is 256 * high + low; high 1 and low 4 give 260.
            if (!Copy(*length, 256 * *high + *low)) return std::nullopt;
        }
        // The output is shorter than unpackedLength when the input ran out first.
        output_.resize(written_);
        return std::move(output_);
    }

  private:
    // bitAt_ counts bits from the start of the buffer, most significant first: bitAt_ 10 reads
    // byte 1 shifted right by 5. The bits stop at controlEnd_, before the stream bytes.
    std::optional<int> Bit() {
        if (bitAt_ / 8 >= controlEnd_ || bitAt_ / 8 >= packed_.size()) return std::nullopt;
        int bit = (packed_[bitAt_ / 8] >> (7 - bitAt_ % 8)) & 1;
        ++bitAt_;
        return bit;
    }

    // Bits come in most significant first: a 1 then a 0 give 2.
    std::optional<int> Bits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            auto bit = Bit();
            if (!bit) return std::nullopt;
            value = value * 2 + *bit;
        }
        return value;
    }

    // The stream cursor moves apart from the bit cursor, though both work in the same buffer.
    std::optional<int> Byte() {
        if (streamAt_ >= packed_.size()) return std::nullopt;
        return packed_[streamAt_++];
    }

    // The length of a copy; 0 after a two-byte copy with a one-byte offset.
    std::optional<int> Length() {
        // The codes are: 00 gives 3, 10d gives 4 or 5, and 11de gives 6 to 9. After 01, a 1 gives
        // the next stream byte plus 10 (10 to 265), and a 0 copies two bytes with the next stream
        // byte as the whole offset.
        auto first = Bits(2);
        if (!first) return std::nullopt;
        switch (*first) {
        case 3: {
            auto de = Bits(2);
            if (!de) return std::nullopt;
            return 6 + *de;
        }
        case 2: {
            auto d = Bits(1);
            if (!d) return std::nullopt;
            return 4 + *d;
        }
        case 0:
            return 3;
        default: {
            auto third = Bit();
            if (!third) return std::nullopt;
            auto byte = Byte();
            if (!byte) return std::nullopt;
            if (*third == 1) return *byte + 10;
            // The failure is kept in failed_ because the nothing returned here would otherwise
            // read as the end of the data.
            if (!Copy(2, *byte)) {
                failed_ = true;
                return std::nullopt;
            }
            return 0;
        }
        }
    }

    // This is the high part of an offset: 1 gives 0, 01defg gives 7 to 22, 001dx gives 3 to 6, and
    // 000s gives 1 or 2.
    std::optional<int> High() {
        auto bit = Bit();
        if (!bit) return std::nullopt;
        if (*bit == 1) return 0;
        auto second = Bit();
        if (!second) return std::nullopt;
        if (*second == 1) {
            auto defg = Bits(4);
            if (!defg) return std::nullopt;
            // 8d + 4e + 2f + g is the four bits read as one number, so defg 0101 gives 7 + 5 = 12.
            int d = *defg >> 3, e = (*defg >> 2) & 1, f = (*defg >> 1) & 1, g = *defg & 1;
            return 7 + 8 * d + 4 * e + 2 * f + g;
        }
        auto third = Bit();
        if (!third) return std::nullopt;
        if (*third == 1) {
            auto dx = Bits(2);
            if (!dx) return std::nullopt;
            // Here d counts once and x twice: dx 10 gives 4 and dx 01 gives 5.
            return 3 + (*dx >> 1) + 2 * (*dx & 1);
        }
        auto s = Bit();
        if (!s) return std::nullopt;
        return 1 + *s;
    }

    // Copies from offset - 1 bytes back; an offset beyond the start of the
    // output, or one of 0 that would read ahead of it, fails the whole unpacking.
    bool Copy(int length, int offset) {
        // Keeping offset at most written_ + 1 keeps from at 0 or above; with written_ 10 and
        // offset 4, from is 7.
        if (offset < 1 || static_cast<std::size_t>(offset) > written_ + 1) return false;
        std::size_t from = written_ + 1 - static_cast<std::size_t>(offset);
        // from advances together with written_, so a source that overlaps the bytes being written
        // repeats them: written_ 10 with offset 3 gives a two-byte pattern. A copy longer than the
        // room left is cut at the end of the output.
        for (int i = 0; i < length && written_ < output_.size(); ++i)
            output_[written_++] = output_[from++];
        return true;
    }

    // This is a view only, so the bytes must stay alive while Run works.
    std::span<const std::uint8_t> packed_;
    // One past the last control byte, which is also where the stream starts.
    std::size_t controlEnd_;
    std::size_t bitAt_ = 0;
    std::size_t streamAt_;
    TByteBuffer output_;
    std::size_t written_ = 0;
    // Set only by the short copy inside Length.
    bool failed_ = false;
};

// Flag, data and a checksum that is right by construction.
void AddTapeData(TSpectrumFile& file, std::uint8_t flag, std::span<const std::uint8_t> data) {
    // The checksum is taken over the flag and the data together.
    TByteBuffer bytes;
    bytes.reserve(data.size() + 2);
    bytes.push_back(flag);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(XorOf(bytes));
    AddStandardTapeBlock(file, bytes, -1);
}

// The reader stands at the start of a block; on Ok it stands just past the block's data.
TWarajevoResult ReadBlock(bool compatibility, TSpectrumFile& file, TByteReader& reader) {
    // This check covers the length and flag reads below.
    if (!reader.Has(kBlockHeaderSize)) return TWarajevoResult::TooFewBytes;
    reader.Skip(8); // previous and next offsets, read by the caller
    std::uint16_t length = *reader.U16();
    std::uint8_t flag = *reader.U8();
    // Any length below 0xFFFE is plain data of that many bytes.
    if (length < kWarajevoSampled) {
        auto data = reader.Bytes(length);
        if (!data) return TWarajevoResult::TooFewBytes;
        AddTapeData(file, flag, *data);
        return TWarajevoResult::Ok;
    }
    // Both marker lengths carry the extension and the packed data.
    if (!reader.Has(kExtensionSize)) return TWarajevoResult::TooFewBytes;
    int unpackedLength = *reader.U16(), packedLength = *reader.U16(), controlLength = *reader.U16();
    auto packed = reader.Bytes(static_cast<std::size_t>(packedLength));
    if (!packed) return TWarajevoResult::TooFewBytes;
    auto unpacked = UnpackWarajevo(*packed, controlLength, unpackedLength);
    if (!unpacked) return TWarajevoResult::UnpackFailed;
    if (length == kWarajevoCompressed) {
        // A compressed block that unpacks to nothing counts as a failure.
        if (unpacked->empty()) return TWarajevoResult::UnpackFailed;
        AddTapeData(file, flag, *unpacked);
        return TWarajevoResult::Ok;
    }
    // For a sampled block, the flag byte is the format byte.
    int rate = WarajevoSampleRate(flag), usedBits = WarajevoUsedBits(flag);
    if (compatibility) {
        // T-states per sample at 3.5 MHz, rounded: 44100 gives 79 and 15000 gives 233.
        int tstates = static_cast<int>(std::lround(3500000.0 / rate));
        file.AddDataBlock(btDirectRecording, false, std::move(*unpacked), 0, {tstates, usedBits});
    } else {
        file.AddDataBlock(btToneSampleData, false, std::move(*unpacked), -1, {rate, usedBits});
    }
    return TWarajevoResult::Ok;
}

} // namespace

// Format 0x1B has bits 3 and 4 equal to 3, which gives 44100.
int WarajevoSampleRate(std::uint8_t format) {
    return kSampleRates[(format >> 3) & 3];
}
// The low three bits plus one, so 1 to 8; format 0x1B gives 4.
int WarajevoUsedBits(std::uint8_t format) {
    return (format & 7) + 1;
}

std::optional<TByteBuffer> UnpackWarajevo(std::span<const std::uint8_t> packed, int controlLength,
                                          int unpackedLength) {
    // Negative lengths are refused before they are turned into sizes.
    if (controlLength < 0 || unpackedLength < 0) return std::nullopt;
    return TUnpacker(packed, controlLength, unpackedLength).Run();
}

TWarajevoResult LoadWarajevoTAP(bool compatibility, TSpectrumFile& file,
                                std::span<const std::uint8_t> bytes, TProgress* progress,
                                std::int64_t fileSize, std::string_view crcText) {
    TUpdateGuard guard(file);
    // The file items are added before the header is checked, so they stay even when loading fails.
    AddFileInfoItems(file, ftWarajevo, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(kFileHeaderSize)) return TWarajevoResult::BadHeader;
    // The offsets are signed 32-bit values, widened, so the range test below also catches negative
    // ones.
    std::int64_t offset = *reader.I32();
    std::int64_t last = *reader.I32();
    // The third header value must be -1.
    if (*reader.I32() != -1) return TWarajevoResult::BadHeader;
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));
    // These are the offsets already read; a chain that comes back to one ends with ChainLoops, so
    // the walk always stops.
    std::set<std::int64_t> visited;
    const auto size = static_cast<std::int64_t>(bytes.size());
    while (true) {
        if (offset < 0 || offset >= size) return TWarajevoResult::BadOffset;
        if (!visited.insert(offset).second) return TWarajevoResult::ChainLoops;
        reader.Seek(static_cast<std::size_t>(offset));
        if (!reader.Has(kBlockHeaderSize)) return TWarajevoResult::TooFewBytes;
        // A copy of the rest gives the next offset without moving the main reader, which ReadBlock
        // then reads from the block start.
        TByteReader header(*TByteReader(reader.Rest()).Bytes(kBlockHeaderSize));
        // The previous offset is not used.
        header.Skip(4);
        std::int64_t next = *header.I32();
        if (TWarajevoResult code = ReadBlock(compatibility, file, reader);
            code != TWarajevoResult::Ok)
            return code;
        ReportProgress(progress, offset);
        // The walk ends after the block at the header's last offset; a chain that never reaches it
        // ends with an error.
        if (offset == last) break;
        // The next offset comes from the block header as it was read before the block itself.
        offset = next;
    }
    return TWarajevoResult::Ok;
}

namespace {

// Unused has a message too, so every code has one.
constexpr TCodeMessages<TWarajevoResult> kWarajevoMessages({
    {TWarajevoResult::Ok, ""},
    {TWarajevoResult::TooFewBytes, "Unexpected end of file!"},
    {TWarajevoResult::ShortRead, "File read error!"},
    {TWarajevoResult::Unused, "Internal error!"},
    {TWarajevoResult::BadHeader, "Bad file header!"},
    {TWarajevoResult::UnpackFailed, "Uncompressing error!"},
    {TWarajevoResult::BadOffset, "Bad block offset!"},
    {TWarajevoResult::ChainLoops, "The block chain loops!"},
});

} // namespace

std::string WarajevoMessage(TWarajevoResult code) {
    return std::string(kWarajevoMessages[code]);
}

// The pzxCompatibility option turns sampled blocks into direct recordings; ok is true only for
// TWarajevoResult::Ok.
TFormatResult ReadWarajevoFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TWarajevoResult code = LoadWarajevoTAP(request.options.pzxCompatibility, file, request.bytes,
                                           request.progress, request.fileSize, request.crcText);
    result.code = code;
    result.ok = code == TWarajevoResult::Ok;
    result.message = WarajevoMessage(code);
    return result;
}
