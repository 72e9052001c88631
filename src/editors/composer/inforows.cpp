// SPDX-License-Identifier: GPL-3.0-or-later
// Information items from the composer's rows: texts, messages, archive and
// hardware info, emulation info and POKE trainers, with the text limits that
// the players of these blocks show.

#include "editors/composer/composerbuilder.h"
#include "editors/composer/pulsetexts.h"

#include "formats/tape/tzxtables.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Cut shortens every stored item text to this many characters. The limit questions only warn, so
// text the user accepts past them is still cut here.
constexpr std::size_t kMaxItemText = 255;
// The characters per line that the questions check for texts, group names, messages and trainer
// descriptions.
constexpr std::size_t kTitleWidth = 30;
constexpr std::size_t kMessageLines = 8;
// Archive class 11 in the rows stands for archive id 0xFF in the item. ArchiveIdOfClass maps it
// one way and LoadInfo maps it back, so the two must stay paired.
constexpr int kCommentArchiveClass = 11;
constexpr int kCommentArchiveId = 0xFF;

// For width 30 and 1 line this gives "You should not use more than 30 characters. Create block
// anyway?". For 8 lines it adds " per line and more than 8 lines" before the full stop.
std::string LimitQuestion(std::size_t width, std::size_t lines) {
    std::string text =
        "You should not use more than " + DecimalText(static_cast<int>(width)) + " characters";
    if (lines > 1)
        text += " per line and more than " + DecimalText(static_cast<int>(lines)) + " lines";
    return text + ". Create block anyway?";
}

// Passes the check on to AcceptTextLimits and returns its answer. An empty question means the
// default one built from width and lines is asked.
bool AcceptLimits(TPrompt& prompt, std::string_view text, std::size_t width, std::size_t lines,
                  std::string_view question = {}) {
    return AcceptTextLimits(prompt, text, width, lines,
                            question.empty() ? LimitQuestion(width, lines) : std::string(question));
}

std::string Cut(std::string text) {
    if (text.size() > kMaxItemText) text.resize(kMaxItemText);
    return text;
}

// Class 11 becomes 0xFF, and every other class passes through unchanged, so 3 stays 3.
int ArchiveIdOfClass(int archiveClass) {
    return archiveClass == kCommentArchiveClass ? kCommentArchiveId : archiveClass;
}

// Turns the rows into the items of one info block type. It returns false when the user declines a
// limit question, before any item is added, and for types not handled here.
bool ComposeInfo(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    switch (in.type) {
    case btGroupStart:
    case btText:
        // Group names and texts are checked as one line of 30 characters.
        if (!AcceptLimits(in.prompt, v.Text(0), kTitleWidth, 1)) return false;
        out.AddItem(in.type, false, {Cut(v.Text(0))});
        return true;
    // Descriptions and browse points are cut to 255 characters without any question.
    case btDescription:
    case btBrowsePoint:
        out.AddItem(in.type, false, {Cut(v.Text(0))});
        return true;
    case btGroupEnd:
        out.AddItem(btGroupEnd, false, {});
        return true;
    case btMessage:
        if (!AcceptLimits(in.prompt, v.Text(0), kTitleWidth, kMessageLines)) return false;
        // Only the low byte of the second row is stored, so 300 becomes 44.
        out.AddItem(btMessage, false, {Cut(v.Text(0)), v.Number(1) & 0xFF});
        return true;
    case btArchiveInfo:
        // Row 0 holds the item count that LoadInfo writes, and class/text pairs follow from row 1.
        // The loop needs both rows of a pair, so a trailing unpaired row is skipped. The second
        // argument is false only for the first pair.
        for (std::size_t row = 1; row + 1 < v.Count(); row += 2)
            out.AddItem(btArchiveInfo, row > 1,
                        {TzxArchiveName(ArchiveIdOfClass(v.Number(row))), Cut(v.Text(row + 1))});
        return true;
    case btHardwareInfo:
        // Rows come in triples of type, id and relation. The relation row is 1-based, so 1 selects
        // relation text 0, and LoadInfo adds the 1 back.
        for (std::size_t row = 1; row + 2 < v.Count(); row += 3) {
            TTzxHardwareNames names = TzxHardwareNames(v.Number(row), v.Number(row + 1), true);
            out.AddItem(btHardwareInfo, row > 1,
                        {names.type, names.id, TzxRelationText(v.Number(row + 2) - 1)});
        }
        return true;
    default:
        return false;
    }
}

// Fills the rows for editing an existing item, in the same layout that ComposeInfo reads.
bool LoadInfo(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    const TBlockTypeId type = file.GetBlockType(index);
    switch (type) {
    case btGroupStart:
    case btText:
    case btDescription:
    case btBrowsePoint:
        // Single-text items map item value 0 to row 0, and messages also map value 1 to row 1.
        return LoadMappedRows(file, index, {0}, rows);
    case btGroupEnd:
        return LoadMappedRows(file, index, {}, rows);
    case btMessage:
        return LoadMappedRows(file, index, {0, 1}, rows);
    case btArchiveInfo:
    case btHardwareInfo:
        break;
    default:
        return false;
    }
    // Walks back over earlier items of the same type and block number, so editing any item of an
    // archive or hardware block reloads the whole block from its first item.
    int first = index;
    while (first > 0 && file.GetBlockType(first - 1) == type &&
           file.GetBlockNumber(first - 1) == file.GetBlockNumber(index))
        --first;
    const int last = LastOfRun(file, first, type);
    rows.first = first;
    rows.last = last;
    // Row 0 gets this count, which matches ComposeInfo starting its pairs and triples at row 1.
    rows.count = last - first + 1;
    rows.texts = {DecimalText(rows.count)};
    for (int i = first; i <= last; ++i) {
        TBlockValues values = BlockValuesOf(file, i);
        if (type == btArchiveInfo) {
            // An item with fewer than two values makes the whole load fail, with rows already
            // partly filled.
            if (values.size() < 2) return false;
            // An archive name that TzxArchiveId does not know falls back to the comment id, so it
            // reloads as class 11.
            const int id = TzxArchiveId(values[0]).value_or(kCommentArchiveId);
            rows.texts.push_back(DecimalText(id == kCommentArchiveId ? kCommentArchiveClass : id));
            rows.texts.push_back(values[1]);
        } else {
            if (values.size() < 3) return false;
            TTzxHardwareBytes bytes = TzxHardwareBytes(values[0], values[1]);
            rows.texts.push_back(DecimalText(bytes.type));
            rows.texts.push_back(DecimalText(bytes.id));
            // Adds 1 to the relation value so that ComposeInfo's minus 1 gets back the same
            // relation.
            rows.texts.push_back(DecimalText(TzxRelationValue(values[2]) + 1));
        }
    }
    return true;
}

// --- emulation info ------------------------------------------------------------

constexpr std::size_t kRefreshDelayRow = 9;
// LoadEmulation sizes its rows up to this index, so the flag rows, one per TzxEmulationFlags
// entry, have to stay below the refresh delay row.
constexpr std::size_t kFrequencyRow = 10;

// These four types together make up the items of one emulation block.
bool IsEmulationItem(TBlockTypeId type) {
    return type == btRRegisterEmulation || type == btLdirEmulation ||
           type == btVideoSynchronisation || type == btEmulationInfo;
}

// The items as the TZX reader makes them from the block's flags.
bool ComposeEmulation(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    std::span<const TTzxEmulationFlag> flags = TzxEmulationFlags();
    // Packs each flag row into its bit field. A 2-bit flag at bit 3 with row value 6 gives 6 & 3 =
    // 2, shifted to 16, and values wider than the field are masked off.
    int word = 0;
    for (std::size_t row = 0; row < flags.size(); ++row)
        word |= (v.Number(row) & ((1 << flags[row].width) - 1)) << flags[row].bit;
    auto yesNo = [word](int bit) { return (word >> bit) & 1 ? "Yes" : "No"; };
    // The three leading items come from bits 0 and 1 and from the word shifted down by 3. The
    // per-flag items follow, with only the first one passing false.
    out.AddItem(btRRegisterEmulation, false, {yesNo(0)});
    out.AddItem(btLdirEmulation, false, {yesNo(1)});
    out.AddItem(btVideoSynchronisation, false, {TzxVideoSyncText(word >> 3)});
    bool first = true;
    for (const TTzxEmulationFlag& flag : flags) {
        // 2-bit flags are shown as video sync text and 1-bit flags as Yes or No.
        std::string text = flag.width == 2 ? TzxVideoSyncText(word >> flag.bit) : yesNo(flag.bit);
        out.AddItem(btEmulationInfo, !first, {flag.name, text});
        first = false;
    }
    // Refresh delay and interrupt frequency are written straight from their rows and are not
    // packed into the word.
    out.AddItem(btEmulationInfo, true,
                {kTzxRefreshDelayName, DecimalText(v.Number(kRefreshDelayRow))});
    out.AddItem(btEmulationInfo, true,
                {kTzxInterruptFrequencyName, DecimalText(v.Number(kFrequencyRow))});
    return true;
}

// Reverse lookup over the four sync values. Text that matches none of them gives 0.
int VideoSyncValue(std::string_view text) {
    for (int value = 0; value < 4; ++value)
        if (TzxVideoSyncText(value) == text) return value;
    return 0;
}

// The backward walk stops on an R register item, because it checks the type at first. The forward
// walk stops before the next R register item, so that item starts another block's run.
bool LoadEmulation(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    int first = index;
    while (first > 0 && IsEmulationItem(file.GetBlockType(first - 1)) &&
           file.GetBlockType(first) != btRRegisterEmulation)
        --first;
    int last = first;
    while (last + 1 < file.Count() && IsEmulationItem(file.GetBlockType(last + 1)) &&
           file.GetBlockType(last + 1) != btRRegisterEmulation)
        ++last;
    std::span<const TTzxEmulationFlag> flags = TzxEmulationFlags();
    // Resets the rows to empty texts, so flags with no item in the run stay empty.
    rows.texts.assign(kFrequencyRow + 1, std::string());
    bool any = false;
    for (int i = first; i <= last; ++i) {
        // Only the info items are read. The three leading items hold values that the flag items
        // also carry.
        if (file.GetBlockType(i) != btEmulationInfo) continue;
        TBlockValues values = BlockValuesOf(file, i);
        // Items with fewer than two values are skipped rather than failing the load.
        if (values.size() < 2) continue;
        any = true;
        for (std::size_t row = 0; row < flags.size(); ++row)
            if (values[0] == flags[row].name)
                rows.texts[row] = flags[row].width == 2 ? DecimalText(VideoSyncValue(values[1]))
                                                        : (values[1] == "Yes" ? "1" : "0");
        if (values[0] == kTzxRefreshDelayName) rows.texts[kRefreshDelayRow] = values[1];
        if (values[0] == kTzxInterruptFrequencyName) rows.texts[kFrequencyRow] = values[1];
    }
    rows.first = first;
    rows.last = last;
    // Returns false when no usable info item was found, although first and last are set anyway.
    return any;
}

// --- POKE trainers ---------------------------------------------------------------

struct TPokeText {
    int address = 0;
    std::string value, page, old;
};

// With address 23606, value "0", page "?" and old "60" this gives "POKE 23606,0; RAM:?; Old:60",
// the exact form ParsePokeLines reads back.
std::string PokeLineText(const TPokeText& poke) {
    return "POKE " + DecimalText(poke.address) + "," + poke.value + "; RAM:" + poke.page +
           "; Old:" + poke.old;
}

// A value of a POKE: a byte, or "?" where the trainer asks for it.
bool PokeValueText(std::string_view text, int maximum, std::string& out) {
    // Blanks are trimmed and numbers are rewritten by DecimalText, so " 7 " is stored as "7".
    // Negative numbers and numbers over maximum are rejected.
    text = TrimBlanks(text);
    if (text == "?") {
        out = "?";
        return true;
    }
    auto value = ParseDecimal(text);
    if (!value || *value < 0 || *value > maximum) return false;
    out = DecimalText(*value);
    return true;
}

// Every line must have the PokeLineText form. A single bad line makes the whole text yield
// nullopt, not just that line.
std::optional<std::vector<TPokeText>> ParsePokeLines(std::string_view text) {
    std::vector<TPokeText> pokes;
    for (const std::string& line : TextLines(text)) {
        std::string_view rest = line;
        if (!rest.starts_with("POKE ")) return std::nullopt;
        // 5 is the length of "POKE ".
        rest.remove_prefix(5);
        std::size_t comma = rest.find(',');
        std::size_t ram = rest.find("; RAM:");
        std::size_t old = rest.find("; Old:");
        // find returns the first occurrence of each marker, and the markers must appear in the
        // order comma, RAM, Old.
        if (comma == std::string_view::npos || ram == std::string_view::npos ||
            old == std::string_view::npos || !(comma < ram && ram < old))
            return std::nullopt;
        TPokeText poke;
        auto address = ParseDecimal(TrimBlanks(rest.substr(0, comma)));
        if (!address || *address < 0 || *address > 65535) return std::nullopt;
        poke.address = static_cast<int>(*address);
        // 6 is the length of "; RAM:" and of "; Old:". The page is limited to 0..7, and value and
        // old to 0..255.
        if (!PokeValueText(rest.substr(comma + 1, ram - comma - 1), 255, poke.value) ||
            !PokeValueText(rest.substr(ram + 6, old - ram - 6), 7, poke.page) ||
            !PokeValueText(rest.substr(old + 6), 255, poke.old))
            return std::nullopt;
        pokes.push_back(std::move(poke));
    }
    return pokes;
}

bool ComposePokes(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    // Loose trainer pokes use the rows that LoadPokes writes for them: a count in row 0, then four
    // rows per poke.
    if (in.type == btTrainerPoke) {
        for (std::size_t row = 1; row + 3 < v.Count(); row += 4)
            out.AddItem(btTrainerPoke, row > 1,
                        {v.Number(row), v.Text(row + 1), v.Text(row + 2), v.Text(row + 3)});
        return true;
    }
    // The trainer list rows are the title in row 0 and the count in row 1, then description and
    // POKE text pairs from row 2.
    const char* question =
        "You should not use more than 30 characters for each description. Create block anyway?";
    bool asked = false;
    // Each text is first checked silently with a prompt that answers No, so fitting texts ask
    // nothing. The first over-long text asks the real prompt once. After an accepted answer, every
    // later text passes unchecked.
    auto accept = [&](std::string_view text) {
        if (asked) return true;
        TFixedPrompt quiet(TPromptAnswer::No);
        if (AcceptTextLimits(quiet, text, kTitleWidth, 1, question)) return true;
        asked = true;
        return AcceptLimits(in.prompt, text, kTitleWidth, 1, question);
    };
    if (!accept(v.Text(0))) return false;
    std::vector<std::vector<TPokeText>> trainers;
    for (std::size_t row = 2; row + 1 < v.Count(); row += 2) {
        if (!accept(v.Text(row))) return false;
        auto pokes = ParsePokeLines(v.Text(row + 1));
        // Every description is accepted and every POKE text parsed before any item is added, so a
        // refusal here leaves out unchanged.
        if (!pokes) return Refuse(in.prompt, "Invalid POKE found!");
        trainers.push_back(std::move(*pokes));
    }
    out.AddItem(btPokeTrainerList, false, {Cut(v.Text(0))});
    for (std::size_t t = 0; t < trainers.size(); ++t) {
        // Trainers are numbered from 1 in row order.
        out.AddItem(btTrainer, true, {static_cast<int>(t + 1), Cut(v.Text(2 + 2 * t))});
        for (const TPokeText& poke : trainers[t])
            out.AddItem(btTrainerPoke, true, {poke.address, poke.value, poke.page, poke.old});
    }
    return true;
}

bool LoadPokes(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    TBlockGroup group = file.GetBlockGroup(index);
    // A POKE whose group does not start with a trainer list is loaded as a loose run of pokes.
    if (file.GetBlockType(index) == btTrainerPoke &&
        file.GetBlockType(group.first) != btPokeTrainerList) {
        int first = index;
        while (first > group.first && file.GetBlockType(first - 1) == btTrainerPoke)
            --first;
        const int last = LastOfRun(file, first, btTrainerPoke);
        // Row 0 gets the count, then four values per poke. A poke with fewer than four values
        // fails the load.
        rows.texts = {DecimalText(last - first + 1)};
        rows.count = last - first + 1;
        for (int i = first; i <= last; ++i) {
            TBlockValues values = BlockValuesOf(file, i);
            if (values.size() < 4) return false;
            rows.texts.insert(rows.texts.end(), values.begin(), values.begin() + 4);
        }
        rows.first = first;
        rows.last = last;
        return true;
    }
    int at = group.first;
    if (file.GetBlockType(at) != btPokeTrainerList) return false;
    TBlockValues title = BlockValuesOf(file, at);
    // The "0" keeps the count's place and is overwritten once the trainers are counted.
    rows.texts = {title.empty() ? std::string() : title[0], "0"};
    rows.count = 0;
    ++at;
    // Each trainer item yields its description (value 1) and its pokes, joined with CRLF in
    // PokeLineText form so ComposePokes can parse them again.
    while (at <= group.last && file.GetBlockType(at) == btTrainer) {
        TBlockValues trainer = BlockValuesOf(file, at);
        rows.texts.push_back(trainer.size() >= 2 ? trainer[1] : std::string());
        std::string pokes;
        for (++at; at <= group.last && file.GetBlockType(at) == btTrainerPoke; ++at) {
            TBlockValues values = BlockValuesOf(file, at);
            if (values.size() < 4) return false;
            if (!pokes.empty()) pokes += "\r\n";
            // An address that does not parse is read as 0.
            pokes += PokeLineText({DecimalOr(values[0], 0), values[1], values[2], values[3]});
        }
        rows.texts.push_back(pokes);
        ++rows.count;
    }
    // The count row shows at least 1 even for a list without trainers, while rows.count stays 0.
    rows.texts[1] = DecimalText(std::max(rows.count, 1));
    rows.first = group.first;
    // The range ends at the last trainer or POKE read, so a block of another type stops it even
    // inside the group.
    rows.last = at - 1;
    return true;
}

// Emulation blocks are registered only under btEmulationInfo, and trainers under the list type and
// the POKE type.
constexpr TComposerBuilder kBuilders[] = {
    {btGroupStart, ComposeInfo, LoadInfo},
    {btGroupEnd, ComposeInfo, LoadInfo},
    {btText, ComposeInfo, LoadInfo},
    {btDescription, ComposeInfo, LoadInfo},
    {btBrowsePoint, ComposeInfo, LoadInfo},
    {btMessage, ComposeInfo, LoadInfo},
    {btArchiveInfo, ComposeInfo, LoadInfo},
    {btHardwareInfo, ComposeInfo, LoadInfo},
    {btEmulationInfo, ComposeEmulation, LoadEmulation},
    {btPokeTrainerList, ComposePokes, LoadPokes},
    {btTrainerPoke, ComposePokes, LoadPokes},
};

} // namespace

// Linear search. Types not handled in this table give nullptr.
const TComposerBuilder* FindInfoBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
