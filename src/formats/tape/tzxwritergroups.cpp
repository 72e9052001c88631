// SPDX-License-Identifier: GPL-3.0-or-later
// TZX writer, block groups: the TZX blocks whose entries are separate items
// of one block group (pulses, calls, selections, archive and hardware info,
// emulation info, POKE trainers, generalized data).

#include "tzxwriterblocks.h"

#include "model/textnumbers.h"
#include "tzxblocks.h"
#include "tzxtables.h"

#include <algorithm>
#include <vector>

namespace {

// The values of every item first..last, each of the wanted type; code 8 when
// an item is of another type or cannot be read.
TTzxResult ItemValues(const TSpectrumFile& file, int first, int last, int type,
                      std::vector<TBlockValues>& items) {
    // Items are checked in order, and the first one of the wrong type or with unreadable values
    // stops the loop; values already pushed stay in `items`.
    for (int i = first; i <= last; ++i) {
        if (file.GetBlockType(i) != type) return TTzxResult::InternalError;
        TBlockValuesResult values = file.GetBlockValues(i);
        if (!values.ok) return TTzxResult::InternalError;
        items.push_back(std::move(values.values));
    }
    return TTzxResult::Ok;
}

// Every separator ends a part, so empty parts are kept. "1,2" gives "1" and "2", "a,,b" gives
// three parts, and text without the separator gives one part holding all of it.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        // When no separator is left, substr with npos takes the rest of the text as the last part.
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// A decimal number with the blanks in and around it ignored.
std::optional<std::int64_t> NumberIgnoringBlanks(std::string_view text) {
    // Spaces and tabs are removed everywhere, not only at the ends, so "1 000" is read as 1000.
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t') compact += c;
    return ParseDecimal(compact);
}

TTzxResult TargetOffset(const TSpectrumFile& file, int index, const TBlockValues& values,
                        std::int16_t& offset) {
    // Value 1 of a call or selection item is the number of the block it points to.
    auto target = ParseDecimal(ValueText(values, 1));
    if (!target) return TTzxResult::InternalError;
    // The offset is counted from the item's own block number. A target of 5 from block 3 gives 2,
    // and a target of 1 from block 4 gives -3, which the callers write as the unsigned 16-bit
    // 0xFFFD.
    std::int64_t distance = *target - file.GetBlockNumber(index);
    // The distance must fit a signed 16-bit word, or the item cannot be written.
    if (!InRange(distance, -32768, 32767)) return TTzxResult::InternalError;
    offset = static_cast<std::int16_t>(distance);
    return TTzxResult::Ok;
}

// A symbol definition: polarity and pulse lengths, padded with zeros to maxPulses.
struct TSymbol {
    // Holds the number that TzxPolarityValue gives for the item's polarity text; it is written as
    // one byte.
    int polarity = 0;
    // Only the lengths the item lists; WriteSymbols supplies the zero padding.
    std::vector<std::uint16_t> pulses;
};

TTzxResult ReadSymbol(const TBlockValues& values, TSymbol& symbol) {
    // Value 2 is the polarity text, and text that TzxPolarityValue does not accept fails the whole
    // table.
    auto polarity = TzxPolarityValue(ValueText(values, 2));
    if (!polarity) return TTzxResult::IllegalPolarity;
    symbol.polarity = *polarity;
    std::string lengths = ValueText(values, 3);
    // Blank length text gives a symbol with no pulses, which WriteSymbols later fills with zero
    // pulses.
    if (TrimBlanks(lengths).empty()) return TTzxResult::Ok;
    for (std::string_view part : SplitAt(lengths, ',')) {
        auto length = NumberIgnoringBlanks(part);
        // Each comma-separated length must be a 16-bit value; one bad part rejects the symbol.
        if (!length || !InRange(*length, 0, 65535)) return TTzxResult::IllegalPulseValue;
        symbol.pulses.push_back(static_cast<std::uint16_t>(*length));
    }
    return TTzxResult::Ok;
}

// The symbols of one table, the largest pulse count among them (at least
// `stated`, the count the items show, so that a table read from a file is
// written back as it was).
TTzxResult SymbolTable(const std::vector<TBlockValues>& items, std::int64_t stated,
                       std::vector<TSymbol>& symbols, int& maxPulses) {
    // A stated count outside 0..255 is ignored and the maximum starts at 0.
    maxPulses = InRange(stated, 0, 255) ? static_cast<int>(stated) : 0;
    for (const TBlockValues& item : items) {
        TSymbol symbol;
        if (TTzxResult code = ReadSymbol(item, symbol); code != TTzxResult::Ok) return code;
        // The maximum pulse count is written as a single byte (npp or npd), so a symbol with 256
        // or more pulses is refused.
        if (symbol.pulses.size() >= 256) return TTzxResult::TooManyPulses;
        // With stated 3 and symbols of 2 and 4 pulses, maxPulses becomes 4.
        maxPulses = std::max(maxPulses, static_cast<int>(symbol.pulses.size()));
        symbols.push_back(std::move(symbol));
    }
    return TTzxResult::Ok;
}

void WriteSymbols(TByteWriter& writer, const std::vector<TSymbol>& symbols, int maxPulses) {
    // Each symbol takes 1 + 2 * maxPulses bytes: a polarity byte, then exactly maxPulses 16-bit
    // lengths.
    for (const TSymbol& symbol : symbols) {
        writer.U8(static_cast<std::uint8_t>(symbol.polarity));
        for (int p = 0; p < maxPulses; ++p)
            writer.U16(p < static_cast<int>(symbol.pulses.size())
                           ? symbol.pulses[static_cast<std::size_t>(p)]
                           : 0);
    }
}

// "#symbol" or "#symbol *repeats" entries joined by commas.
TTzxResult WritePilotStream(TByteWriter& writer, std::string_view text, std::size_t symbolCount,
                            std::uint32_t& entries) {
    // Reset first so the count covers only the entries of this stream.
    entries = 0;
    if (TrimBlanks(text).empty()) return TTzxResult::MissingSymbol;
    // "#0*1000, #1" gives two entries, symbol 0 repeated 1000 times and symbol 1 once. Each entry
    // is 3 bytes: a symbol byte and a 16-bit repeat count.
    for (std::string_view part : SplitAt(text, ',')) {
        std::string_view entry = TrimBlanks(part);
        if (entry.empty() || entry.front() != '#') return TTzxResult::IllegalSymbolString;
        entry.remove_prefix(1);
        std::size_t star = entry.find('*');
        auto symbol = NumberIgnoringBlanks(entry.substr(0, star));
        // Without a star the repeat count is 1.
        std::optional<std::int64_t> repeats = 1;
        if (star != std::string_view::npos) repeats = NumberIgnoringBlanks(entry.substr(star + 1));
        if (!symbol || !repeats) return TTzxResult::IllegalSymbolString;
        // The symbol must index the table just read, and repeats may be 0 up to 65535. Entries
        // already written stay in the writer; in WriteGeneralized that writer fills a local
        // buffer.
        if (!InRange(*symbol, 0, static_cast<std::int64_t>(symbolCount) - 1) ||
            !InRange(*repeats, 0, 65535))
            return TTzxResult::BadSymbolIndex;
        writer.U8(static_cast<std::uint8_t>(*symbol));
        writer.U16(static_cast<std::uint16_t>(*repeats));
        ++entries;
    }
    return TTzxResult::Ok;
}

} // namespace

TTzxResult WritePulseItems(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    // The pulse count goes into one byte, so a run of 256 or more items is refused before any
    // bytes are written.
    if (last - first + 1 >= 256) return TTzxResult::TooManyPulses;
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btPulseSequence, items);
        code != TTzxResult::Ok)
        return code;
    // The block id and count go out before the durations are checked.
    state.writer.U8(tzxPulseSequence);
    state.writer.U8(static_cast<std::uint8_t>(items.size()));
    for (const TBlockValues& item : items) {
        // Value 1 is the pulse length; a missing or non-numeric value becomes -1 and so fails the
        // range check.
        std::int64_t length = ValueOr(item, 1, -1);
        if (!InRange(length, 0, 65535)) return TTzxResult::PulseDuration;
        state.writer.U16(static_cast<std::uint16_t>(length));
    }
    return TTzxResult::Ok;
}

// Builds a pulse sequence block from text rather than from items, such as "2168*3, 667", which
// gives pulses 2168, 2168, 2168 and 667.
TTzxResult WritePulseListText(std::string_view text, TTzxWriteState& state) {
    std::vector<std::uint16_t> pulses;
    if (!TrimBlanks(text).empty()) {
        for (std::string_view item : SplitAt(text, ',')) {
            std::vector<std::string_view> parts = SplitAt(item, '*');
            // "1*2*3" has three parts and is refused; one star at most is allowed.
            if (parts.size() > 2) return TTzxResult::IllegalPulseString;
            auto length = NumberIgnoringBlanks(parts[0]);
            std::optional<std::int64_t> repeats = 1;
            if (parts.size() == 2) repeats = NumberIgnoringBlanks(parts[1]);
            if (!length || !repeats) return TTzxResult::IllegalPulseString;
            if (!InRange(*length, 0, 65535)) return TTzxResult::PulseDuration;
            // Here repeats must be at least 1, unlike the repeats of a generalized pilot stream.
            if (!InRange(*repeats, 1, 255)) return TTzxResult::PulseRepeats;
            // The running total of expanded pulses must stay within the one-byte count, so 200*1
            // followed by 100*1 fails at the second entry.
            if (pulses.size() + static_cast<std::size_t>(*repeats) > 255)
                return TTzxResult::TooManyPulses;
            pulses.insert(pulses.end(), static_cast<std::size_t>(*repeats),
                          static_cast<std::uint16_t>(*length));
        }
    }
    // Blank text, like text whose entries expand to nothing, leaves no pulses and is refused.
    if (pulses.empty()) return TTzxResult::NoPulses;
    state.writer.U8(tzxPulseSequence);
    state.writer.U8(static_cast<std::uint8_t>(pulses.size()));
    for (std::uint16_t pulse : pulses) state.writer.U16(pulse);
    return TTzxResult::Ok;
}

TTzxResult WriteCalls(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btCallBlock, items); code != TTzxResult::Ok)
        return code;
    // The call count is written as a 16-bit word.
    if (items.size() > 65535) return TTzxResult::TooManyCalls;
    state.writer.U8(tzxCallSequence);
    state.writer.U16(static_cast<std::uint16_t>(items.size()));
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::int16_t offset = 0;
        // The item's block number is first + k, because ItemValues keeps the items in order.
        if (TTzxResult code = TargetOffset(file, first + static_cast<int>(k), items[k], offset);
            code != TTzxResult::Ok)
            return code;
        // The signed offset is stored as its 16-bit two's-complement pattern.
        state.writer.U16(static_cast<std::uint16_t>(offset));
    }
    return TTzxResult::Ok;
}

TTzxResult WriteSelects(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btSelectBlock, items);
        code != TTzxResult::Ok)
        return code;
    if (items.size() > 255) return TTzxResult::TooManySelections;
    state.writer.U8(tzxSelect);
    // Remembers where the 16-bit block length goes; it is written as 0 now and patched once the
    // size is known.
    std::size_t lengthAt = state.out.size();
    state.writer.U16(0);
    state.writer.U8(static_cast<std::uint8_t>(items.size()));
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::int16_t offset = 0;
        if (TTzxResult code = TargetOffset(file, first + static_cast<int>(k), items[k], offset);
            code != TTzxResult::Ok)
            return code;
        state.writer.U16(static_cast<std::uint16_t>(offset));
        // Value 2 is the selection's description, written as a length byte and its characters.
        if (TTzxResult code = WriteTZXString(state.writer, ValueText(items[k], 2));
            code != TTzxResult::Ok)
            return code;
    }
    // The length excludes its own two bytes and covers the count byte, the offsets and the
    // strings. Two selections named "A" and "BC" give 1 + (2+1+1) + (2+1+2) = 10.
    std::size_t length = state.out.size() - lengthAt - 2;
    if (length > 65535) return TTzxResult::WriteError;
    PatchLength(state.out, lengthAt, length, 2);
    return TTzxResult::Ok;
}

// Follows the same placeholder-and-patch pattern as WriteSelects, with an id byte in place of each
// offset.
TTzxResult WriteArchiveInfo(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btArchiveInfo, items);
        code != TTzxResult::Ok)
        return code;
    if (items.size() > 255) return TTzxResult::TooManyArchiveInfoItems;
    state.writer.U8(tzxArchiveInfo);
    std::size_t lengthAt = state.out.size();
    state.writer.U16(0);
    state.writer.U8(static_cast<std::uint8_t>(items.size()));
    for (const TBlockValues& item : items) {
        // Value 1 is the name of the info field; a name TzxArchiveId does not know is treated as
        // an internal error.
        auto id = TzxArchiveId(ValueText(item, 1));
        if (!id) return TTzxResult::InternalError;
        state.writer.U8(static_cast<std::uint8_t>(*id));
        if (TTzxResult code = WriteTZXString(state.writer, ValueText(item, 2));
            code != TTzxResult::Ok)
            return code;
    }
    std::size_t length = state.out.size() - lengthAt - 2;
    // The texts can add up past the 16-bit length even when each one fits its length byte.
    if (length > 65535) return TTzxResult::ArchiveInfoTooBig;
    PatchLength(state.out, lengthAt, length, 2);
    return TTzxResult::Ok;
}

TTzxResult WriteHardwareInfo(const TSpectrumFile& file, int first, int last,
                             TTzxWriteState& state) {
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btHardwareInfo, items);
        code != TTzxResult::Ok)
        return code;
    if (items.size() > 255) return TTzxResult::TooManyHardwareIds;
    state.writer.U8(tzxHardwareType);
    state.writer.U8(static_cast<std::uint8_t>(items.size()));
    // Each entry is three bytes: hardware type, hardware id and relation.
    for (const TBlockValues& item : items) {
        TTzxHardwareBytes bytes = TzxHardwareBytes(ValueText(item, 1), ValueText(item, 2));
        if (!bytes.found) return TTzxResult::InternalError;
        // Some type and id pairs need the newer hardware table, which raises the file's version
        // need to 1.20.
        if (bytes.needsNewTable) state.Need(tvn120);
        state.writer.U8(static_cast<std::uint8_t>(bytes.type));
        state.writer.U8(static_cast<std::uint8_t>(bytes.id));
        // Value 3 is the relation text, which TzxRelationValue maps to the stored byte.
        state.writer.U8(static_cast<std::uint8_t>(TzxRelationValue(ValueText(item, 3))));
    }
    return TTzxResult::Ok;
}

TTzxResult WriteEmulationInfo(const TSpectrumFile& file, int first, int last,
                              TTzxWriteState& state) {
    std::vector<TBlockValues> items;
    if (TTzxResult code = ItemValues(file, first, last, btEmulationInfo, items);
        code != TTzxResult::Ok)
        return code;
    // Refresh and frequency stay 0 when no item names them, while the defaults of 1 and 50 apply
    // only to items that name them with a bad value.
    int flags = 0, refresh = 0, frequency = 0;
    for (const TBlockValues& item : items) {
        std::string name = ValueText(item, 1), text = ValueText(item, 2);
        bool known = false;
        // Every table entry whose name matches sets its bits, and a matching name skips the
        // refresh and frequency checks.
        for (const TTzxEmulationFlag& flag : TzxEmulationFlags()) {
            if (name != flag.name) continue;
            known = true;
            int value = 0;
            // A two-bit field takes the index 0..3 of the matching video sync text and 0 when none
            // matches; any other flag is 1 only for the exact text "Yes".
            if (flag.width == 2) {
                for (int v = 0; v < 4; ++v)
                    if (text == TzxVideoSyncText(v)) value = v;
            } else {
                value = text == "Yes" ? 1 : 0;
            }
            // Values are OR-ed in at each flag's bit, so a repeated name cannot clear bits set
            // earlier.
            flags |= value << flag.bit;
        }
        if (known) continue;
        if (name == kTzxRefreshDelayName) {
            std::int64_t delay = ValueOr(item, 2, 1);
            refresh = InRange(delay, 0, 255) ? static_cast<int>(delay) : 1;
        } else if (name == kTzxInterruptFrequencyName) {
            std::int64_t hz = ValueOr(item, 2, 50);
            frequency = InRange(hz, 0, 65535) ? static_cast<int>(hz) : 50;
        } else {
            // Any name outside the flag table and these two settings makes the group invalid.
            return TTzxResult::InvalidEmulationInfo;
        }
    }
    // Layout: id, 16-bit flags, refresh byte, 16-bit frequency, then three zero bytes.
    state.writer.U8(tzxEmulationInfo);
    state.writer.U16(static_cast<std::uint16_t>(flags));
    state.writer.U8(static_cast<std::uint8_t>(refresh));
    state.writer.U16(static_cast<std::uint16_t>(frequency));
    state.writer.Zeros(3);
    // This block is one that only the 1.13 block set knows.
    state.oldGeneration = true;
    return TTzxResult::Ok;
}

TTzxResult WritePokes(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    // The first item of the group is the POKE list itself, and its value 1 is the description
    // written after the length.
    TBlockValuesResult list = file.GetBlockValues(first);
    if (!list.ok) return TTzxResult::InternalError;
    struct TTrainer {
        std::string name;
        std::vector<TBlockValues> pokes;
    };
    std::vector<TTrainer> trainers;
    // The following items must be a trainer, its pokes, the next trainer and so on. A poke before
    // any trainer is refused, and each trainer and each trainer's poke count is capped at 255
    // because both counts are single bytes.
    for (int i = first + 1; i <= last; ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        TBlockValuesResult values = file.GetBlockValues(i);
        if (type != btTrainer && type != btTrainerPoke) return TTzxResult::PokeTrainerMismatch;
        if (!values.ok) return TTzxResult::InternalError;
        if (type == btTrainer) {
            if (trainers.size() >= 255) return TTzxResult::TooManyPokes;
            // Value 2 of a trainer item is its name.
            trainers.push_back({ValueText(values.values, 2), {}});
            continue;
        }
        if (trainers.empty()) return TTzxResult::MissingPokeTrainer;
        if (trainers.back().pokes.size() >= 255) return TTzxResult::TooManyPokes;
        trainers.back().pokes.push_back(std::move(values.values));
    }
    TByteWriter& w = state.writer;
    w.U8(tzxCustomInfo);
    std::string identification(kCustomPokes);
    // The identification is padded with spaces to the fixed id size; a longer one is cut to that
    // size.
    identification.resize(kCustomIdSize, ' ');
    w.Text(identification);
    // The 32-bit length is written as 0 now and patched at the end to cover everything after it.
    std::size_t lengthAt = state.out.size();
    w.U32(0);
    if (TTzxResult code = WriteTZXString(w, ValueText(list.values, 1)); code != TTzxResult::Ok)
        return code;
    w.U8(static_cast<std::uint8_t>(trainers.size()));
    for (const TTrainer& trainer : trainers) {
        if (TTzxResult code = WriteTZXString(w, trainer.name); code != TTzxResult::Ok) return code;
        // A trainer without pokes is refused only here, after its name has been written.
        if (trainer.pokes.empty()) return TTzxResult::MissingPokes;
        w.U8(static_cast<std::uint8_t>(trainer.pokes.size()));
        for (const TBlockValues& poke : trainer.pokes) {
            std::string value = ValueText(poke, 2), page = ValueText(poke, 3),
                        old = ValueText(poke, 4);
            // A page of "?" sets bit 3 in place of a page number, and otherwise the low three bits
            // of the page number are kept. Value "?" sets bit 4 and old value "?" sets bit 5, and
            // both are then written as 0.
            int flags = page == "?" ? 8 : static_cast<int>(ValueOr(poke, 3, 0) & 7);
            if (value == "?") flags |= 16;
            if (old == "?") flags |= 32;
            w.U8(static_cast<std::uint8_t>(flags));
            w.U16(static_cast<std::uint16_t>(ValueOr(poke, 1, 0)));
            w.U8(static_cast<std::uint8_t>(value == "?" ? 0 : ValueOr(poke, 2, 0)));
            w.U8(static_cast<std::uint8_t>(old == "?" ? 0 : ValueOr(poke, 4, 0)));
        }
    }
    // The patched length excludes its own four bytes.
    PatchLength(state.out, lengthAt, state.out.size() - lengthAt - 4, 4);
    state.oldGeneration = true;
    return TTzxResult::Ok;
}

TTzxResult WriteGeneralized(const TSpectrumFile& file, int first, int last, TTzxWriteState& state) {
    // Counts items of the six generalized types, indexed by their offset from
    // btGeneralizedPilotSync: pilot part, pilot symbols, pilot stream, data part, data symbols,
    // data stream.
    int counts[6] = {};
    int previous = btGeneralizedPilotSync;
    bool ordered = true;
    for (int i = first; i <= last; ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type < btGeneralizedPilotSync || type > btGeneralizedDataStream)
            return TTzxResult::InvalidGeneralized;
        // The items must not go down in type, which keeps every pilot item before every data item
        // and each part before its symbols and stream.
        if (type < previous) ordered = false;
        previous = type;
        ++counts[type - btGeneralizedPilotSync];
    }
    int pilotParts = counts[0], pilotSymbols = counts[1], pilotStreams = counts[2];
    int dataParts = counts[3], dataSymbols = counts[4], dataStreams = counts[5];
    // The count checks come before the order check, so a wrong count is reported even when the
    // order is also wrong.
    if (pilotParts > 1) return TTzxResult::TooManySyncDefinitions;
    if (pilotParts == 1) {
        // At most 256 symbols are allowed, since 256 is stored as 0 in the one-byte alphabet size.
        if (pilotSymbols < 1 || pilotSymbols > 256) return TTzxResult::TooManyPilotSymbols;
        if (pilotStreams != 1) return TTzxResult::OneSyncStream;
    } else if (pilotSymbols != 0 || pilotStreams != 0) {
        return TTzxResult::InvalidGeneralized;
    }
    if (dataParts > 1) return TTzxResult::TooManyDataDefinitions;
    if (dataParts == 1) {
        if (dataSymbols < 1 || dataSymbols > 256) return TTzxResult::TooManyDataSymbols;
        if (dataStreams != 1) return TTzxResult::OneDataStream;
    } else if (dataSymbols != 0 || dataStreams != 0) {
        return TTzxResult::InvalidGeneralized;
    }
    if (!ordered) return TTzxResult::InvalidGeneralized;

    std::vector<TBlockValues> values;
    for (int i = first; i <= last; ++i) {
        TBlockValuesResult item = file.GetBlockValues(i);
        if (!item.ok) return TTzxResult::InternalError;
        values.push_back(std::move(item.values));
    }
    // The body is built in a local buffer, so a failure below leaves nothing of this block in the
    // output.
    TByteBuffer buffer;
    TByteWriter body(buffer);
    int pause = 0;
    std::uint32_t totp = 0, totd = 0;
    int npp = 0, npd = 0, asp = 0, asd = 0;
    // Index in `values` of the next item still to be read; it stays 0 when there is no pilot part.
    std::size_t at = 0;
    if (pilotParts == 1) {
        int ownPause = file.GetBlockPause(first);
        // The pause is taken from the pilot part, and a valid pause on the data part overrides it.
        if (InRange(ownPause, 0, 65535)) pause = ownPause;
        std::vector<TBlockValues> symbolItems(values.begin() + 1, values.begin() + 1 + pilotSymbols);
        std::vector<TSymbol> symbols;
        // Value 2 of the pilot part is the stated maximum pulse count per symbol.
        if (TTzxResult code = SymbolTable(symbolItems, ValueOr(values[0], 2, 0), symbols, npp);
            code != TTzxResult::Ok)
            return code;
        WriteSymbols(body, symbols, npp);
        at = 1 + static_cast<std::size_t>(pilotSymbols);
        if (TTzxResult code =
                WritePilotStream(body, ValueText(values[at], 1), symbols.size(), totp);
            code != TTzxResult::Ok)
            return code;
        asp = pilotSymbols;
        ++at;
    }
    if (dataParts == 1) {
        int partIndex = first + static_cast<int>(at);
        int ownPause = file.GetBlockPause(partIndex);
        if (InRange(ownPause, 0, 65535)) pause = ownPause;
        // At least two data symbols are needed, since one symbol would give zero bits per symbol
        // and a division by zero at the `fits` step.
        if (dataSymbols < 2) return TTzxResult::NotEnoughSymbols;
        std::vector<TBlockValues> symbolItems(values.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                              values.begin() + static_cast<std::ptrdiff_t>(at) + 1 +
                                                  dataSymbols);
        std::vector<TSymbol> symbols;
        if (TTzxResult code = SymbolTable(symbolItems, ValueOr(values[at], 2, 0), symbols, npd);
            code != TTzxResult::Ok)
            return code;
        WriteSymbols(body, symbols, npd);
        asd = dataSymbols;
        // nb is the number of bits needed per data symbol, the smallest with 2^nb >= asd: 2
        // symbols give 1 bit, 3 or 4 give 2 bits, and 256 give 8 bits.
        int nb = 0;
        while ((1 << nb) < asd) ++nb;
        // The data bytes come from the last item, which the ordering makes the data stream.
        std::span<const std::uint8_t> data = file.GetBlockData(last);
        if (data.empty()) return TTzxResult::InternalError;
        std::int64_t stated = ValueOr(values[at], 1, 0);
        // With 10 data bytes and nb 2, fits is 40. A stated 37 writes 37 symbols, while a stated
        // 50 is cut to 40.
        std::int64_t fits = static_cast<std::int64_t>(data.size()) * 8 / nb;
        std::int64_t symbolsWritten = std::min(std::max<std::int64_t>(stated, 0), fits);
        if (symbolsWritten > 0xFFFFFFFF) return TTzxResult::InvalidGeneralized;
        totd = static_cast<std::uint32_t>(symbolsWritten);
        // Only the bytes the symbols occupy belong to the block.
        std::size_t bytes = static_cast<std::size_t>((symbolsWritten * nb + 7) / 8);
        body.Bytes(data.first(bytes));
    }
    // A group with neither a pilot nor a data part writes nothing and still succeeds.
    if (buffer.empty()) return TTzxResult::Ok;
    if (buffer.size() + 14 > 0xFFFFFFFFu) return TTzxResult::InvalidBlockLength;
    TByteWriter& w = state.writer;
    w.U8(tzxGeneralizedData);
    // The 14 extra bytes are the fixed fields after the length: pause 2, pilot total 4, npp 1, asp
    // 1, data total 4, npd 1 and asd 1.
    w.U32(static_cast<std::uint32_t>(buffer.size() + 14));
    w.U16(static_cast<std::uint16_t>(pause));
    w.U32(totp);
    w.U8(static_cast<std::uint8_t>(npp));
    // A pilot alphabet of 256 symbols is stored as 0.
    w.U8(static_cast<std::uint8_t>(asp & 0xFF));
    w.U32(totd);
    w.U8(static_cast<std::uint8_t>(npd));
    w.U8(static_cast<std::uint8_t>(asd & 0xFF));
    w.Bytes(buffer);
    // The generalized data block needs version 1.20.
    state.Need(tvn120);
    return TTzxResult::Ok;
}
