// SPDX-License-Identifier: GPL-3.0-or-later
// Tape records: a length prefix, then flag, data and checksum (or raw bytes
// for a record shorter than two bytes).

#include "taperecord.h"

#include "model/tapeheader.h"

namespace {

// Reads and writes tape records with a 2-byte or 3-byte length prefix, or with none, in which case
// the record runs to the end of the input. A record of two or more bytes is split into flag, data
// and checksum; a shorter one is kept whole as a fragment. Writing takes the flag and checksum
// separately or writes raw data, and checks the length against the prefix width first.
// WriteTapeBlock takes all of these from a tape block's encoding.
struct TWidth {
    int prefixBytes;
    std::int64_t largestLength;
};

// One entry per width index: no prefix, a 2-byte prefix and a 3-byte prefix, each with the largest
// length its prefix can hold.
constexpr TWidth kWidths[] = {
    {0, 2147483647},
    {2, 65535},
    {3, 16777215},
};

// Out-of-range widths give 0 from the lookups below and a failed read or write.
bool ValidWidth(int widthIndex) {
    return widthIndex >= trwNone && widthIndex <= trwTriple;
}

} // namespace

int TapeRecordPrefixBytes(int widthIndex) {
    return ValidWidth(widthIndex) ? kWidths[widthIndex].prefixBytes : 0;
}

std::int64_t TapeRecordLargestLength(int widthIndex) {
    return ValidWidth(widthIndex) ? kWidths[widthIndex].largestLength : 0;
}

TTapeRecord ReadTapeRecord(TByteReader& reader, int widthIndex) {
    TTapeRecord record;
    if (!ValidWidth(widthIndex)) return record;
    std::size_t length = 0;
    switch (widthIndex) {
    case trwNone:
        // Without a prefix, the record is all the remaining input.
        length = reader.Remaining();
        if (static_cast<std::int64_t>(length) > kWidths[trwNone].largestLength) return record;
        break;
    case trwWord: {
        auto value = reader.U16();
        if (!value) return record;
        length = *value;
        break;
    }
    default: {
        auto value = reader.U24();
        if (!value) return record;
        length = *value;
        break;
    }
    }
    // The whole record must be present before anything is taken from it.
    auto bytes = reader.Bytes(length);
    if (!bytes) return record;
    record.ok = true;
    record.bytes = *bytes;
    // Records of 0 or 1 bytes have no flag and checksum: all their bytes are data.
    if (length < 2) {
        record.isFragment = true;
        record.data = *bytes;
        record.length = static_cast<int>(length);
        return record;
    }
    record.flag = bytes->front();
    record.checksum = bytes->back();
    // A 19-byte record gives a flag, 17 data bytes and a checksum.
    record.data = bytes->subspan(1, length - 2);
    record.length = static_cast<int>(length - 2);
    return record;
}

TTapeRecordResult WriteTapeRecord(TByteBuffer& out, std::uint8_t flag, std::uint8_t checksum,
                                  bool raw, int widthIndex, std::span<const std::uint8_t> data,
                                  TSplicedOutput* splices, const TBlockBytes& owner) {
    if (!ValidWidth(widthIndex)) return TTapeRecordResult::InvalidBlockLength;
    auto length = static_cast<std::int64_t>(data.size());
    // Room for flag and checksum is kept even for raw data: a 2-byte prefix allows at most 65533
    // data bytes.
    if (length > kWidths[widthIndex].largestLength - 2)
        return TTapeRecordResult::InvalidBlockLength;
    // The prefix counts flag and checksum unless the data is raw; with no prefix width, nothing is
    // written for it.
    auto prefix = static_cast<std::uint32_t>(raw ? length : length + 2);
    TByteWriter writer(out);
    if (widthIndex == trwWord)
        writer.U16(static_cast<std::uint16_t>(prefix));
    else if (widthIndex == trwTriple)
        writer.U24(prefix);
    if (!raw) writer.U8(flag);
    // The data goes between flag and checksum, through AppendOrSplice with its owner.
    AppendOrSplice(out, splices, owner, data);
    if (!raw) writer.U8(checksum);
    return TTapeRecordResult::Ok;
}

TTapeRecordResult WriteTapeBlock(TByteBuffer& out, const TSpectrumFile& file, int index,
                                 int widthIndex, TSplicedOutput* splices) {
    TBlockTypeId type = file.GetBlockType(index);
    if (!TapeBlockTypes().Contains(type)) return TTapeRecordResult::InvalidBlockType;
    // A header must hold exactly 17 data bytes.
    if (TapeHeaderTypes().Contains(type) && file.GetBlockDataSize(index) != 17)
        return TTapeRecordResult::InvalidHeaderLength;
    if (!file.BlockValuesReadable(index)) return TTapeRecordResult::InternalError;
    TTapeBlockEncoding encoding = EncodeTapeBlock(file, index);
    if (!encoding.ok)
        return TTapeRecordResult::InternalError; // a stored flag or parity is not a byte
    // A block without flag and checksum is written raw.
    return WriteTapeRecord(out, encoding.flag, encoding.checksum, !encoding.hasFlagAndChecksum,
                           widthIndex, encoding.data, splices, encoding.bytes);
}
