// SPDX-License-Identifier: GPL-3.0-or-later
// TZX writer, block by block: which TZX block a block (or a block group)
// becomes, and the writers of the blocks that stand alone.

#include "tzxwriterblocks.h"

#include "cswpulses.h"
#include "lmfformat.h"
#include "model/groupops.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "taperecord.h"
#include "tzxblocks.h"
#include "tzxreaderblocks.h"
#include "tzxtables.h"

#include <algorithm>
#include <cctype>

namespace {

// Codes of the tape record writer in TZX terms.
TTzxResult TapeRecordCode(TTapeRecordResult code) {
    // Only the four named record errors keep their meaning; any other code of the record writer
    // becomes InternalError.
    switch (code) {
    case TTapeRecordResult::Ok:
        return TTzxResult::Ok;
    case TTapeRecordResult::InvalidBlockType:
        return TTzxResult::InvalidBlockType;
    case TTapeRecordResult::InvalidHeaderLength:
        return TTzxResult::InvalidHeaderLength;
    case TTapeRecordResult::WriteError:
        return TTzxResult::WriteError;
    case TTapeRecordResult::InvalidBlockLength:
        return TTzxResult::InvalidBlockLength;
    default:
        return TTzxResult::InternalError;
    }
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A pause field: the block's own, or the fallback when it has none or it does not fit.
int PauseOr(const TSpectrumFile& file, int index, int fallback) {
    // A pause outside 0..65535, a negative one included, is replaced by the fallback.
    int pause = file.GetBlockPause(index);
    return InRange(pause, 0, 65535) ? pause : fallback;
}

// A number that must fit its field; code 8 otherwise.
bool FieldValue(const TBlockValues& values, int n, std::int64_t fallback, std::int64_t high,
                std::int64_t& out) {
    // out is set even when the value does not fit, but callers use it only on true. A fallback of
    // -1 makes the value required, because a missing or non-numeric value then fails the range
    // check.
    out = ValueOr(values, n, fallback);
    return InRange(out, 0, high);
}

// --- standard data --------------------------------------------------------------

struct TRecordSource {
    bool header = false;
    bool raw = false;
    std::uint8_t flag = 0;
    std::uint8_t checksum = 0;
    std::span<const std::uint8_t> data;
    TBlockBytes owner; // the bytes data lies in, when it is a block's own
};

// The checks run in order: a tape type, a 17-byte body for header types, readable values, and then
// the encoding. The first one that fails decides the code. source is filled only after all of them
// pass.
TTzxResult RecordOfBlock(const TSpectrumFile& file, int index, TRecordSource& source) {
    TBlockTypeId type = file.GetBlockType(index);
    if (!TapeBlockTypes().Contains(type)) return TTzxResult::InvalidBlockType;
    if (TapeHeaderTypes().Contains(type) && file.GetBlockDataSize(index) != 17)
        return TTzxResult::InvalidHeaderLength;
    if (!file.BlockValuesReadable(index)) return TTzxResult::InternalError;
    TTapeBlockEncoding encoding = EncodeTapeBlock(file, index);
    if (!encoding.ok) return TTzxResult::InternalError;
    source.header = TapeHeaderTypes().Contains(type);
    // raw is set when the encoding carries no flag and checksum of its own; the flag and checksum
    // are still passed to WriteTapeRecord, which receives raw alongside them.
    source.raw = !encoding.hasFlagAndChecksum;
    source.flag = encoding.flag;
    source.checksum = encoding.checksum;
    source.data = encoding.data;
    source.owner = encoding.bytes;
    return TTzxResult::Ok;
}

// Block ID, then the pause word, then the record. WriteTapeRecord writes the length in the form
// trwWord selects.
TTzxResult WriteStandard(const TRecordSource& source, int pause, TTzxWriteState& state) {
    state.writer.U8(tzxStandardData);
    state.writer.U16(static_cast<std::uint16_t>(pause));
    return TapeRecordCode(WriteTapeRecord(state.out, source.flag, source.checksum, source.raw,
                                          trwWord, source.data, state.splices, source.owner));
}

// Data with its turbo or pure data addition: the timing from the addition.
TTzxResult WriteWithAddition(const TRecordSource& source, const TSpectrumFile& file, int addition,
                             TTzxWriteState& state) {
    TBlockTypeId type = file.GetBlockType(addition);
    TBlockValuesResult values = file.GetBlockValues(addition);
    // The addition's type is checked before its values are used, so a wrong type gives
    // InvalidAddition even when its values cannot be read.
    if (type != btTurboDataAddition && type != btPureDataAddition)
        return TTzxResult::InvalidAddition;
    if (!values.ok) return TTzxResult::InternalError;
    int pause = PauseOr(file, addition, kStdPause);
    const TBlockValues& v = values.values;
    std::int64_t field[7];
    if (type == btTurboDataAddition) {
        // Field n comes from value n + 1. Only the pilot count's default depends on whether the
        // record is a header. Used bits (the seventh field) must fit a byte; the others must fit a
        // word.
        const std::int64_t defaults[7] = {kStdPilotPulse, kStdSync1, kStdSync2, kStdZeroPulse,
                                          kStdOnePulse,
                                          source.header ? kStdHeaderPilotCount : kStdDataPilotCount,
                                          kStdUsedBits};
        for (int n = 0; n < 7; ++n)
            if (!FieldValue(v, n + 1, defaults[n], n == 6 ? 255 : 65535, field[n]))
                return TTzxResult::InternalError;
        state.writer.U8(tzxTurboData);
        // The six word fields come first, then the used-bits byte, then the pause word written
        // below.
        for (int n = 0; n < 6; ++n) state.writer.U16(static_cast<std::uint16_t>(field[n]));
        state.writer.U8(static_cast<std::uint8_t>(field[6]));
    } else {
        // A pure data addition has only the zero and one pulse lengths and the used bits; the
        // block has no pilot or sync.
        const std::int64_t defaults[3] = {kStdZeroPulse, kStdOnePulse, kStdUsedBits};
        for (int n = 0; n < 3; ++n)
            if (!FieldValue(v, n + 1, defaults[n], n == 2 ? 255 : 65535, field[n]))
                return TTzxResult::InternalError;
        state.writer.U8(tzxPureData);
        state.writer.U16(static_cast<std::uint16_t>(field[0]));
        state.writer.U16(static_cast<std::uint16_t>(field[1]));
        state.writer.U8(static_cast<std::uint8_t>(field[2]));
    }
    state.writer.U16(static_cast<std::uint16_t>(pause));
    // Unlike WriteStandard, the record length is written in the form trwTriple selects.
    return TapeRecordCode(WriteTapeRecord(state.out, source.flag, source.checksum, source.raw,
                                          trwTriple, source.data, state.splices, source.owner));
}

// --- other single blocks ------------------------------------------------------------

TTzxResult WriteDirectRecording(const TSpectrumFile& file, int index, const TBlockValues& v,
                                TTzxWriteState& state) {
    std::int64_t tstates, usedBits;
    // The sample length defaults to 79 T-states and used bits default to 8. Out-of-range values
    // fail rather than being clamped.
    if (!FieldValue(v, 1, 79, 65535, tstates) || !FieldValue(v, 2, 8, 255, usedBits))
        return TTzxResult::InternalError;
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    // The data length goes into a 24-bit field, so anything above 0xFFFFFF is refused.
    if (data.size() > 0xFFFFFF) return TTzxResult::InvalidBlockLength;
    state.writer.U8(tzxDirectRecording);
    state.writer.U16(static_cast<std::uint16_t>(tstates));
    state.writer.U16(static_cast<std::uint16_t>(PauseOr(file, index, 0)));
    state.writer.U8(static_cast<std::uint8_t>(usedBits));
    state.writer.U24(static_cast<std::uint32_t>(data.size()));
    state.writer.Bytes(data);
    return TTzxResult::Ok;
}

// Any text other than exactly "MS bit first" counts as 0, an empty text included.
int BitOrderValue(std::string_view text) { return text == "MS bit first" ? 1 : 0; }

TTzxResult WriteC64Rom(const TSpectrumFile& file, int index, const TBlockValues& v,
                       TTzxWriteState& state) {
    // Entries 8 and 15 are written as bytes and the rest as words; value n + 1 overrides entry n.
    static constexpr std::int64_t kDefaults[16] = {616, 0,    1176, 896, 616, 896, 896, 616,
                                                   255, 1176, 896,  1176, 616, 616, 0,  8};
    std::int64_t field[16];
    for (int n = 0; n < 16; ++n) {
        bool isByte = n == 8 || n == 15;
        if (!FieldValue(v, n + 1, kDefaults[n], isByte ? 255 : 65535, field[n]))
            return TTzxResult::InternalError;
    }
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    if (data.size() > 0xFFFFFF) return TTzxResult::InvalidBlockLength;
    state.writer.U8(tzxC64RomData);
    // The block length counts the 36 bytes of fixed fields after it: eight words (16), a byte, six
    // words (12), a byte, the bit-order byte, the pause word (2) and the 24-bit data length (3).
    state.writer.U32(static_cast<std::uint32_t>(data.size() + 36));
    for (int n = 0; n < 8; ++n) state.writer.U16(static_cast<std::uint16_t>(field[n]));
    state.writer.U8(static_cast<std::uint8_t>(field[8]));
    for (int n = 9; n < 15; ++n) state.writer.U16(static_cast<std::uint16_t>(field[n]));
    state.writer.U8(static_cast<std::uint8_t>(field[15]));
    state.writer.U8(static_cast<std::uint8_t>(BitOrderValue(ValueText(v, 17))));
    state.writer.U16(static_cast<std::uint16_t>(PauseOr(file, index, 0)));
    state.writer.U24(static_cast<std::uint32_t>(data.size()));
    state.writer.Bytes(data);
    // C64 blocks belong to the older block set; SaveTZX uses this flag to mark the result
    // unconverted when the version is raised.
    state.oldGeneration = true;
    return TTzxResult::Ok;
}

TTzxResult WriteC64Turbo(const TSpectrumFile& file, int index, const TBlockValues& v,
                         TTzxWriteState& state) {
    std::int64_t zero, one, count, bit, leadInCount, leadInByte, usedBits, trailCount, trailByte;
    if (!FieldValue(v, 1, 0, 65535, zero) || !FieldValue(v, 2, 0, 65535, one) ||
        !FieldValue(v, 3, 0, 255, count) || !FieldValue(v, 5, 0, 255, bit) ||
        !FieldValue(v, 6, 0, 65535, leadInCount) || !FieldValue(v, 7, 0, 255, leadInByte) ||
        !FieldValue(v, 8, 8, 255, usedBits) || !FieldValue(v, 10, 0, 65535, trailCount) ||
        !FieldValue(v, 11, 0, 255, trailByte))
        return TTzxResult::InternalError;
    // Only the exact text "after the byte" sets the position; anything else means 0.
    int position = ValueText(v, 4) == "after the byte" ? 1 : 0;
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    if (data.size() > 0xFFFFFF) return TTzxResult::InvalidBlockLength;
    state.writer.U8(tzxC64TurboData);
    // The 18 counts the fixed fields: zero and one (4), the packed byte (1), the lead-in count
    // (2), the lead-in byte, used bits and bit order (3), the trailer count (2) and byte (1), the
    // pause (2) and the 24-bit length (3).
    state.writer.U32(static_cast<std::uint32_t>(data.size() + 18));
    state.writer.U16(static_cast<std::uint16_t>(zero));
    state.writer.U16(static_cast<std::uint16_t>(one));
    // Bit 2 is the position, bits 0..1 the count's low two bits, and bit 3 is set when the bit
    // value is 1. Example: position 1, count 2, bit 1 gives 4 | 2 | 8 = 14. A count of 6 keeps
    // only 2.
    state.writer.U8(static_cast<std::uint8_t>((position * 4) | (count & 3) | (bit == 1 ? 8 : 0)));
    state.writer.U16(static_cast<std::uint16_t>(leadInCount));
    state.writer.U8(static_cast<std::uint8_t>(leadInByte));
    state.writer.U8(static_cast<std::uint8_t>(usedBits));
    state.writer.U8(static_cast<std::uint8_t>(BitOrderValue(ValueText(v, 9))));
    state.writer.U16(static_cast<std::uint16_t>(trailCount));
    state.writer.U8(static_cast<std::uint8_t>(trailByte));
    state.writer.U16(static_cast<std::uint16_t>(PauseOr(file, index, 0)));
    state.writer.U24(static_cast<std::uint32_t>(data.size()));
    state.writer.Bytes(data);
    state.oldGeneration = true;
    return TTzxResult::Ok;
}

TTzxResult WriteCsw(const TSpectrumFile& file, int index, const TBlockValues& v,
                    TTzxWriteState& state) {
    std::int64_t rate;
    // The sample rate is required (fallback -1) and must fit the 24-bit field.
    if (!FieldValue(v, 1, -1, 0xFFFFFF, rate)) return TTzxResult::InternalError;
    TCswPacked packed = PackCSW(file.GetBlockBytes(index));
    if (packed.code != TCswResult::Ok) return TTzxResult::CswWriteError;
    // Only RLE and Z-RLE packings can be written; any other compression that PackCSW reports is
    // refused.
    if (packed.compression != cswRle && packed.compression != cswZRle)
        return TTzxResult::UnknownCswCompression;
    // The block length counts the packed bytes plus 10 bytes of fields: pause (2), rate (3),
    // compression (1) and pulse count (4). Both it and the pulse count must fit 32 bits.
    if (packed.bytes.Size() + 10 > 0xFFFFFFFFu || packed.pulses > 0xFFFFFFFF)
        return TTzxResult::CswWriteError;
    state.writer.U8(tzxCswRecording);
    state.writer.U32(static_cast<std::uint32_t>(packed.bytes.Size() + 10));
    state.writer.U16(static_cast<std::uint16_t>(PauseOr(file, index, 0)));
    state.writer.U24(static_cast<std::uint32_t>(rate));
    state.writer.U8(static_cast<std::uint8_t>(packed.compression));
    state.writer.U32(static_cast<std::uint32_t>(packed.pulses));
    // The packed bytes are appended, or referenced through the splices when splices are present.
    AppendOrSplice(state.out, state.splices, packed.bytes, packed.bytes.Span());
    state.Need(tvn120);
    return TTzxResult::Ok;
}

TTzxResult WriteKansasCity(const TSpectrumFile& file, int index, int type, const TBlockValues& v,
                           TTzxWriteState& state) {
    std::int64_t zero, one, pilot, count;
    // The MSX defaults stand for MSX blocks: bitConfig 0x24 and byteConfig 0x54. Only the custom
    // Kansas City type computes its own.
    int bitConfig = 0x24, byteConfig = 0x54, pause = kStdPause;
    if (type == btMsxHeader || type == btMsxData) {
        // An MSX header's timing values start at value 4 and MSX data's start at value 2; their
        // defaults differ only in the pilot count, 30720 against 7680.
        int from = type == btMsxHeader ? 4 : 2;
        if (!FieldValue(v, from, 1458, 65535, zero) || !FieldValue(v, from + 1, 729, 65535, one) ||
            !FieldValue(v, from + 2, 729, 65535, pilot) ||
            !FieldValue(v, from + 3, type == btMsxHeader ? 30720 : 7680, 65535, count))
            return TTzxResult::InternalError;
        pause = PauseOr(file, index, 1200);
    } else {
        std::int64_t zeroPulses, onePulses;
        if (!FieldValue(v, 1, 1458, 65535, zero) || !FieldValue(v, 2, 729, 65535, one) ||
            !FieldValue(v, 3, 729, 65535, pilot) || !FieldValue(v, 4, 24000, 65535, count) ||
            !FieldValue(v, 5, 8, 255, zeroPulses) || !FieldValue(v, 6, 16, 255, onePulses))
            return TTzxResult::InternalError;
        // High nibble for the zero pulses, low nibble for the one pulses; 16 or more is stored as
        // 0. Example: 8 and 16 give 8*16 + 0 = 128.
        bitConfig = static_cast<int>((zeroPulses >= 16 ? 0 : zeroPulses) * 16 +
                                     (onePulses >= 16 ? 0 : onePulses));
        // Only the low bits of each value are kept. With all defaults this gives 1*64 + 0 + 2*8 +
        // 1*4 + 0 = 84, the MSX value 0x54.
        byteConfig = static_cast<int>((ValueOr(v, 7, 1) & 3) * 64 + (ValueOr(v, 8, 0) & 1) * 32 +
                                      (ValueOr(v, 9, 2) & 3) * 8 + (ValueOr(v, 10, 1) & 1) * 4 +
                                      BitOrderValue(ValueText(v, 11)));
        pause = PauseOr(file, index, kStdPause);
    }
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    // The 12 counts pause, pilot, count, zero and one (five words) and the two configuration
    // bytes.
    if (data.size() + 12 > 0xFFFFFFFFu) return TTzxResult::InvalidBlockLength;
    state.writer.U8(tzxKansasCity);
    state.writer.U32(static_cast<std::uint32_t>(data.size() + 12));
    state.writer.U16(static_cast<std::uint16_t>(pause));
    state.writer.U16(static_cast<std::uint16_t>(pilot));
    state.writer.U16(static_cast<std::uint16_t>(count));
    state.writer.U16(static_cast<std::uint16_t>(zero));
    state.writer.U16(static_cast<std::uint16_t>(one));
    state.writer.U8(static_cast<std::uint8_t>(bitConfig));
    state.writer.U8(static_cast<std::uint8_t>(byteConfig));
    state.writer.Bytes(data);
    // Kansas City blocks need 1.21, the highest version this writer sets.
    state.Need(tvn121);
    return TTzxResult::Ok;
}

// A custom info block: the identification padded to 16, the body's length, the body.
void WriteCustomStart(TTzxWriteState& state, std::string_view identification,
                      std::size_t& lengthAt) {
    state.writer.U8(tzxCustomInfo);
    std::string padded(identification);
    // resize pads with spaces, or cuts a longer name to kCustomIdSize. For btCustomInfo the length
    // was already checked.
    padded.resize(kCustomIdSize, ' ');
    state.writer.Text(padded);
    // A zero length is written as a placeholder; FinishCustom patches it once the body is
    // complete.
    lengthAt = state.out.size();
    state.writer.U32(0);
}

TTzxResult FinishCustom(TTzxWriteState& state, std::size_t lengthAt) {
    // The body starts after the 4-byte placeholder, so its length is everything written since then
    // minus those 4 bytes.
    std::uint64_t length = state.out.size() - lengthAt - 4;
    if (length > 0xFFFFFFFFu) return TTzxResult::InvalidBlockLength;
    PatchLength(state.out, lengthAt, length, 4);
    return TTzxResult::Ok;
}

TTzxResult WriteCustom(const TSpectrumFile& file, int index, int type, const TBlockValues& v,
                       TTzxWriteState& state) {
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    std::size_t lengthAt = 0;
    switch (type) {
    case btCustomInfo: {
        std::string name = ValueText(v, 1);
        if (name.size() > kCustomIdSize) return TTzxResult::InvalidCustomId;
        // Under 1.13 these identifications are read as trainers, screens and
        // so on: a plain custom block with one of them needs 1.20.
        std::string upper = name;
        // Both sides are upper-cased before comparing, so a name that differs from a reserved
        // identification only in case still raises the version.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (std::string_view meant : {kCustomPokes, kCustomInstructions, kCustomQuilpad,
                                       kCustomPicture, kCustomScreen}) {
            std::string meantUpper(meant);
            for (char& c : meantUpper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (upper == meantUpper) state.Need(tvn120);
        }
        WriteCustomStart(state, name, lengthAt);
        break;
    }
    case btInstructions:
        WriteCustomStart(state, kCustomInstructions, lengthAt);
        break;
    case btOldQuillpadText: {
        WriteCustomStart(state, kCustomQuilpad, lengthAt);
        std::string title = ValueText(v, 1);
        // The title "Instructions" is stored as an empty string. An empty title and an over-long
        // one are handled by WriteTZXString.
        if (TTzxResult code = WriteTZXString(state.writer, title == "Instructions" ? "" : title);
            code != TTzxResult::Ok)
            return code;
        break;
    }
    case btPictureData: {
        // The reader knows GIF, JPG and BMP; all three go back as they came.
        std::string kind = ValueText(v, 2);
        // The match ignores case: "gif", "Jpg" and "BMP" map to 0, 1 and 2. Any other kind writes
        // nothing and fails.
        int code = SameIgnoringCase(kind, "GIF")   ? 0
                   : SameIgnoringCase(kind, "JPG") ? 1
                   : SameIgnoringCase(kind, "BMP") ? 2
                                                   : -1;
        if (code < 0) return TTzxResult::InvalidPictureType;
        WriteCustomStart(state, kCustomPicture, lengthAt);
        state.writer.U8(static_cast<std::uint8_t>(code));
        std::string description = ValueText(v, 1);
        // The description "Inlay Card" is stored as an empty string. The picture's type byte comes
        // before the description.
        if (TTzxResult result =
                WriteTZXString(state.writer, description == "Inlay Card" ? "" : description);
            result != TTzxResult::Ok)
            return result;
        break;
    }
    case btScreenWithBorder: {
        std::int64_t border;
        // The border defaults to 7 and must fit a byte. It is checked before anything is written,
        // so a bad border leaves no partial block.
        if (!FieldValue(v, 2, 7, 255, border)) return TTzxResult::InternalError;
        WriteCustomStart(state, kCustomScreen, lengthAt);
        std::string description = ValueText(v, 1);
        if (TTzxResult code =
                WriteTZXString(state.writer, description == "Loading Screen" ? "" : description);
            code != TTzxResult::Ok)
            return code;
        // For a screen the description comes first and the border byte after it, the reverse of
        // the picture's order.
        state.writer.U8(static_cast<std::uint8_t>(border));
        break;
    }
    default:
        return TTzxResult::InternalError;
    }
    state.writer.Bytes(data);
    // Every custom type except a plain custom info block belongs to the older block set.
    if (type != btCustomInfo) state.oldGeneration = true;
    return FinishCustom(state, lengthAt);
}

TTzxResult WriteSnapshot(const TSpectrumFile& file, int index, const TBlockValues& v,
                         TTzxWriteState& state) {
    std::string kind = ValueText(v, 1);
    // The match is exact and case-sensitive: "z80" is refused.
    int type = kind == "Z80" ? 0 : kind == "SNA" ? 1 : -1;
    if (type < 0) return TTzxResult::InvalidSnapshotType;
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    if (data.size() > 0xFFFFFF) return TTzxResult::InvalidBlockLength;
    state.writer.U8(tzxSnapshot);
    state.writer.U8(static_cast<std::uint8_t>(type));
    state.writer.U24(static_cast<std::uint32_t>(data.size()));
    state.writer.Bytes(data);
    state.oldGeneration = true;
    return TTzxResult::Ok;
}

// Whether a block's stored bytes (after the length word) read as the block
// the ID names.
bool BodyReadsAsBlock(std::uint8_t id, std::span<const std::uint8_t> data) {
    // The stored bytes are prefixed with their own 32-bit length, the form ReadTzxBlock is given
    // here, and are read into a scratch list that is then thrown away.
    TByteBuffer body;
    TByteWriter writer(body);
    writer.U32(static_cast<std::uint32_t>(data.size()));
    writer.Bytes(data);
    TSpectrumFile scratch;
    TTzxReadContext context{scratch, true};
    TByteReader reader(body);
    // The body must read without error, use every byte, and cause no version mismatch; trailing
    // bytes alone make it fail.
    return ReadTzxBlock(context, id, reader) == TTzxResult::Ok && reader.AtEnd() &&
           !context.versionMismatch;
}

TTzxResult WriteExtensionRule(const TSpectrumFile& file, int index, const TBlockValues& v,
                              TTzxWriteState& state) {
    std::string text(TrimBlanks(ValueText(v, 1)));
    int id = 0;
    // The ID is one or two hex digits after trimming; an empty text or a longer one fails.
    if (text.empty() || text.size() > 2) return TTzxResult::InternalError;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return TTzxResult::InternalError;
        // Example: "2B" gives 2*16 + 11 = 43, and "a" gives 10.
        id = id * 16 + (std::isdigit(static_cast<unsigned char>(c))
                            ? c - '0'
                            : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    std::span<const std::uint8_t> data = file.GetBlockData(index);
    if (data.size() > 0xFFFFFFFFu) return TTzxResult::InvalidBlockLength;
    // When the ID names a known block but the bytes do not read as one, nothing at all is written
    // for this block and only the unconverted flag is set.
    if (TzxIdKnown(static_cast<std::uint8_t>(id), true) &&
        !BodyReadsAsBlock(static_cast<std::uint8_t>(id), data)) {
        // Kept from an older file where the ID meant nothing; in the version
        // written it names a block these bytes are not, which no reader
        // (ours included) could take back.
        state.unconverted = true;
        return TTzxResult::Ok;
    }
    state.writer.U8(static_cast<std::uint8_t>(id));
    state.writer.U32(static_cast<std::uint32_t>(data.size()));
    state.writer.Bytes(data);
    // An ID only the 1.13 block set knows (C64 data, emulation info, snapshot)
    // means nothing from 1.20 on, so kept bytes under it need a newer file.
    bool knownOnlyToOldSet = TzxIdKnown(static_cast<std::uint8_t>(id), false) &&
                             !TzxIdKnown(static_cast<std::uint8_t>(id), true);
    // The raised version follows the ID, not the bytes, just as for the blocks written from
    // values.
    if (id == tzxCswRecording || id == tzxGeneralizedData || id == tzxSignalLevel ||
        knownOnlyToOldSet)
        state.Need(tvn120);
    if (id == tzxKansasCity) state.Need(tvn121);
    return TTzxResult::Ok;
}

TTzxResult WriteMetaBlock(const TSpectrumFile& file, int index, TTzxWriteState& state) {
    TSpectrumFile content;
    // The nesting depth is passed to the loader along with the content.
    if (!LoadMetaBlockContent(file, index, state.metaDepth, content))
        return TTzxResult::InvalidMetaBlock;
    // The depth is raised only around the nested write and lowered whatever code it returns. The
    // nested items report no progress of their own.
    ++state.metaDepth;
    TTzxResult code = WriteTZXItems(content, state, nullptr);
    --state.metaDepth;
    return code;
}

TTzxResult WriteJump(const TSpectrumFile& file, int index, const TBlockValues& v,
                     TTzxWriteState& state) {
    auto target = ParseDecimal(ValueText(v, 1));
    if (!target) return TTzxResult::InternalError;
    // The jump is stored relative to the block's own number. Example: a target of 10 from block 7
    // gives 3, and a target of 5 gives -3, written as 0xFFFD by the 16-bit cast.
    std::int64_t offset = *target - file.GetBlockNumber(index);
    if (!InRange(offset, -32768, 32767)) return TTzxResult::InternalError;
    state.writer.U8(tzxJump);
    state.writer.U16(static_cast<std::uint16_t>(offset));
    return TTzxResult::Ok;
}

} // namespace

std::string ValueText(const TBlockValues& values, int n) {
    // Values are numbered from 1; 0, a negative number or one past the end gives an empty text.
    if (n < 1 || n > static_cast<int>(values.size())) return {};
    return values[static_cast<std::size_t>(n - 1)];
}

std::int64_t ValueOr(const TBlockValues& values, int n, std::int64_t fallback) {
    // A missing value and a non-numeric one both give the fallback.
    auto number = ParseDecimal(ValueText(values, n));
    return number ? *number : fallback;
}

void PatchLength(TByteBuffer& out, std::size_t at, std::uint64_t value, int bytes) {
    // Little-endian: value 0x1234 in 4 bytes is written as 34 12 00 00. The bytes must already
    // exist in out.
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (8 * i));
}

TTzxResult WriteTZXString(TByteWriter& writer, std::string_view text) {
    // One length byte, then the text, so 255 characters is the limit; an empty text writes the
    // single byte 0.
    if (text.size() > 255) return TTzxResult::StringTooLong;
    writer.U8(static_cast<std::uint8_t>(text.size()));
    writer.Text(text);
    return TTzxResult::Ok;
}

TTzxResult WriteTzxBlock(const TSpectrumFile& file, int index, TTzxWriteState& state) {
    TBlockTypeId type = file.GetBlockType(index);
    switch (type) {
    case btFileType:
    case btFileInfo:
    case btVersionInfo:
        // These describe the file itself and write nothing.
        return TTzxResult::Ok;
    case btSkip:
        // The glue of joined files is kept: dropping it would shift the
        // distances that jumps, calls and selections count in blocks.
        state.writer.U8(tzxGlue);
        // The glue body repeats the header after the signature's first character and always names
        // minor 1.20. It does not raise the version the file needs.
        state.writer.Text(kTzxSignature.substr(1));
        state.writer.U8(kTzxSignatureEnd);
        state.writer.U8(kTzxMajorVersion);
        state.writer.U8(kTzxMinor120);
        return TTzxResult::Ok;
    case btMetaBlock:
        return WriteMetaBlock(file, index, state);
    default:
        break;
    }
    // Every tape block is written as standard data with its own pause, or the standard pause when
    // it has none.
    if (TapeBlockTypes().Contains(type)) {
        TRecordSource source;
        if (TTzxResult code = RecordOfBlock(file, index, source); code != TTzxResult::Ok)
            return code;
        return WriteStandard(source, PauseOr(file, index, kStdPause), state);
    }
    TBlockValuesResult values = file.GetBlockValues(index);
    if (!values.ok) {
        // A type without a TZX form is left out whatever its values say.
        bool known = (type >= btTapePause && type <= btScreenWithBorder && type != btSkip) ||
                     (type >= btCswRecording && type <= btLevelPause) ||
                     (type >= btMsxHeader && type <= btExceptionRuleBlock);
        if (!known) {
            state.unconverted = true;
            return TTzxResult::Ok;
        }
        return TTzxResult::InternalError;
    }
    const TBlockValues& v = values.values;
    TByteWriter& w = state.writer;
    switch (type) {
    case btTapePause: {
        std::int64_t ms;
        // The length in milliseconds is required and must fit a word.
        if (!FieldValue(v, 1, -1, 65535, ms)) return TTzxResult::InternalError;
        w.U8(tzxPause);
        w.U16(static_cast<std::uint16_t>(ms));
        return TTzxResult::Ok;
    }
    case btStopTape:
        w.U8(tzxPause);
        // A stop is written as a pause of 0.
        w.U16(0);
        return TTzxResult::Ok;
    case btLevelPause: {
        // TZX has no pause with a level of its own: the plain pause stays.
        std::int64_t ms;
        if (!FieldValue(v, 1, -1, 65535, ms)) return TTzxResult::InternalError;
        w.U8(tzxPause);
        w.U16(static_cast<std::uint16_t>(ms));
        // The plain pause loses the level; the flag tells the caller so.
        state.level = true;
        return TTzxResult::Ok;
    }
    case btPureTone: {
        std::int64_t length = ValueOr(v, 2, -1), count;
        // A missing or out-of-range pulse length gives PulseDuration, while a bad count gives
        // InternalError. The length is checked first.
        if (!InRange(length, 0, 65535)) return TTzxResult::PulseDuration;
        if (!FieldValue(v, 1, -1, 65535, count)) return TTzxResult::InternalError;
        w.U8(tzxPureTone);
        w.U16(static_cast<std::uint16_t>(length));
        w.U16(static_cast<std::uint16_t>(count));
        return TTzxResult::Ok;
    }
    case btPulseSequence:
        // A lone pulse sequence is a group of one, first and last both index. The same holds for
        // calls, selections, archive, hardware and emulation info, pokes and generalized data
        // below.
        return WritePulseItems(file, index, index, state);
    case btPulseTextSequence:
        return WritePulseListText(ValueText(v, 1), state);
    case btDirectRecording:
        return WriteDirectRecording(file, index, v, state);
    case btC64RomData:
        return WriteC64Rom(file, index, v, state);
    case btC64TurboData:
        return WriteC64Turbo(file, index, v, state);
    case btGroupStart:
        w.U8(tzxGroupStart);
        return WriteTZXString(w, ValueText(v, 1));
    case btGroupEnd:
        w.U8(tzxGroupEnd);
        return TTzxResult::Ok;
    case btJumpToBlock:
        return WriteJump(file, index, v, state);
    case btLoop: {
        std::int64_t count;
        if (!FieldValue(v, 1, -1, 65535, count)) return TTzxResult::InternalError;
        w.U8(tzxLoopStart);
        w.U16(static_cast<std::uint16_t>(count));
        return TTzxResult::Ok;
    }
    case btLoopEnd:
        w.U8(tzxLoopEnd);
        return TTzxResult::Ok;
    case btCallBlock:
        return WriteCalls(file, index, index, state);
    case btReturn:
        w.U8(tzxReturn);
        return TTzxResult::Ok;
    case btSelectBlock:
        return WriteSelects(file, index, index, state);
    case btStopTapeIn48k:
        w.U8(tzxStopIf48k);
        // The block body has a 32-bit length of 0.
        w.U32(0);
        return TTzxResult::Ok;
    case btText:
        w.U8(tzxText);
        return WriteTZXString(w, ValueText(v, 1));
    case btMessage: {
        std::int64_t time;
        // The display time defaults to 0 and must fit a byte.
        if (!FieldValue(v, 2, 0, 255, time)) return TTzxResult::InternalError;
        w.U8(tzxMessage);
        w.U8(static_cast<std::uint8_t>(time));
        return WriteTZXString(w, ValueText(v, 1));
    }
    case btArchiveInfo:
        return WriteArchiveInfo(file, index, index, state);
    case btHardwareInfo:
        return WriteHardwareInfo(file, index, index, state);
    case btEmulationInfo:
        return WriteEmulationInfo(file, index, index, state);
    case btCustomInfo:
    case btInstructions:
    case btOldQuillpadText:
    case btPictureData:
    case btScreenWithBorder:
        return WriteCustom(file, index, type, v, state);
    case btSnapshotData:
        return WriteSnapshot(file, index, v, state);
    case btPokeTrainerList:
        return WritePokes(file, index, index, state);
    case btCswRecording:
        return WriteCsw(file, index, v, state);
    case btSetSignalLevel: {
        std::string level = ValueText(v, 1);
        if (level != "low" && level != "high") return TTzxResult::InvalidSignalLevel;
        w.U8(tzxSignalLevel);
        // A body length of 1, then the level byte: 1 for "high" and 0 for "low". Any other text,
        // capitals included, is refused.
        w.U32(1);
        w.U8(level == "high" ? 1 : 0);
        state.Need(tvn120);
        return TTzxResult::Ok;
    }
    case btMsxHeader:
    case btMsxData:
    case btKcsCustom:
        return WriteKansasCity(file, index, type, v, state);
    case btExceptionRuleBlock:
        return WriteExtensionRule(file, index, v, state);
    case btGeneralizedPilotSync:
    case btGeneralizedData:
        return WriteGeneralized(file, index, index, state);
    default:
        state.unconverted = true;
        return TTzxResult::Ok;
    }
}

TTzxResult WriteTzxGroup(const TSpectrumFile& file, const TBlockGroup& group,
                         TTzxWriteState& state) {
    // An exploded data block: its sections joined again, with the timing of
    // an addition that follows them.
    TFragmentRun run = GetFragmentRun(file, group.first);
    // The run is joined only when it starts the group; a run inside a group falls through to the
    // checks below.
    if (run.isRun && run.first == group.first) {
        TByteBuffer joined;
        for (int i = run.first; i <= run.last; ++i) {
            std::span<const std::uint8_t> data = file.GetBlockData(i);
            joined.insert(joined.end(), data.begin(), data.end());
        }
        TRecordSource source;
        source.flag = 255;
        // Joined sections get flag 255 and checksum 255 XOR the XOR of all their bytes. Example:
        // bytes 01 02 give 255 ^ 3 = 0xFC.
        source.checksum = static_cast<std::uint8_t>(255 ^ XorOf(joined));
        source.data = joined;
        // A run that fills the group is written with the pause of its last section.
        if (run.last == group.last) return WriteStandard(source, PauseOr(file, run.last, kStdPause), state);
        // Exactly one block may follow the run, and it must be an addition; its timing then
        // replaces the standard one.
        if (run.last + 1 == group.last && AdditionTypes().Contains(file.GetBlockType(group.last)))
            return WriteWithAddition(source, file, group.last, state);
        // Anything else after the run is dropped from the output, though the joined data is still
        // written as standard data.
        state.unconverted = true;
        return WriteStandard(source, PauseOr(file, run.last, kStdPause), state);
    }
    TBlockTypeId firstType = file.GetBlockType(group.first);
    // A two-block group of a tape block and its addition is written as one block. A non-tape first
    // block leaves the whole pair out.
    if (group.last == group.first + 1 && AdditionTypes().Contains(file.GetBlockType(group.last))) {
        if (!TapeBlockTypes().Contains(firstType)) {
            state.unconverted = true;
            return TTzxResult::Ok;
        }
        TRecordSource source;
        if (TTzxResult code = RecordOfBlock(file, group.first, source); code != TTzxResult::Ok)
            return code;
        return WriteWithAddition(source, file, group.last, state);
    }
    // Other groups are dispatched by their first block's type, each writer taking the whole range.
    switch (firstType) {
    case btPulseSequence: return WritePulseItems(file, group.first, group.last, state);
    case btCallBlock: return WriteCalls(file, group.first, group.last, state);
    case btSelectBlock: return WriteSelects(file, group.first, group.last, state);
    case btArchiveInfo: return WriteArchiveInfo(file, group.first, group.last, state);
    case btHardwareInfo: return WriteHardwareInfo(file, group.first, group.last, state);
    case btEmulationInfo: return WriteEmulationInfo(file, group.first, group.last, state);
    case btPokeTrainerList: return WritePokes(file, group.first, group.last, state);
    case btGeneralizedPilotSync:
    case btGeneralizedData: return WriteGeneralized(file, group.first, group.last, state);
    default:
        state.unconverted = true;
        return TTzxResult::Ok;
    }
}
