// SPDX-License-Identifier: GPL-3.0-or-later
// TZX and PZX tape items from the composer's rows: timing additions, tones
// and pulses, recordings with their own encodings, flow control (jumps,
// loops, calls, selections) and generalized data with its symbol lists.

#include "editors/composer/composerbuilder.h"
#include "editors/composer/pulsetexts.h"

#include "formats/tape/tzxtables.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Indexed with & 1 by the bit-order rows; TextIndex turns the stored text back into 0 or 1.
constexpr const char* kBitOrders[] = {"LS bit first", "MS bit first"};
constexpr const char* kBitPlayings[] = {"before the byte", "after the byte"};
// Stored in place of an empty XOR-bit row, and cleared again on load.
constexpr const char* kNoXorBit = "none";
constexpr std::size_t kTitleWidth = 30;
constexpr std::size_t kMaxItemText = 255;
constexpr const char* kTitleQuestion =
    "You should not use more than 1 line and 30 characters for each title. Create block anyway?";

// Truncates select titles to kMaxItemText (255) characters; shorter texts are returned as they
// are.
std::string Cut(std::string text) {
    if (text.size() > kMaxItemText) text.resize(kMaxItemText);
    return text;
}

// Returns the position of text among texts; an unknown text gives 0, the first choice.
int TextIndex(std::initializer_list<const char*> texts, std::string_view text) {
    int index = 0;
    for (const char* candidate : texts) {
        if (text == candidate) return index;
        ++index;
    }
    return 0;
}

// --- items without data -----------------------------------------------------

bool ComposeItem(TSpectrumFile& out, const TComposeInput& in) {
    // Rows of these items hold values from row 0. The repeated items below are the exception:
    // their row 0 is the count row written by LoadRepeatedItems.
    const TRowValues& v = in.rows;
    switch (in.type) {
    case btPureDataAddition:
        out.AddItem(btPureDataAddition, false, {v.Number(0), v.Number(1), v.Number(2)}, v.Pause(3));
        return true;
    case btTurboDataAddition:
        out.AddItem(btTurboDataAddition, false,
                    {v.Number(0), v.Number(1), v.Number(2), v.Number(3), v.Number(4), v.Number(5),
                     v.Number(6)},
                    v.Pause(7));
        return true;
    case btPureTone:
        out.AddItem(btPureTone, false, {v.Number(0), v.Wide(1)});
        return true;
    case btTapePause:
    case btLoop:
    case btJumpToBlock:
        // These three take one number each; the items without values below pass an empty list.
        out.AddItem(in.type, false, {v.Number(0)});
        return true;
    case btStopTape:
    case btStopTapeIn48k:
    case btLoopEnd:
    case btReturn:
        out.AddItem(in.type, false, {});
        return true;
    case btPulseTextSequence: {
        // An unparsable text and an empty sequence get separate messages, so an empty row is
        // refused as needing a pulse.
        auto pulses = ParsePulseSequence(v.Text(0));
        if (!pulses) return Refuse(in.prompt, "Invalid durations and/or repeat value found!");
        if (pulses->empty()) return Refuse(in.prompt, "At least one pulse entry needed!");
        out.AddItem(btPulseTextSequence, false, {PulseListText(*pulses)});
        return true;
    }
    case btPulseSequence:
        // Row 0 is the count. Each later row becomes its own item, and every item after the first
        // passes true, which joins it to the item before.
        for (std::size_t i = 1; i < v.Count(); ++i)
            out.AddItem(btPulseSequence, i > 1, {v.Wide(i)});
        return true;
    case btCallBlock:
        for (std::size_t i = 1; i < v.Count(); ++i)
            out.AddItem(btCallBlock, i > 1, {v.Number(i)});
        return true;
    case btSelectBlock:
        // One question covers all titles.
        for (std::size_t i = 2; i < v.Count(); i += 2) {
            // A quiet prompt that answers No tests each title without asking. Only the first title
            // over the limits reaches in.prompt, and once the user accepts, the loop stops, so
            // later titles are not asked about.
            TFixedPrompt quiet(TPromptAnswer::No);
            if (AcceptTextLimits(quiet, v.Text(i), kTitleWidth, 1, kTitleQuestion)) continue;
            // Declining stops the whole block before any item is added.
            if (!AcceptTextLimits(in.prompt, v.Text(i), kTitleWidth, 1, kTitleQuestion))
                return false;
            break;
        }
        // Rows pair up from row 1: the odd row holds the item's number and the next row its title.
        for (std::size_t i = 1; i + 1 < v.Count(); i += 2)
            out.AddItem(btSelectBlock, i > 1, {v.Number(i), Cut(v.Text(i + 1))});
        return true;
    default:
        return false;
    }
}

// A repeated item: the count row, then per item its values in order.
bool LoadRepeatedItems(const TSpectrumFile& file, int index, int valuesPerItem, TLoadedRows& rows) {
    const TBlockTypeId type = file.GetBlockType(index);
    int first = index;
    // Walks back from index to the first item of the same type with the same block number. Loading
    // from any item of a run therefore yields the whole run.
    while (first > 0 && file.GetBlockType(first - 1) == type &&
           file.GetBlockNumber(first - 1) == file.GetBlockNumber(index))
        --first;
    const int last = LastOfRun(file, first, type);
    // Row 0 gets the item count, then each item appends valuesPerItem texts; for example, three
    // call items give {"3", v0, v1, v2}.
    rows.texts = {DecimalText(last - first + 1)};
    rows.count = last - first + 1;
    for (int i = first; i <= last; ++i) {
        TBlockValues values = BlockValuesOf(file, i);
        // An item with fewer values than expected fails the whole load.
        if (values.size() < static_cast<std::size_t>(valuesPerItem)) return false;
        for (int k = 0; k < valuesPerItem; ++k)
            rows.texts.push_back(values[static_cast<std::size_t>(k)]);
    }
    // first and last record the span of items the rows were read from.
    rows.first = first;
    rows.last = last;
    return true;
}

bool LoadItem(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    switch (file.GetBlockType(index)) {
    case btPureDataAddition:
        // Value i goes to row i, and the pause goes to the row after the values, where ComposeItem
        // reads it.
        return LoadMappedRows(file, index, {0, 1, 2, kRowFromPause}, rows);
    case btTurboDataAddition:
        return LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5, 6, kRowFromPause}, rows);
    case btPureTone:
        return LoadMappedRows(file, index, {0, 1}, rows);
    case btTapePause:
    case btLoop:
    case btJumpToBlock:
    case btPulseTextSequence:
        return LoadMappedRows(file, index, {0}, rows);
    case btStopTape:
    case btStopTapeIn48k:
    case btLoopEnd:
    case btReturn:
        // An empty mapping loads no value rows for items that have no values.
        return LoadMappedRows(file, index, {}, rows);
    case btPulseSequence:
    case btCallBlock:
        // Pulse and call items have one value each; select items have two, the number and the
        // title.
        return LoadRepeatedItems(file, index, 1, rows);
    case btSelectBlock:
        return LoadRepeatedItems(file, index, 2, rows);
    default:
        return false;
    }
}

// --- recordings with their own encodings ---------------------------------------

bool ComposeRecording(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    switch (in.type) {
    // Rows 1 and 2 are the values and row 3 is the pause; row 0 is the data.
    case btDirectRecording:
        // Without a byte there are no bits used in the last one.
        out.AddDataBlock(btDirectRecording, false, in.data, v.Pause(3),
                         {v.Number(1), in.data.empty() ? 0 : v.Number(2)});
        return true;
    case btC64RomData: {
        // Args follow row order 1..17: eight numbers, the XOR-bit text (an empty row becomes
        // "none"), seven numbers and the bit order. The pause comes from row 18, and LoadRecording
        // undoes both text conversions.
        TBlockArgs args;
        for (std::size_t row = 1; row <= 8; ++row)
            args.emplace_back(v.Number(row));
        args.emplace_back(v.Text(9).empty() ? std::string(kNoXorBit) : v.Text(9));
        for (std::size_t row = 10; row <= 16; ++row)
            args.emplace_back(v.Number(row));
        args.emplace_back(kBitOrders[v.Number(17) & 1]);
        out.AddDataBlock(btC64RomData, false, in.data, v.Pause(18), args);
        return true;
    }
    case btC64TurboData:
        // Row 4 chooses where the extra bit plays and row 9 the bit order, each by its low bit;
        // the pause is row 12.
        out.AddDataBlock(btC64TurboData, false, in.data, v.Pause(12),
                         {v.Number(1), v.Number(2), v.Number(3), kBitPlayings[v.Number(4) & 1],
                          v.Number(5), v.Number(6), v.Number(7), v.Number(8),
                          kBitOrders[v.Number(9) & 1], v.Number(10), v.Number(11)});
        return true;
    default:
        return false;
    }
}

bool LoadRecording(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    constexpr int data = kRowFromData;
    constexpr int pause = kRowFromPause;
    switch (file.GetBlockType(index)) {
    case btDirectRecording:
        // Row 0 comes from the data, the values fill the middle rows in order and the pause fills
        // the last row.
        return LoadMappedRows(file, index, {data, 0, 1, pause}, rows);
    case btC64RomData:
        if (!LoadMappedRows(file, index,
                            {data, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, pause},
                            rows))
            return false;
        // Value 8, now in row 9, is the XOR-bit text, and "none" goes back to an empty row. Value
        // 16, in row 17, goes back to a bit-order index.
        if (rows.texts[9] == kNoXorBit) rows.texts[9].clear();
        rows.texts[17] = DecimalText(TextIndex({kBitOrders[0], kBitOrders[1]}, rows.texts[17]));
        return true;
    case btC64TurboData:
        if (!LoadMappedRows(file, index, {data, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, pause}, rows))
            return false;
        // Rows 4 and 9 get the indices that ComposeRecording reads with & 1; an unknown text gives
        // 0.
        rows.texts[4] = DecimalText(TextIndex({kBitPlayings[0], kBitPlayings[1]}, rows.texts[4]));
        rows.texts[9] = DecimalText(TextIndex({kBitOrders[0], kBitOrders[1]}, rows.texts[9]));
        return true;
    default:
        return false;
    }
}

// --- generalized data and its symbol lists ---------------------------------------

int MaxPulses(const std::vector<TSymbolLine>& symbols) {
    // Returns the most pulses held by any one symbol; an empty list gives 0.
    std::size_t most = 0;
    for (const TSymbolLine& symbol : symbols)
        most = std::max(most, symbol.pulses.size());
    return static_cast<int>(most);
}

void AddSymbols(TSpectrumFile& out, TBlockTypeId type, const std::vector<TSymbolLine>& symbols,
                bool joinFirst) {
    // Symbols are numbered from 0 by position. Only the first item's joining depends on joinFirst;
    // each later item joins the one before it.
    for (std::size_t i = 0; i < symbols.size(); ++i)
        out.AddItem(type, joinFirst || i > 0,
                    {static_cast<int>(i), TzxPolarityText(symbols[i].polarity),
                     PulseListTextOf(symbols[i].pulses)});
}

// The symbol stream "#s *r, #s": each entry a symbol of the list and its repeats.
struct TStreamEntry {
    // Index into the pilot symbol list, checked against its size when parsed.
    int symbol = 0;
    // Repeat count in 0..65535; a count of 1 is left out of the text.
    int repeats = 1;
};
std::optional<std::vector<TStreamEntry>> ParseSymbolStream(std::string_view text,
                                                           std::size_t symbolCount) {
    std::vector<TStreamEntry> entries;
    if (text.starts_with("{")) return entries; // only the summary: no stream yet
    std::size_t start = 0;
    // Entries are separated by commas, and empty ones, such as after a trailing comma, are
    // skipped. "#0 *3, #1" gives {0, 3} and {1, 1}.
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        if (entry.front() != '#') return std::nullopt;
        std::size_t star = entry.find('*');
        // The symbol number is the text between "#" and the star, or the rest of the entry when
        // there is no star.
        auto symbol = ParseDecimal(TrimBlanks(
            entry.substr(1, star == std::string_view::npos ? std::string_view::npos : star - 1)));
        std::optional<std::int64_t> repeats = std::int64_t{1};
        if (star != std::string_view::npos)
            repeats = ParseDecimal(TrimBlanks(entry.substr(star + 1)));
        // The symbol must be below symbolCount, so with no pilot symbols any entry is refused; a
        // repeat count of 0 passes.
        if (!symbol || !repeats || *symbol < 0 ||
            static_cast<std::size_t>(*symbol) >= symbolCount || *repeats < 0 || *repeats > 65535)
            return std::nullopt;
        entries.push_back({static_cast<int>(*symbol), static_cast<int>(*repeats)});
    }
    return entries;
}

// Inverse of ParseSymbolStream: repeat counts of 1 are left out, so {0, 3}, {1, 1} gives "#0 *3,
// #1".
std::string SymbolStreamText(const std::vector<TStreamEntry>& entries) {
    std::string text;
    for (const TStreamEntry& entry : entries) {
        if (!text.empty()) text += ", ";
        text += "#" + DecimalText(entry.symbol);
        if (entry.repeats != 1) text += " *" + DecimalText(entry.repeats);
    }
    return text;
}

// The leading "{" makes ParseSymbolStream treat the row as no stream, and makes ComposeGeneralized
// read the number as a stated total.
std::string SymbolSummary(std::int64_t total) {
    return "{" + DecimalText(total) + " total symbols}";
}

// Returns the smallest bit count whose power of two reaches symbolCount. 2 gives 1, 3 and 4 give
// 2, and 5 gives 3; 0 and 1 give 0.
int BitsPerSymbol(std::size_t symbolCount) {
    int bits = 0;
    while ((std::size_t{1} << bits) < symbolCount)
        ++bits;
    return bits;
}

bool ComposeGeneralized(TSpectrumFile& out, const TComposeInput& in) {
    // Rows: 0 pilot symbol lines, 1 pilot symbol stream, 2 data symbol lines, 3 data summary, 4
    // pause.
    const TRowValues& v = in.rows;
    auto pilotSymbols = ParseSymbolLines(v.Text(0));
    auto dataSymbols = ParseSymbolLines(v.Text(2));
    if (!pilotSymbols || !dataSymbols)
        return Refuse(in.prompt, "Invalid durations and/or repeat value found!");
    // The stream is checked against the pilot symbols, so a stream given without pilot symbols
    // fails here.
    auto stream = ParseSymbolStream(v.Text(1), pilotSymbols->size());
    if (!stream) return Refuse(in.prompt, "Invalid durations and/or repeat value found!");
    if (pilotSymbols->empty() && dataSymbols->empty())
        return Refuse(in.prompt, "At least a pilot/sync or data definition needed!");
    // All checks run before any item is added, so a refusal adds nothing.
    if (!pilotSymbols->empty() && stream->empty())
        return Refuse(in.prompt, "At least 1 pilot/sync symbol needed!");
    // Data needs at least two symbols, which also keeps bitsPerSymbol at 1 or more for the
    // division below.
    if (!dataSymbols->empty() && dataSymbols->size() < 2)
        return Refuse(in.prompt, "At least 2 data symbols needed!");
    if (!dataSymbols->empty() && in.data.empty()) return Refuse(in.prompt, "Missing data symbols!");
    const int pause = v.Pause(4);
    // The pilot part is a header holding the stream's entry count and the longest symbol, then its
    // symbols, then the stream text, each joined to the header.
    if (!pilotSymbols->empty()) {
        out.AddItem(btGeneralizedPilotSync, false,
                    {static_cast<std::int64_t>(stream->size()), MaxPulses(*pilotSymbols)}, pause);
        AddSymbols(out, btPilotSyncSymbol, *pilotSymbols, true);
        out.AddItem(btPilotSyncDataStream, true, {SymbolStreamText(*stream)});
    }
    if (!dataSymbols->empty()) {
        const int bitsPerSymbol = BitsPerSymbol(dataSymbols->size());
        // By default the total is the number of whole symbols in the data. For example, 5 bytes
        // with 5 symbols (3 bits) give 40 / 3 = 13.
        const std::int64_t bytesBits = static_cast<std::int64_t>(in.data.size()) * 8;
        // The summary keeps a count that leaves bits of the last byte unused.
        std::int64_t total = bytesBits / bitsPerSymbol;
        const std::string summary = v.Text(3);
        // A count stated as "{n total symbols}" replaces the default only if it is positive and
        // rounds up to the data's byte count. With 5 bytes and 3 bits, 11 gives (33 + 7) / 8 = 5
        // and is kept, while 14 gives 6 and is ignored.
        if (summary.starts_with("{")) {
            // substr(1, find(' ') - 1) takes the text between "{" and the first space.
            auto stated = ParseDecimal(
                TrimBlanks(std::string_view(summary).substr(1, summary.find(' ') - 1)));
            if (stated && *stated > 0 &&
                (*stated * bitsPerSymbol + 7) / 8 == static_cast<std::int64_t>(in.data.size()))
                total = *stated;
        }
        // The data header joins the pilot part when there is one. Its values are the total, the
        // longest symbol, the total bits and the bits per symbol, and the data bytes follow as a
        // joined stream item.
        out.AddItem(btGeneralizedData, !pilotSymbols->empty(),
                    {total, MaxPulses(*dataSymbols), total * bitsPerSymbol, bitsPerSymbol}, pause);
        AddSymbols(out, btDataSymbol, *dataSymbols, true);
        out.AddDataBlock(btGeneralizedDataStream, true, in.data, -1);
    }
    return true;
}

// Advances the caller's at past every item of the given type, so the caller resumes at the next
// item. Items with fewer than three values are skipped, an unreadable polarity becomes 0 and an
// unreadable pulse list becomes empty. Lines are joined with CR LF, which TextLines splits again.
std::string SymbolLinesOf(const TSpectrumFile& file, int& at, int last, TBlockTypeId type) {
    std::string text;
    while (at <= last && file.GetBlockType(at) == type) {
        TBlockValues values = BlockValuesOf(file, at);
        if (values.size() >= 3) {
            TSymbolLine symbol;
            symbol.polarity = TzxPolarityValue(values[1]).value_or(0);
            symbol.pulses = ParsePulseList(values[2]).value_or(std::vector<int>{});
            if (!text.empty()) text += "\r\n";
            text += SymbolLineText(DecimalOr(values[0], 0), symbol);
        }
        ++at;
    }
    return text;
}

bool LoadGeneralized(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Searches the group for the first pilot or data header; a group without either fails to load.
    TBlockGroup group = file.GetBlockGroup(index);
    int at = group.first;
    while (at <= group.last && file.GetBlockType(at) != btGeneralizedPilotSync &&
           file.GetBlockType(at) != btGeneralizedData)
        ++at;
    if (at > group.last) return false;
    rows.first = at;
    // The defaults are empty symbol lines and "{0 total symbols}" in the stream and summary rows,
    // which ComposeGeneralized reads as no stream and no stated count.
    rows.texts = {"", SymbolSummary(0), "", SymbolSummary(0), PauseRowText(file, at)};
    if (file.GetBlockType(at) == btGeneralizedPilotSync) {
        ++at;
        rows.texts[0] = SymbolLinesOf(file, at, group.last, btPilotSyncSymbol);
        if (at <= group.last && file.GetBlockType(at) == btPilotSyncDataStream) {
            TBlockValues values = BlockValuesOf(file, at);
            // Only the first value, the stream text, is loaded.
            if (!values.empty()) rows.texts[1] = values[0];
            ++at;
        }
    }
    // rows.last ends at the last item read; it is moved again below if a data part follows.
    rows.last = at - 1;
    if (at <= group.last && file.GetBlockType(at) == btGeneralizedData) {
        TBlockValues values = BlockValuesOf(file, at);
        // The data header's pause replaces the pilot header's pause.
        rows.texts[4] = PauseRowText(file, at);
        // Value 0 is the stored total, shown as a summary so that recomposing keeps it while it
        // still fits the data.
        if (!values.empty()) rows.texts[3] = SymbolSummary(DecimalOr(values[0], 0));
        ++at;
        rows.texts[2] = SymbolLinesOf(file, at, group.last, btDataSymbol);
        if (at <= group.last && file.GetBlockType(at) == btGeneralizedDataStream) {
            rows.data = file.GetBlockDataCopy(at);
            ++at;
        }
        rows.last = at - 1;
    }
    return true;
}

// A symbol list alone, as the nested symbol editors compose it.
bool ComposeSymbolList(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    std::vector<TSymbolLine> symbols;
    // Rows pair up from row 1: a polarity number, kept to 0..3 by & 3, and its pulse list.
    for (std::size_t row = 1; row + 1 < v.Count(); row += 2) {
        auto pulses = ParsePulseList(v.Text(row + 1));
        if (!pulses) return Refuse(in.prompt, "Invalid durations and/or repeat value found!");
        // A symbol without pulses is no symbol.
        if (!pulses->empty()) symbols.push_back({v.Number(row) & 3, *pulses});
    }
    // A data list with no symbols at all fails this check first.
    if (in.type == btDataSymbol && symbols.size() < 2)
        return Refuse(in.prompt, "There must be at least two data symbols!");
    if (symbols.empty()) return Refuse(in.prompt, "There must be at least one pilot/sync symbol!");
    // false starts a new group, and AddSymbols renumbers the symbols from 0.
    AddSymbols(out, in.type, symbols, false);
    return true;
}

bool LoadSymbolList(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Each item holds three values: its number, its polarity text and its pulse list.
    if (!LoadRepeatedItems(file, index, 3, rows)) return false;
    // Drop the symbol numbers; the rows hold polarity (by index) and pulses.
    std::vector<std::string> texts = {rows.texts[0]};
    // {"2", n0, p0, l0, n1, p1, l1} becomes {"2", P0, l0, P1, l1}, where P is the polarity's
    // index; this is the layout ComposeSymbolList reads.
    for (std::size_t i = 1; i + 2 < rows.texts.size(); i += 3) {
        texts.push_back(DecimalText(TzxPolarityValue(rows.texts[i + 1]).value_or(0)));
        texts.push_back(rows.texts[i + 2]);
    }
    rows.texts = std::move(texts);
    return true;
}

// Maps each block type to its compose and load pair. The generalized-data entry is keyed by
// btUnused256, and its functions handle a whole pilot and data group.
constexpr TComposerBuilder kBuilders[] = {
    {btPureDataAddition, ComposeItem, LoadItem},
    {btTurboDataAddition, ComposeItem, LoadItem},
    {btPureTone, ComposeItem, LoadItem},
    {btPulseTextSequence, ComposeItem, LoadItem},
    {btPulseSequence, ComposeItem, LoadItem},
    {btTapePause, ComposeItem, LoadItem},
    {btStopTape, ComposeItem, LoadItem},
    {btStopTapeIn48k, ComposeItem, LoadItem},
    {btJumpToBlock, ComposeItem, LoadItem},
    {btLoop, ComposeItem, LoadItem},
    {btLoopEnd, ComposeItem, LoadItem},
    {btCallBlock, ComposeItem, LoadItem},
    {btReturn, ComposeItem, LoadItem},
    {btSelectBlock, ComposeItem, LoadItem},
    {btDirectRecording, ComposeRecording, LoadRecording},
    {btC64RomData, ComposeRecording, LoadRecording},
    {btC64TurboData, ComposeRecording, LoadRecording},
    {btUnused256, ComposeGeneralized, LoadGeneralized},
    {btPilotSyncSymbol, ComposeSymbolList, LoadSymbolList},
    {btDataSymbol, ComposeSymbolList, LoadSymbolList},
};

} // namespace

// Linear search; a type that is not listed gives nullptr.
const TComposerBuilder* FindTapeItemBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
