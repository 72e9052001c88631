// SPDX-License-Identifier: GPL-3.0-or-later
// TZX block bodies: one reader per block ID. Every size taken from the file is
// checked against the bytes that remain before anything is read, and a block
// that states its own length is taken whole first, so that an odd field inside
// it cannot carry the reader past its end.

#include "model/spectrummemory.h"
#include "tzxreaderblocks.h"

#include "cswpulses.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "taperecord.h"
#include "tzxblocks.h"
#include "tzxtables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A fixed-size part of a body, taken whole; reads from it cannot fail.
class TFixed {
public:
    // Wraps a span already taken whole by TakeFixed, so each getter dereferences the reader's
    // result unchecked; reading past the taken size is not guarded, so field reads must add up to
    // no more than the count passed to TakeFixed.
    explicit TFixed(std::span<const std::uint8_t> bytes) : reader_(bytes) {}
    int U8() { return *reader_.U8(); }
    int U16() { return *reader_.U16(); }
    // Reinterprets the unsigned word as two's complement, so 0xFFFE gives -2; used for relative
    // block offsets.
    int S16() { return static_cast<std::int16_t>(*reader_.U16()); }
    std::uint32_t U24() { return *reader_.U24(); }
    std::uint32_t U32() { return *reader_.U32(); }
    std::string Text(std::size_t count) { return *reader_.Text(count); }

private:
    TByteReader reader_;
};

// Takes count bytes as a fixed part; fails with code 2 when they are not all there.
TTzxResult TakeFixed(TByteReader& reader, std::size_t count, std::span<const std::uint8_t>& bytes) {
    auto taken = reader.Bytes(count);
    if (!taken) return TTzxResult::UnexpectedEnd;
    bytes = *taken;
    return TTzxResult::Ok;
}

// A body whose length the block states: taken whole, or shortCode when the
// file ends first.
TTzxResult TakeBody(TByteReader& reader, std::uint64_t length, TTzxResult shortCode,
                    TByteReader& body) {
    // Length is compared with what remains before taking, so the dereference below cannot fail; a
    // 32-bit length fits the 64-bit parameter, and the size_t cast is reached only for lengths
    // within Remaining().
    if (length > reader.Remaining()) return shortCode;
    // The body reader starts at position 0 of the block body, so later Position() checks count
    // from the body's start, not the file's.
    body = TByteReader(*reader.Bytes(static_cast<std::size_t>(length)));
    return TTzxResult::Ok;
}

// A length byte and that many characters.
TTzxResult ReadTZXString(TByteReader& reader, std::string& text) {
    // A length byte of 0 yields an empty string, which callers such as the screen and picture
    // readers replace with a default description.
    auto length = reader.U8();
    if (!length) return TTzxResult::UnexpectedEnd;
    auto characters = reader.Text(*length);
    if (!characters) return TTzxResult::UnexpectedEnd;
    text = std::move(*characters);
    return TTzxResult::Ok;
}

// Strips spaces and NUL bytes from both ends, so a padded 16-byte identification such as "POKEs"
// followed by spaces compares equal to the bare name.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return std::string(text);
}

// ASCII-only upper-casing; bytes outside 'a'..'z' are left as they are, which makes the custom
// info names match regardless of letter case.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}


const char* BitOrderText(int generalPurpose) {
    // Only bit 0 of the byte is tested; other bits do not affect the text.
    return (generalPurpose & 1) ? "MS bit first" : "LS bit first";
}

// --- standard-encoded data ---------------------------------------------------

TTzxResult ReadStandardData(TTzxReadContext& context, TByteReader& reader) {
    // Two fixed bytes hold the pause; the record follows with a 2-byte length prefix, the same
    // layout a TAP file uses.
    std::span<const std::uint8_t> fixed;
    if (TTzxResult code = TakeFixed(reader, 2, fixed); code != TTzxResult::Ok) return code;
    int pause = TFixed(fixed).U16();
    TTapeRecord record = ReadTapeRecord(reader, trwWord);
    // Any record failure, including a length running past the file, is reported as NoData rather
    // than UnexpectedEnd.
    if (!record.ok) return TTzxResult::NoData;
    AddStandardTapeBlock(context.file, record.bytes, pause);
    return TTzxResult::Ok;
}

TTzxResult ReadTurboData(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Fifteen fixed bytes: five pulse lengths (10), pilot count (12), used bits (13), pause (15);
    // the record then has a 3-byte length prefix.
    if (TTzxResult code = TakeFixed(reader, 15, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int pilot = f.U16(), sync1 = f.U16(), sync2 = f.U16(), zero = f.U16(), one = f.U16();
    int pilotCount = f.U16(), usedBits = f.U8(), pause = f.U16();
    TTapeRecord record = ReadTapeRecord(reader, trwTriple);
    if (!record.ok) return TTzxResult::NoData;
    AddStandardTapeBlock(context.file, record.bytes, pause);
    // The timing addition goes in right after the standard block, with the joined flag set, so the
    // block keeps its TAP look and its timing sits beside it.
    context.file.AddItem(btTurboDataAddition, true,
                         {pilot, sync1, sync2, zero, one, pilotCount, usedBits}, pause);
    return TTzxResult::Ok;
}

TTzxResult ReadPureData(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Seven fixed bytes: zero and one pulse lengths (4), used bits (5), pause (7); there is no
    // pilot or sync, and the record prefix is 3 bytes.
    if (TTzxResult code = TakeFixed(reader, 7, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int zero = f.U16(), one = f.U16(), usedBits = f.U8(), pause = f.U16();
    TTapeRecord record = ReadTapeRecord(reader, trwTriple);
    if (!record.ok) return TTzxResult::NoData;
    AddStandardTapeBlock(context.file, record.bytes, pause);
    context.file.AddItem(btPureDataAddition, true, {zero, one, usedBits}, pause);
    return TTzxResult::Ok;
}

// --- pulse-level blocks -------------------------------------------------------

TTzxResult ReadPureTone(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    if (TTzxResult code = TakeFixed(reader, 4, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int length = f.U16(), count = f.U16();
    // The file stores pulse length before count, but the item's values are ordered count first,
    // then length.
    context.file.AddItem(btPureTone, false, {count, length});
    return TTzxResult::Ok;
}

TTzxResult ReadPulseSequence(TTzxReadContext& context, TByteReader& reader) {
    // A count of 0 is valid and gives an empty pulse list; each pulse takes 2 bytes, so at most
    // 510 bytes follow.
    auto count = reader.U8();
    if (!count) return TTzxResult::UnexpectedEnd;
    std::span<const std::uint8_t> fixed;
    if (TTzxResult code = TakeFixed(reader, std::size_t{*count} * 2, fixed); code != TTzxResult::Ok)
        return code;
    TFixed f(fixed);
    std::vector<std::uint16_t> pulses(*count);
    for (auto& pulse : pulses) pulse = static_cast<std::uint16_t>(f.U16());
    context.file.AddItem(btPulseTextSequence, false, {PulseListText(pulses)});
    return TTzxResult::Ok;
}

TTzxResult ReadDirectRecording(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Eight fixed bytes: T-states per sample (2), pause (4), used bits of the last byte (5), then
    // a 24-bit data length (8).
    if (TTzxResult code = TakeFixed(reader, 8, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int tstates = f.U16(), pause = f.U16(), usedBits = f.U8();
    std::uint32_t length = f.U24();
    // The sample data is taken by view from the reader; a length beyond the file is a ReadError,
    // not UnexpectedEnd.
    auto data = reader.Bytes(length);
    if (!data) return TTzxResult::ReadError;
    context.file.AddDataBlockFrom(btDirectRecording, false, *data, pause, {tstates, usedBits});
    return TTzxResult::Ok;
}

TTzxResult ReadC64Rom(TTzxReadContext& context, TByteReader& reader) {
    // The 32-bit block length bounds everything after it; fields inside are read from body, so a
    // bad inner length cannot run into the next block.
    auto blockLength = reader.U32();
    if (!blockLength) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *blockLength, TTzxResult::ReadError, body);
        code != TTzxResult::Ok)
        return code;
    std::span<const std::uint8_t> fixed;
    // A body shorter than its 36 fixed bytes is an InvalidBlockLength, unlike a file that ends
    // early, which TakeBody reported as ReadError.
    if (TakeFixed(body, 36, fixed) != TTzxResult::Ok) return TTzxResult::InvalidBlockLength;
    TFixed f(fixed);
    TBlockArgs args;
    // Eight 16-bit timing values occupy bytes 0-15; byte 16 is the XOR bit, shown as its number
    // only when 0 or 1, otherwise "none".
    for (int i = 0; i < 8; ++i) args.emplace_back(f.U16());
    int xorBit = f.U8();
    args.emplace_back(xorBit <= 1 ? DecimalText(xorBit) : std::string("none"));
    for (int i = 0; i < 6; ++i) args.emplace_back(f.U16());
    args.emplace_back(f.U8()); // used bits
    int generalPurpose = f.U8();
    args.emplace_back(BitOrderText(generalPurpose));
    int pause = f.U16();
    // The data length comes from the last three fixed bytes (33-35) and must fit what remains of
    // the body.
    auto data = body.Bytes(f.U24());
    if (!data) return TTzxResult::ReadError;
    context.file.AddDataBlockFrom(btC64RomData, false, *data, pause, args);
    return TTzxResult::Ok;
}

TTzxResult ReadC64Turbo(TTzxReadContext& context, TByteReader& reader) {
    auto blockLength = reader.U32();
    if (!blockLength) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *blockLength, TTzxResult::ReadError, body);
        code != TTzxResult::Ok)
        return code;
    std::span<const std::uint8_t> fixed;
    // Eighteen fixed bytes: zero, one (4), an additional-bits byte (5), lead-in count and byte
    // (8), used bits (9), general purpose (10), trailing count and byte (13), pause (15), data
    // length (18).
    if (TakeFixed(body, 18, fixed) != TTzxResult::Ok) return TTzxResult::InvalidBlockLength;
    TFixed f(fixed);
    int zero = f.U16(), one = f.U16(), additional = f.U8(), leadInCount = f.U16();
    int leadInByte = f.U8(), usedBits = f.U8(), generalPurpose = f.U8();
    int trailingCount = f.U16(), trailingByte = f.U8(), pause = f.U16();
    auto data = body.Bytes(f.U24());
    if (!data) return TTzxResult::ReadError;
    // The additional-bits byte is split: bits 0-1 give a count, bit 2 chooses the position text,
    // bit 3 is shown as 0 or 1.
    context.file.AddDataBlockFrom(btC64TurboData, false, *data, pause,
                              {zero, one, additional & 3,
                               (additional & 4) ? "after the byte" : "before the byte",
                               (additional >> 3) & 1, leadInCount, leadInByte, usedBits,
                               BitOrderText(generalPurpose), trailingCount, trailingByte});
    return TTzxResult::Ok;
}

TTzxResult ReadCswRecording(TTzxReadContext& context, TByteReader& reader) {
    auto blockLength = reader.U32();
    if (!blockLength) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *blockLength, TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    std::span<const std::uint8_t> fixed;
    // Ten fixed bytes: pause (2), 24-bit sample rate (5), compression (6), declared pulse count
    // (10); everything after them in the body is the compressed stream.
    if (TakeFixed(body, 10, fixed) != TTzxResult::Ok) return TTzxResult::InvalidBlockLength;
    TFixed f(fixed);
    int pause = f.U16();
    std::uint32_t rate = f.U24();
    int compression = f.U8();
    std::uint32_t declared = f.U32();
    // Only the two compression codes UnpackCSW handles are let through; any other byte stops the
    // load with its own result code.
    if (compression != cswRle && compression != cswZRle) return TTzxResult::UnknownCswCompression;
    TCswUnpacked unpacked =
        UnpackCSW(body, static_cast<std::int64_t>(body.Remaining()), compression, declared,
                  context.file.Source());
    // Besides a decoding failure, a stream whose unpacked pulse count disagrees with the declared
    // count is rejected.
    if (unpacked.code != TCswResult::Ok || !CswPulseCountMatches(unpacked, declared))
        return TTzxResult::CswReadError;
    // The item's length is the size of the unpacked run-length data, which the shared block takes
    // over by move; the file's source is passed to UnpackCSW.
    int length = static_cast<int>(unpacked.rle.Size());
    context.file.AddSharedBlock(-1, btCswRecording, false, length, std::move(unpacked.rle), pause,
                                {rate, unpacked.pulses});
    return TTzxResult::Ok;
}

// Symbol definitions of a generalized data block: flags and maxPulses lengths each.
TTzxResult ReadSymbols(TTzxReadContext& context, TByteReader& body, TBlockTypeId type, int count,
                       int maxPulses) {
    std::span<const std::uint8_t> fixed;
    // Each symbol takes one flag byte and maxPulses 16-bit lengths; for example 2 symbols with 3
    // pulses take 2 * (1 + 6) = 14 bytes.
    if (TakeFixed(body, static_cast<std::size_t>(count) * (1 + 2 * std::size_t(maxPulses)),
                  fixed) != TTzxResult::Ok)
        return TTzxResult::UnexpectedEnd;
    TFixed f(fixed);
    for (int i = 0; i < count; ++i) {
        int flags = f.U8();
        std::vector<int> lengths(static_cast<std::size_t>(maxPulses));
        for (int& length : lengths) length = f.U16();
        while (!lengths.empty() && lengths.back() == 0) lengths.pop_back();
        std::string text;
        for (int length : lengths) {
            if (!text.empty()) text += ", ";
            text += DecimalText(length);
        }
        // Each symbol becomes one item joined to the one before, numbered from 0, with its
        // polarity text from the flag byte.
        context.file.AddItem(type, true, {i, TzxPolarityText(flags), text});
    }
    return TTzxResult::Ok;
}

TTzxResult ReadGeneralizedData(TTzxReadContext& context, TByteReader& reader) {
    auto blockLength = reader.U32();
    if (!blockLength) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *blockLength, TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    std::span<const std::uint8_t> fixed;
    // Fourteen fixed bytes: pause (2), pilot symbol count (6), pulses per pilot symbol and pilot
    // alphabet size (8), data symbol count (12), pulses per data symbol and data alphabet size
    // (14).
    if (TakeFixed(body, 14, fixed) != TTzxResult::Ok) return TTzxResult::InvalidBlockLength;
    TFixed f(fixed);
    int pause = f.U16();
    std::uint32_t totp = f.U32();
    int npp = f.U8(), asp = f.U8();
    std::uint32_t totd = f.U32();
    int npd = f.U8(), asd = f.U8();
    // An alphabet size byte of 0 stands for 256 symbols, so both loops below read 256 definitions
    // in that case.
    if (asp == 0) asp = 256;
    if (asd == 0) asd = 256;
    if (totp > 0) {
        // The pilot/sync part is emitted only when it has symbols; its item, symbol definitions
        // and stream text follow in that order.
        context.file.AddItem(btGeneralizedPilotSync, false, {totp, npp}, pause);
        if (TTzxResult code = ReadSymbols(context, body, btPilotSyncSymbol, asp, npp);
            code != TTzxResult::Ok)
            return code;
        std::span<const std::uint8_t> stream;
        // Each pilot stream entry is a symbol byte and a 16-bit repeat count, 3 bytes in all.
        if (TakeFixed(body, std::size_t{totp} * 3, stream) != TTzxResult::Ok)
            return TTzxResult::UnexpectedEnd;
        TFixed s(stream);
        std::string text;
        text.reserve(std::size_t{totp} * 4);
        for (std::uint32_t i = 0; i < totp; ++i) {
            int symbol = s.U8(), repeats = s.U16();
            if (i > 0) text += ", ";
            text += "#" + DecimalText(symbol);
            // A repeat of 1 is left implicit, so entries read "#0 *3223, #1".
            if (repeats != 1) text += " *" + DecimalText(repeats);
        }
        context.file.AddItem(btPilotSyncDataStream, true, {text});
    }
    if (totd > 0) {
        int nb = 0;
        while ((1 << nb) < asd) ++nb;
        std::uint64_t bits = std::uint64_t{totd} * static_cast<std::uint64_t>(nb);
        // Bits are rounded up to whole bytes; 100 symbols of 1 bit give 100 bits and (100 + 7) / 8
        // = 13 bytes.
        std::uint64_t dataSize = (bits + 7) / 8;
        // The values are ordered total symbols, pulses per symbol, total bits, bits per symbol;
        // the TAP writer reads positions 2 and 3 of this list to spot a plain-bit stream, so the
        // order must not change.
        context.file.AddItem(btGeneralizedData, totp > 0,
                             {totd, npd, static_cast<std::int64_t>(bits), nb}, pause);
        if (TTzxResult code = ReadSymbols(context, body, btDataSymbol, asd, npd);
            code != TTzxResult::Ok)
            return code;
        // The symbols read so far and the data must fill the block exactly.
        if (body.Position() + dataSize != *blockLength) return TTzxResult::UnexpectedEnd;
        auto data = body.Bytes(static_cast<std::size_t>(dataSize));
        if (!data) return TTzxResult::UnexpectedEnd;
        // The stream is added joined to the data item, with no pause of its own, since the pause
        // went on the generalized data item.
        context.file.AddDataBlockFrom(btGeneralizedDataStream, true, *data, -1);
    }
    return TTzxResult::Ok;
}

// --- control and information blocks -------------------------------------------

TTzxResult ReadPause(TTzxReadContext& context, TByteReader& reader) {
    auto pause = reader.U16();
    // A pause of 0 is turned into a stop-tape item rather than a zero-length pause.
    if (!pause) return TTzxResult::UnexpectedEnd;
    if (*pause == 0)
        context.file.AddItem(btStopTape, false, {});
    else
        context.file.AddItem(btTapePause, false, {*pause});
    return TTzxResult::Ok;
}

// Shared by Group Start and Text blocks, which both hold only one length-prefixed string.
TTzxResult ReadStringItem(TTzxReadContext& context, TByteReader& reader, TBlockTypeId type) {
    std::string text;
    if (TTzxResult code = ReadTZXString(reader, text); code != TTzxResult::Ok) return code;
    context.file.AddItem(type, false, {text});
    return TTzxResult::Ok;
}

TTzxResult ReadJump(TTzxReadContext& context, TByteReader& reader) {
    auto offset = reader.U16();
    if (!offset) return TTzxResult::UnexpectedEnd;
    // The 16-bit offset is signed and relative to NextBlockNumber(), so 0xFFFF becomes that number
    // minus 1.
    context.file.AddItem(btJumpToBlock, false,
                         {context.file.NextBlockNumber() + static_cast<std::int16_t>(*offset)});
    return TTzxResult::Ok;
}

TTzxResult ReadLoopStart(TTzxReadContext& context, TByteReader& reader) {
    auto count = reader.U16();
    if (!count) return TTzxResult::UnexpectedEnd;
    context.file.AddItem(btLoop, false, {*count});
    return TTzxResult::Ok;
}

TTzxResult ReadCallSequence(TTzxReadContext& context, TByteReader& reader) {
    auto count = reader.U16();
    if (!count) return TTzxResult::UnexpectedEnd;
    std::span<const std::uint8_t> fixed;
    // Each call entry is a signed 16-bit offset, so count entries take count * 2 bytes, checked
    // before any is read.
    if (TakeFixed(reader, std::size_t{*count} * 2, fixed) != TTzxResult::Ok)
        return TTzxResult::UnexpectedEnd;
    TFixed f(fixed);
    // base is read once before the loop, so every entry is offset from the same number even as
    // items are added.
    int base = context.file.NextBlockNumber();
    for (int i = 0; i < *count; ++i) context.file.AddItem(btCallBlock, i > 0, {base + f.S16()});
    return TTzxResult::Ok;
}

TTzxResult ReadSelect(TTzxReadContext& context, TByteReader& reader) {
    // The length field is not trusted: writers in the wild get it wrong, and
    // the entries end themselves.
    if (!reader.Skip(2)) return TTzxResult::UnexpectedEnd;
    // The entries are read straight from the file reader, so the bytes consumed are decided by the
    // entries alone, not by the skipped length.
    TByteReader& body = reader;
    auto count = body.U8();
    if (!count) return TTzxResult::UnexpectedEnd;
    int base = context.file.NextBlockNumber();
    for (int i = 0; i < *count; ++i) {
        auto offset = body.U16();
        std::string title;
        if (!offset || ReadTZXString(body, title) != TTzxResult::Ok)
            return TTzxResult::UnexpectedEnd;
        // Each entry's offset is signed and relative to the block number taken before the loop,
        // like Call Sequence entries.
        context.file.AddItem(btSelectBlock, i > 0, {base + static_cast<std::int16_t>(*offset), title});
    }
    return TTzxResult::Ok;
}

TTzxResult ReadStopIf48k(TTzxReadContext& context, TByteReader& reader) {
    auto length = reader.U32();
    if (!length) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    // The body is taken whole and skipped; only its presence matters, not its contents.
    if (TTzxResult code = TakeBody(reader, *length, TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    context.file.AddItem(btStopTapeIn48k, false, {});
    return TTzxResult::Ok;
}

TTzxResult ReadSignalLevel(TTzxReadContext& context, TByteReader& reader) {
    auto length = reader.U32();
    if (!length) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *length, TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    // The level byte is read from the body, so a stated length of 0 fails here as UnexpectedEnd.
    auto level = body.U8();
    if (!level) return TTzxResult::UnexpectedEnd;
    // Only 0 (low) and 1 (high) are accepted; any other byte stops the load with
    // InvalidSignalLevel.
    if (*level > 1) return TTzxResult::InvalidSignalLevel;
    context.file.AddItem(btSetSignalLevel, false, {*level ? "high" : "low"});
    return TTzxResult::Ok;
}

TTzxResult ReadMessage(TTzxReadContext& context, TByteReader& reader) {
    auto time = reader.U8();
    if (!time) return TTzxResult::UnexpectedEnd;
    std::string text;
    if (TTzxResult code = ReadTZXString(reader, text); code != TTzxResult::Ok) return code;
    // The display time byte comes before the text in the file but is stored after it.
    context.file.AddItem(btMessage, false, {text, *time});
    return TTzxResult::Ok;
}

TTzxResult ReadArchiveInfo(TTzxReadContext& context, TByteReader& reader) {
    // The length field is not trusted: writers in the wild get it wrong, and
    // the entries end themselves.
    if (!reader.Skip(2)) return TTzxResult::UnexpectedEnd;
    // As with Select, the entries are read from the file reader directly, each an ID byte and a
    // length-prefixed string.
    TByteReader& body = reader;
    auto count = body.U8();
    if (!count) return TTzxResult::UnexpectedEnd;
    for (int i = 0; i < *count; ++i) {
        auto id = body.U8();
        std::string text;
        if (!id || ReadTZXString(body, text) != TTzxResult::Ok) return TTzxResult::UnexpectedEnd;
        // The ID byte is turned into a name by TzxArchiveName; the first entry starts the item and
        // later ones join it.
        context.file.AddItem(btArchiveInfo, i > 0, {TzxArchiveName(*id), text});
    }
    return TTzxResult::Ok;
}

TTzxResult ReadHardwareType(TTzxReadContext& context, TByteReader& reader) {
    auto count = reader.U8();
    if (!count) return TTzxResult::UnexpectedEnd;
    std::span<const std::uint8_t> fixed;
    // Each hardware entry is three bytes: type, ID and relation.
    if (TakeFixed(reader, std::size_t{*count} * 3, fixed) != TTzxResult::Ok)
        return TTzxResult::UnexpectedEnd;
    TFixed f(fixed);
    for (int i = 0; i < *count; ++i) {
        int type = f.U8(), id = f.U8(), relation = f.U8();
        // Names depend on the file's generation, since the two block sets name hardware
        // differently.
        TTzxHardwareNames names = TzxHardwareNames(type, id, context.newGeneration);
        context.file.AddItem(btHardwareInfo, i > 0, {names.type, names.id, TzxRelationText(relation)});
    }
    return TTzxResult::Ok;
}

TTzxResult ReadEmulationInfo(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Eight fixed bytes are taken so the reader ends past the block, though only the first five
    // (flags, refresh, frequency) are read.
    if (TTzxResult code = TakeFixed(reader, 8, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int flags = f.U16(), refresh = f.U8(), frequency = f.U16();
    auto yesNo = [flags](int bit) { return (flags >> bit) & 1 ? "Yes" : "No"; };
    context.file.AddItem(btRRegisterEmulation, false, {yesNo(0)});
    context.file.AddItem(btLdirEmulation, false, {yesNo(1)});
    // Bits 3 and up of the flags are passed to the video sync text; the yes/no items use bits 0
    // and 1.
    context.file.AddItem(btVideoSynchronisation, false, {TzxVideoSyncText(flags >> 3)});
    bool first = true;
    for (const TTzxEmulationFlag& flag : TzxEmulationFlags()) {
        // Flags of width 2 are shown as a video sync text from their bit onward; the others as
        // yes/no of one bit.
        std::string text = flag.width == 2 ? TzxVideoSyncText(flags >> flag.bit) : yesNo(flag.bit);
        context.file.AddItem(btEmulationInfo, !first, {flag.name, text});
        first = false;
    }
    context.file.AddItem(btEmulationInfo, true, {kTzxRefreshDelayName, DecimalText(refresh)});
    context.file.AddItem(btEmulationInfo, true, {kTzxInterruptFrequencyName, DecimalText(frequency)});
    return TTzxResult::Ok;
}

// The POKE trainer list of the older block set.
TTzxResult ReadPokes(TTzxReadContext& context, TByteReader& body) {
    std::string title;
    // Every failure inside the trainer list is a ReadError, because the list lives in a custom
    // info body whose length was already checked.
    if (ReadTZXString(body, title) != TTzxResult::Ok) return TTzxResult::ReadError;
    context.file.AddItem(btPokeTrainerList, false, {title});
    auto trainers = body.U8();
    if (!trainers) return TTzxResult::ReadError;
    for (int t = 1; t <= *trainers; ++t) {
        std::string name;
        if (ReadTZXString(body, name) != TTzxResult::Ok) return TTzxResult::ReadError;
        context.file.AddItem(btTrainer, true, {t, name});
        auto pokes = body.U8();
        if (!pokes) return TTzxResult::ReadError;
        std::span<const std::uint8_t> fixed;
        // Each poke takes five bytes: flags, 16-bit address, value, and the original value.
        if (TakeFixed(body, std::size_t{*pokes} * 5, fixed) != TTzxResult::Ok)
            return TTzxResult::ReadError;
        TFixed f(fixed);
        for (int p = 0; p < *pokes; ++p) {
            int flags = f.U8(), address = f.U16(), value = f.U8(), old = f.U8();
            // Flag bit 3 marks the page unknown, else bits 0-2 give it; bit 4 hides the value and
            // bit 5 the original, each shown as "?".
            std::string page = (flags & 8) ? "?" : DecimalText(flags & 7);
            std::string valueText = (flags & 16) ? "?" : DecimalText(value);
            std::string oldText = (flags & 32) ? "?" : DecimalText(old);
            context.file.AddItem(btTrainerPoke, true, {address, valueText, page, oldText});
        }
    }
    // The trainers must use the body exactly; leftover bytes make the whole block a ReadError.
    return body.AtEnd() ? TTzxResult::Ok : TTzxResult::ReadError;
}

TTzxResult ReadCustomInfo(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Twenty fixed bytes: a 16-byte identification and a 32-bit body length.
    if (TTzxResult code = TakeFixed(reader, kCustomIdSize + 4, fixed); code != TTzxResult::Ok)
        return code;
    TFixed f(fixed);
    std::string identification = Trimmed(f.Text(kCustomIdSize));
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, f.U32(), TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    std::string upper = UpperCase(identification);
    // Only files below version 1.20 give meaning to these identifications; newer files keep every
    // custom info as a plain custom info block.
    if (!context.newGeneration) {
        if (upper == "POKES") return ReadPokes(context, body);
        if (upper == "INSTRUCTIONS") {
            context.file.AddDataBlockFrom(btInstructions, false, body.Rest(), -1);
            return TTzxResult::Ok;
        }
        if (upper == "SPECTRUM SCREEN") {
            std::string description;
            if (ReadTZXString(body, description) != TTzxResult::Ok) return TTzxResult::ReadError;
            auto border = body.U8();
            auto screen = body.Bytes(kScreenSize);
            // The screen body must be a string, one border byte and exactly kScreenSize bytes,
            // with nothing after.
            if (!border || !screen || !body.AtEnd()) return TTzxResult::ReadError;
            if (description.empty()) description = "Loading Screen";
            context.file.AddDataBlockFrom(btScreenWithBorder, false, *screen, -1, {description, *border});
            return TTzxResult::Ok;
        }
        if (upper == "QUILPAD DOCUMENT") {
            std::string title;
            if (ReadTZXString(body, title) != TTzxResult::Ok) return TTzxResult::ReadError;
            if (title.empty()) title = "Instructions";
            context.file.AddDataBlockFrom(btOldQuillpadText, false, body.Rest(), -1, {title});
            return TTzxResult::Ok;
        }
        if (upper == "PICTURE") {
            auto pictureType = body.U8();
            if (!pictureType) return TTzxResult::ReadError;
            // Picture types 0 to 2 index kTypes; anything higher is rejected before the lookup.
            if (*pictureType > 2) return TTzxResult::InvalidPictureType;
            std::string description;
            if (ReadTZXString(body, description) != TTzxResult::Ok) return TTzxResult::ReadError;
            if (description.empty()) description = "Inlay Card";
            static constexpr const char* kTypes[] = {"GIF", "JPG", "BMP"};
            context.file.AddDataBlockFrom(btPictureData, false, body.Rest(), -1,
                                      {description, kTypes[*pictureType]});
            return TTzxResult::Ok;
        }
    }
    // The stored identification is the trimmed original, not the upper-cased copy used for
    // matching.
    context.file.AddDataBlockFrom(btCustomInfo, false, body.Rest(), -1, {identification});
    return TTzxResult::Ok;
}

TTzxResult ReadSnapshot(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    // Four fixed bytes: a type byte and a 24-bit data length; type 0 is shown as Z80, 1 as SNA,
    // any other as unknown.
    if (TTzxResult code = TakeFixed(reader, 4, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    int type = f.U8();
    auto data = reader.Bytes(f.U24());
    if (!data) return TTzxResult::ReadError;
    const char* text = type == 0 ? "Z80" : type == 1 ? "SNA" : "unknown";
    context.file.AddDataBlockFrom(btSnapshotData, false, *data, -1, {text});
    return TTzxResult::Ok;
}

std::string MsxName(std::span<const std::uint8_t> data) {
    // Only called for 16-byte typed headers, so bytes 10 to 15 always exist; trailing spaces are
    // dropped from the name.
    std::string name(data.begin() + 10, data.begin() + 16);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

TTzxResult ReadKansasCity(TTzxReadContext& context, TByteReader& reader) {
    auto blockLength = reader.U32();
    if (!blockLength) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *blockLength, TTzxResult::UnexpectedEnd, body);
        code != TTzxResult::Ok)
        return code;
    std::span<const std::uint8_t> fixed;
    // Twelve fixed bytes: pause, pilot, pilot count, zero and one lengths (10), then a bit-config
    // and a byte-config byte.
    if (TakeFixed(body, 12, fixed) != TTzxResult::Ok) return TTzxResult::InvalidBlockLength;
    TFixed f(fixed);
    int pause = f.U16(), pilot = f.U16(), pilotCount = f.U16(), zero = f.U16(), one = f.U16();
    int bitConfig = f.U8(), byteConfig = f.U8();
    std::span<const std::uint8_t> data = body.Rest();
    // Each nibble of bitConfig gives pulses per bit, with 0 meaning 16; 0x24 gives 2 for a zero
    // and 4 for a one.
    int zeroPulses = (bitConfig >> 4) ? (bitConfig >> 4) : 16;
    int onePulses = (bitConfig & 15) ? (bitConfig & 15) : 16;
    int leadingBits = (byteConfig >> 6) & 3, leadingValue = (byteConfig >> 5) & 1;
    int trailingBits = (byteConfig >> 3) & 3, trailingValue = (byteConfig >> 2) & 1;
    int msFirst = byteConfig & 1;
    // Only one exact configuration is treated as MSX: bitConfig 0x24 with byteConfig 0x54 (one
    // leading 0 bit, two trailing 1 bits, LS bit first); anything else is a custom KCS block.
    bool msx = zeroPulses == 2 && onePulses == 4 && leadingBits == 1 && leadingValue == 0 &&
               trailingBits == 2 && trailingValue == 1 && msFirst == 0;
    if (!msx) {
        context.file.AddDataBlockFrom(btKcsCustom, false, data, pause,
                                  {zero, one, pilot, pilotCount, zeroPulses, onePulses, leadingBits,
                                   leadingValue, trailingBits, trailingValue,
                                   BitOrderText(msFirst)});
        return TTzxResult::Ok;
    }
    int msxType = 0;
    // A 16-byte block whose first ten bytes all equal one of the three marks is a typed header;
    // candidate indexes both kMarks and kTypes.
    if (data.size() == 16) {
        for (int candidate : {1, 2, 3}) {
            static constexpr std::uint8_t kMarks[] = {0, 0xD0, 0xEA, 0xD3};
            if (std::all_of(data.begin(), data.begin() + 10,
                            [&](std::uint8_t b) { return b == kMarks[candidate]; }))
                msxType = candidate;
        }
    }
    bool typed = msxType != 0;
    std::string speed = "custom speed";
    // The baud text is set only when zero, one and pilot lengths match exactly and the pilot count
    // matches the one for a header or for data; otherwise "custom speed" stays.
    if (zero == 1458 && one == 729 && pilot == one && pilotCount == (typed ? 30720 : 7680))
        speed = "1200 baud";
    else if (zero == 729 && one == 365 && pilot == one && pilotCount == (typed ? 63488 : 15872))
        speed = "2400 baud";
    if (typed) {
        static constexpr const char* kTypes[] = {"", "binary data", "ASCII text", "tokenized BASIC"};
        context.file.AddDataBlockFrom(btMsxHeader, false, data, pause,
                                  {kTypes[msxType], MsxName(data), speed, zero, one, pilot,
                                   pilotCount});
    } else {
        context.file.AddDataBlockFrom(btMsxData, false, data, pause,
                                  {speed, zero, one, pilot, pilotCount});
    }
    return TTzxResult::Ok;
}

TTzxResult ReadGlue(TTzxReadContext& context, TByteReader& reader) {
    std::span<const std::uint8_t> fixed;
    if (TTzxResult code = TakeFixed(reader, 9, fixed); code != TTzxResult::Ok) return code;
    TFixed f(fixed);
    // The ID byte 0x5A is the character 'Z', so the signature is checked from its second
    // character; the two version bytes after 0x1A are taken but not checked.
    if (f.Text(6) != kTzxSignature.substr(1) || f.U8() != kTzxSignatureEnd)
        return TTzxResult::BadSignature;
    context.file.AddItem(btSkip, false, {});
    return TTzxResult::Ok;
}

TTzxResult ReadExtensionRule(TTzxReadContext& context, std::uint8_t id, TByteReader& reader) {
    // Blocks the generation does not know are assumed to begin with a 32-bit length, which is how
    // their body is skipped over whole.
    auto length = reader.U32();
    if (!length) return TTzxResult::UnexpectedEnd;
    TByteReader body({});
    if (TTzxResult code = TakeBody(reader, *length, TTzxResult::ReadError, body);
        code != TTzxResult::Ok)
        return code;
    context.file.AddDataBlockFrom(btExceptionRuleBlock, false, body.Rest(), -1, {int{id}});
    // LoadTZX collects this flag from each block so the reader can show a version mismatch message
    // once at the end.
    context.versionMismatch = true;
    return TTzxResult::Ok;
}

} // namespace

// IDs valid in only one generation are unknown in the other and end up as extension rule blocks;
// IDs in neither list are unknown in both.
bool TzxIdKnown(std::uint8_t id, bool newGeneration) {
    switch (id) {
    case tzxC64RomData:
    case tzxC64TurboData:
    case tzxEmulationInfo:
    case tzxSnapshot:
        return !newGeneration;
    case tzxCswRecording:
    case tzxGeneralizedData:
    case tzxSignalLevel:
    case tzxKansasCity:
        return newGeneration;
    case tzxStandardData:
    case tzxTurboData:
    case tzxPureTone:
    case tzxPulseSequence:
    case tzxPureData:
    case tzxDirectRecording:
    case tzxPause:
    case tzxGroupStart:
    case tzxGroupEnd:
    case tzxJump:
    case tzxLoopStart:
    case tzxLoopEnd:
    case tzxCallSequence:
    case tzxReturn:
    case tzxSelect:
    case tzxStopIf48k:
    case tzxText:
    case tzxMessage:
    case tzxArchiveInfo:
    case tzxHardwareType:
    case tzxCustomInfo:
    case tzxGlue:
        return true;
    default:
        return false;
    }
}

TTzxResult ReadTzxBlock(TTzxReadContext& context, std::uint8_t id, TByteReader& reader) {
    // The generation check comes first, so an ID known only to the other block set never reaches
    // its reader below.
    if (!TzxIdKnown(id, context.newGeneration)) return ReadExtensionRule(context, id, reader);
    switch (id) {
    case tzxStandardData: return ReadStandardData(context, reader);
    case tzxTurboData: return ReadTurboData(context, reader);
    case tzxPureTone: return ReadPureTone(context, reader);
    case tzxPulseSequence: return ReadPulseSequence(context, reader);
    case tzxPureData: return ReadPureData(context, reader);
    case tzxDirectRecording: return ReadDirectRecording(context, reader);
    case tzxC64RomData: return ReadC64Rom(context, reader);
    case tzxC64TurboData: return ReadC64Turbo(context, reader);
    case tzxCswRecording: return ReadCswRecording(context, reader);
    case tzxGeneralizedData: return ReadGeneralizedData(context, reader);
    case tzxPause: return ReadPause(context, reader);
    case tzxGroupStart: return ReadStringItem(context, reader, btGroupStart);
    case tzxGroupEnd:
        context.file.AddItem(btGroupEnd, false, {});
        return TTzxResult::Ok;
    case tzxJump: return ReadJump(context, reader);
    case tzxLoopStart: return ReadLoopStart(context, reader);
    case tzxLoopEnd:
        context.file.AddItem(btLoopEnd, false, {});
        return TTzxResult::Ok;
    case tzxCallSequence: return ReadCallSequence(context, reader);
    case tzxReturn:
        context.file.AddItem(btReturn, false, {});
        return TTzxResult::Ok;
    case tzxSelect: return ReadSelect(context, reader);
    case tzxStopIf48k: return ReadStopIf48k(context, reader);
    case tzxSignalLevel: return ReadSignalLevel(context, reader);
    case tzxText: return ReadStringItem(context, reader, btText);
    case tzxMessage: return ReadMessage(context, reader);
    case tzxArchiveInfo: return ReadArchiveInfo(context, reader);
    case tzxHardwareType: return ReadHardwareType(context, reader);
    case tzxEmulationInfo: return ReadEmulationInfo(context, reader);
    case tzxCustomInfo: return ReadCustomInfo(context, reader);
    case tzxSnapshot: return ReadSnapshot(context, reader);
    case tzxKansasCity: return ReadKansasCity(context, reader);
    case tzxGlue: return ReadGlue(context, reader);
    default: return ReadExtensionRule(context, id, reader);
    }
}
