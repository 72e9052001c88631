// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composerrowkinds.h"

#include "editors/composer/pulsetexts.h"
#include "editors/composerdropdowns.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <array>

namespace {

// Used to round a byte count up to whole mebibytes in LargeDataQuestion.
constexpr std::size_t kMegabyte = 1024 * 1024;

// A negative count is clamped to zero, so the result is an empty string rather than a cast to a
// huge size.
std::string Repeated(char c, int count) {
    return std::string(static_cast<std::size_t>(std::max(count, 0)), c);
}

// The value after "key" up to the next ";" or the line's end, trimmed.
std::string FieldAfter(std::string_view line, std::string_view key) {
    // Only the first occurrence of key counts, and a missing key gives an empty string. For
    // example, "POKE 23296,12; RAM:8; Old:0" with key "RAM:" leaves " 8; Old:0", is cut at ";" to
    // " 8", and is trimmed to "8". Only spaces are trimmed.
    std::size_t at = line.find(key);
    if (at == std::string_view::npos) return {};
    line.remove_prefix(at + key.size());
    line = line.substr(0, line.find(';'));
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return std::string(line);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // CR and LF both end a line, so a CRLF pair produces an empty piece between them. That
        // piece is dropped, like any blank line.
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Sets the count row, then fills each entry's rows from fields.
bool LoadEntries(TComposerModel& model, const std::vector<std::vector<std::string>>& entries) {
    if (entries.empty() || !model.Type()) return false;
    const int group = model.Type()->repeatGroup;
    // The count row is taken to be the row before the last group rows, so this relies on the model
    // holding exactly one entry of the repeat group when it is called. For example, 5 POKE rows
    // with a group of 4 give row 0.
    const int countRow = model.RowCount() - group - 1;
    if (group <= 0 || countRow < 0) return false;
    // The count is set first so that the repeat group is rebuilt to entries.size() entries. Only
    // then do the rows written below exist. Field f of entry e lands at countRow+1+e*group+f,
    // fields beyond group are ignored, and a refused SetValue is not reported.
    model.SetValue(countRow, DecimalText(static_cast<std::int64_t>(entries.size())));
    for (std::size_t e = 0; e < entries.size(); ++e)
        for (std::size_t f = 0; f < entries[e].size() && f < static_cast<std::size_t>(group); ++f)
            model.SetValue(countRow + 1 + static_cast<int>(e) * group + static_cast<int>(f),
                           entries[e][f]);
    return true;
}

} // namespace

// The key is the value the row stores, not the list position, so two items with the same text
// still give different keys.
std::vector<TValueChoice> ValueKindChoices(TValueKind kind, int hardwareType) {
    const TDropDown list = DropDownOf(kind, hardwareType);
    std::vector<TValueChoice> choices;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const int index = static_cast<int>(i);
        // A TRDHEADTYPE row holds its letter, the other rows the entry's value.
        std::string key = kind == vkTrdHeadType ? std::string(1, TrdHeadTypeLetter(index))
                                                : DecimalText(list.ValueOf(index));
        choices.push_back({std::move(key), list.items[i]});
    }
    return choices;
}

bool ValueKindHasChoices(TValueKind kind) {
    // Every hardware type knows at least one identifier.
    return !ValueKindChoices(kind).empty();
}

// Any kind not listed here has no "..." action.
TValueAction ValueKindAction(TValueKind kind) {
    switch (kind) {
    case vkBlock:
        return TValueAction::chooseBlock;
    case vkDskAttr:
    case vkMgtAttr:
        return TValueAction::fileAttributes;
    case vkZ80Sna:
    case vkRead:
        return TValueAction::chooseFile;
    case vkPulseSequence:
    case vkPulseSequence255:
    case vkPilotSymbolSeq:
    case vkDataSymbolSeq:
        return TValueAction::pulseSequence;
    case vkUlaPalette:
        return TValueAction::ulaPalette;
    case vkUlaBytes:
        return TValueAction::ulaBytes;
    case vkPokes:
        return TValueAction::pokes;
    case vkPulseSymbol:
        return TValueAction::pilotSymbols;
    case vkDataSymbol:
        return TValueAction::dataSymbols;
    case vkTextBlock:
    case vkAsciiBlock:
        return TValueAction::textLines;
    default:
        return TValueAction::none;
    }
}

// vkAsciiBlock shares the textLines action but is not listed here, so its row stays one line high.
bool ValueKindIsMultiLine(TValueKind kind) {
    switch (kind) {
    case vkTextBlock:
    case vkPokes:
    case vkPulseSymbol:
    case vkDataSymbol:
        return true;
    default:
        return false;
    }
}

std::string ValueKindInputMask(TValueKind kind, int maxLength, std::string_view currentText,
                               bool readFileName) {
    // A READ row holding a file name fixes the data-length cell: every character of the current
    // text is escaped, so the mask accepts only that text. For example, "1234" becomes "\1\2\3\4".
    // vkUlaBytes is excluded from this.
    if (readFileName && DataLengthMaximum(kind) > 0 && kind != vkUlaBytes) {
        std::string mask;
        for (char c : currentText) {
            mask += '\\';
            mask += c;
        }
        return mask;
    }
    switch (kind) {
    case vkName:
    case vkIdentName10:
    case vkMgtName:
        return Repeated('C', 10);
    case vkIdentName16:
        return Repeated('C', 16);
    case vkDskName:
        return ">CCCCCCCC.CCC";
    case vkTrdName:
        return Repeated('C', 8);
    case vkMsxName:
        return Repeated('C', 6);
    case vkAdr:
    case vkWord:
    case vkPause:
    case vkOptWord:
    case vkMsxWord:
    case vkDataWord:
        return "99999";
    case vkQuad:
    case vkDataQuad:
        return "9999999999";
    case vkTriple:
    case vkDataTriple:
        return "99999999";
    case vkNumberArrayVar:
        return ">L<()";
    case vkCharArrayVar:
        return ">L<$()";
    case vkLine:
    case vkBlock:
        return "9999";
    case vkByte:
    case vkHeadType:
    case vkSequence255:
    case vkSequence256:
    case vkIntFreq:
    case vkScreenRefresh:
    case vkPokeByte:
    case vkXChars:
    case vkYChars:
    case vkTrdHeadType:
        return "999";
    case vkHexByte:
    case vkMgtAttr:
        return "CC";
    case vkDskAttr:
        return "CCC";
    case vkIntDiv3500:
        return "999999";
    case vkText:
        return maxLength > 0 ? Repeated('C', maxLength) : std::string();
    default:
        break;
    }
    // For kinds not listed above, a non-negative range up to 9 gives one digit and up to 99 gives
    // two. For example, vkRamPage 0..7 gives "9" and vkHardwareId 0..99 gives "99". A range that
    // allows negatives, such as vkTrdExtent -1..255, or a larger range gets no mask.
    if (std::optional<TValueRange> range = ValueKindRange(kind); range && range->minimum >= 0) {
        if (range->maximum <= 9) return "9";
        if (range->maximum <= 99) return "99";
    }
    return {};
}

bool FollowHardwareType(TComposerModel& model, int typeRow) {
    // The ID row must directly follow the type row; any other layout changes nothing.
    if (typeRow < 0 || typeRow + 1 >= model.RowCount()) return false;
    const std::vector<TComposerRow>& rows = model.Rows();
    if (rows[static_cast<std::size_t>(typeRow)].kind != vkHardwareType ||
        rows[static_cast<std::size_t>(typeRow + 1)].kind != vkHardwareId)
        return false;
    const int type = static_cast<int>(ValueNumber(model.Value(typeRow)));
    const std::string id = model.Value(typeRow + 1);
    // An ID that the new type lists as a choice key is kept. Otherwise it is reset to "0", and the
    // result of that SetValue is returned.
    for (const TValueChoice& choice : ValueKindChoices(vkHardwareId, type))
        if (choice.key == id) return false;
    return model.SetValue(typeRow + 1, "0");
}

// For example, 5,000,000 bytes gives (5,000,000 + 1,048,575) / 1,048,576 = 5, so the question says
// "about 5 MB".
std::string LargeDataQuestion(std::size_t newSize) {
    return "A data block of " + DecimalText(static_cast<std::int64_t>(newSize)) +
           " bytes needs about " +
           DecimalText(static_cast<std::int64_t>((newSize + kMegabyte - 1) / kMegabyte)) +
           " MB of memory. Do you want to create it?";
}

std::string PokeLines(const TComposerModel& pokes) {
    std::string lines;
    const std::vector<TComposerRow>& rows = pokes.Rows();
    constexpr std::size_t kPokeRows = 4; // address, value, RAM page, old value
    // Row 0 is the count row and each POKE occupies four rows from row 1 on. An incomplete last
    // group is skipped, and the separator goes only between lines.
    for (std::size_t i = 1; i + kPokeRows <= rows.size(); i += kPokeRows) {
        if (!lines.empty()) lines += kRowLineSeparator;
        lines += "POKE " + rows[i].text + "," + rows[i + 1].text + "; RAM:" + rows[i + 2].text +
                 "; Old:" + rows[i + 3].text;
    }
    return lines;
}

std::string SymbolLines(const TComposerModel& symbols) {
    std::string lines;
    const std::vector<TComposerRow>& rows = symbols.Rows();
    constexpr std::size_t kSymbolRows = 2; // polarity, pulses
    int number = 0;
    // This uses the same layout with two rows per symbol, numbered from 0. A pulse text that does
    // not parse leaves the symbol's pulses at their default.
    for (std::size_t i = 1; i + kSymbolRows <= rows.size(); i += kSymbolRows) {
        if (!lines.empty()) lines += kRowLineSeparator;
        TSymbolLine symbol;
        symbol.polarity = static_cast<int>(ValueNumber(rows[i].text));
        if (auto pulses = ParsePulseList(rows[i + 1].text)) symbol.pulses = *pulses;
        lines += SymbolLineText(number++, symbol);
    }
    return lines;
}

bool LoadPokeLines(TComposerModel& pokes, std::string_view text) {
    std::vector<std::vector<std::string>> entries;
    // A line not starting with "POKE " or lacking a comma is skipped. For example, "POKE 23296,12;
    // RAM:8; Old:0" gives {"23296","12","8","0"}. The address is taken untrimmed, and every field
    // is normalised later by SetValue. When no line parses, the empty list makes LoadEntries
    // return false.
    for (std::string_view line : SplitLines(text)) {
        if (!line.starts_with("POKE ")) continue;
        std::string_view rest = line.substr(5);
        std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) continue;
        std::string address(rest.substr(0, comma));
        std::string value = FieldAfter(rest, ",");
        entries.push_back({address, value, FieldAfter(line, "RAM:"), FieldAfter(line, "Old:")});
    }
    return LoadEntries(pokes, entries);
}

bool LoadSymbolLines(TComposerModel& symbols, std::string_view text) {
    std::optional<std::vector<TSymbolLine>> parsed = ParseSymbolLines(text);
    // A text that fails to parse as a whole leaves the model untouched.
    if (!parsed) return false;
    std::vector<std::vector<std::string>> entries;
    for (const TSymbolLine& symbol : *parsed)
        entries.push_back({DecimalText(symbol.polarity), PulseListTextOf(symbol.pulses)});
    return LoadEntries(symbols, entries);
}

