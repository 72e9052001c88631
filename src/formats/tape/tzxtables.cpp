// SPDX-License-Identifier: GPL-3.0-or-later
// The TZX vocabularies: messages, archive IDs, hardware tables, emulation
// flags and the texts made from pulse lists.

#include "tzxtables.h"

#include "model/codemessages.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// Looked up by TzxMessage. TooManyArchiveItems and TooManyArchiveInfoItems carry the same text, so
// a message alone does not tell those two codes apart.
constexpr TCodeMessages<TTzxResult> kMessages({
    {TTzxResult::Ok, ""},
    {TTzxResult::ReadError, "File read error!"},
    {TTzxResult::UnexpectedEnd, "Unexpected end of file!"},
    {TTzxResult::NoData, "Data block has no data!"},
    {TTzxResult::InvalidBlockType, "Invalid block type!"},
    {TTzxResult::InvalidHeaderLength, "Invalid header length!"},
    {TTzxResult::WriteError, "File write error!"},
    {TTzxResult::InvalidBlockLength, "Invalid block length!"},
    {TTzxResult::InternalError, "Internal error!"},
    {TTzxResult::TooManyPulses, "Too many pulses (max. 255)!"},
    {TTzxResult::PulseDuration, "Pulse duration mismatch (max. 65535)!"},
    {TTzxResult::PulseRepeats, "Pulse repeats mismatch (max. 255)!"},
    {TTzxResult::IllegalPulseString, "Illegal pulse sequence string!"},
    {TTzxResult::CswReadError, "CSW reading/extracting error!"},
    {TTzxResult::UnknownCswCompression, "Unknown CSW compression method!"},
    {TTzxResult::CswWriteError, "CSW writing error!"},
    {TTzxResult::StringTooLong, "Invalid string length (max. 255)!"},
    {TTzxResult::TooManyCalls, "Too many calls (max. 65535)!"},
    {TTzxResult::InvalidSignalLevel, "Invalid signal level!"},
    {TTzxResult::TooManyArchiveItems, "Too many archive info items (max. 255)!"},
    {TTzxResult::NoPulses, "Pulse string has no pulses!"},
    {TTzxResult::ArchiveInfoTooBig, "Archive info too big!"},
    {TTzxResult::TooManyHardwareIds, "Too many hardware ids (max. 255)!"},
    {TTzxResult::InvalidEmulationInfo, "Invalid emulation info parameters!"},
    {TTzxResult::InvalidSnapshotType, "Invalid snapshot type!"},
    {TTzxResult::BadSignature, "Bad signature!"},
    {TTzxResult::IllegalPulseValue, "Illegal pulse value (0..65535)!"},
    {TTzxResult::IllegalPolarity, "Illegal polarity value!"},
    {TTzxResult::MissingSymbol, "Missing generalized symbol!"},
    {TTzxResult::IllegalSymbolString, "Illegal generalized symbol string!"},
    {TTzxResult::BadSymbolIndex, "Bad generalized symbol index!"},
    {TTzxResult::InvalidGeneralized, "Invalid or incomplete generalized block!"},
    {TTzxResult::TooManySyncDefinitions, "Too many generalized sync definitions!"},
    {TTzxResult::TooManyDataDefinitions, "Too many generalized data definitions!"},
    {TTzxResult::MissingPokes, "Missing POKEs!"},
    {TTzxResult::PokeTrainerMismatch, "POKE trainer block mismatch!"},
    {TTzxResult::MissingPokeTrainer, "Missing POKE trainer!"},
    {TTzxResult::TooManyPokes, "Too many POKE definitions (max. 255)!"},
    {TTzxResult::InvalidPictureType, "Invalid picture type!"},
    {TTzxResult::InvalidCustomId, "Invalid custom block identification (max. 16 characters)!"},
    {TTzxResult::UnknownBlock, "Unknown TZX block!"},
    {TTzxResult::InvalidAddition, "Invalid additional block info!"},
    {TTzxResult::TooManyPilotSymbols, "Too many pilot sync symbols (max. 256)!"},
    {TTzxResult::OneSyncStream, "Needs only one sync data stream!"},
    {TTzxResult::TooManyDataSymbols, "Too many data symbols (max. 256)!"},
    {TTzxResult::OneDataStream, "Needs only one data stream!"},
    {TTzxResult::TooManySelections, "Too many select definitions (max. 255)!"},
    {TTzxResult::TooManyArchiveInfoItems, "Too many archive info items (max. 255)!"},
    {TTzxResult::EmptySymbol, "Empty pilot/sync symbol!"},
    {TTzxResult::EmptyStream, "Empty pilot/sync data stream!"},
    {TTzxResult::NotEnoughSymbols, "Not enough pulse symbols!"},
    {TTzxResult::InvalidMetaBlock, "Invalid meta block!"},
});

// One row of the archive-info vocabulary. An ID may appear in more than one row, which gives it
// several accepted names.
struct TArchiveName {
    int id;
    const char* name;
};

// Reading takes the first row of an ID; writing accepts every row.
constexpr TArchiveName kArchiveNames[] = {
    {0x00, "Title"},    {0x01, "Publisher"}, {0x01, "Software house"}, {0x02, "Author"},
    {0x03, "Year"},     {0x04, "Language"},  {0x05, "Type"},           {0x06, "Price"},
    {0x07, "Protection"}, {0x07, "Loader"},  {0x08, "Origin"},         {0xFF, "Comment"},
};

// One hardware type with its ID names. An ID's position in ids is its ID byte, and the first
// oldCount entries are the IDs older files may use.
struct THardwareType {
    int type;
    const char* name;
    int oldCount; // IDs known to files below version 1.20
    std::vector<const char*> ids;
};

// Built once on first call and returned by reference. Each row's position equals its type value (0
// to 16), and TzxHardwareNames and TzxHardwareBytes index the vector by type on that basis.
const std::vector<THardwareType>& HardwareTypes() {
    static const std::vector<THardwareType> types = {
        {0, "Computer", 30, {"ZX Spectrum 16k", "ZX Spectrum 48k, Plus", "ZX Spectrum 48k Issue 1", "ZX Spectrum 128k (Sinclair)", "ZX Spectrum 128k +2 (Grey case)", "ZX Spectrum 128k +2A, +3", "Timex Sinclair TC-2048", "Timex Sinclair TS-2068", "Pentagon 128", "Sam Coupe", "Didaktik M", "Didaktik Gama", "ZX-81 with  1k RAM", "ZX-81 with 16k RAM or more", "ZX Spectrum 128k, Spanish version", "ZX Spectrum, Arabic version", "TK 90-X", "TK 95", "Byte", "Elwro", "ZS Scorpion", "Amstrad CPC 464", "Amstrad CPC 664", "Amstrad CPC 6128", "Amstrad CPC 464+", "Amstrad CPC 6128+", "Jupiter ACE", "Enterprise", "Commodore 64", "Commodore 128", "Inves Spectrum+", "Profi", "GrandRomMax", "Kay 1024", "Ice Felix HC 91", "Ice Felix HC 2000", "Amaterske RADIO Mistrum", "Quorum 128", "MicroART ATM", "MicroART ATM Turbo 2", "Chrome", "ZX Badaloc", "TS-1500", "Lambda", "TK-65", "ZX-97"}},
        {1, "External storage", 18, {"Microdrive", "Opus Discovery", "Disciple", "Plus-D", "Rotronics Wafadrive", "TR-DOS (BetaDisk)", "Byte Drive", "Watsford", "FIZ", "Radofin", "Didaktik disk drives", "BS-DOS (MB-02)", "ZX Spectrum +3 disk drive", "JLO (Oliger) disk interface", "FDD3000", "Zebra disk drive", "Ramex Millenia", "Larken", "Kempston disk interface", "Sandy", "ZX Spectrum +3e hard disk", "ZXATASP", "DivIDE", "ZXCF"}},
        {2, "ROM/RAM type add-on", 6, {"Sam Ram", "Multiface", "Multiface 128k", "Multiface +3", "MultiPrint", "MB-02 ROM/RAM expansion", "SoftROM", "1k", "16k", "48k", "Memory in 8-16k used"}},
        {3, "Sound device", 6, {"Classic AY hardware (compatible with 128k ZXs)", "Fuller Box AY sound hardware", "Currah microSpeech", "SpecDrum", "AY ACB stereo (A+C=left, B+C=right); Melodik", "AY ABC stereo (A+B=left, B+C=right)", "RAM Music Machine", "Covox", "General Sound", "Intec Electronics Digital Interface B8001", "Zon-X AY", "QuickSilva AY", "Jupiter ACE"}},
        {4, "Joystick", 5, {"Kempston", "Cursor, Protek, AGF", "Sinclair 2 Left (12345)", "Sinclair 1 Right (67890)", "Fuller"}},
        {5, "Mouse", 2, {"AMX mouse", "Kempston mouse"}},
        {6, "Other controller", 3, {"Trickstick", "ZX Light Gun", "Zebra Graphics Tablet", "Defender Light Gun"}},
        {7, "Serial port", 2, {"ZX Interface 1", "ZX Spectrum 128k"}},
        {8, "Parallel port", 11, {"Kempston S", "Kempston E", "ZX Spectrum +3", "Tasman", "DK\xB4""Tronics", "Hilderbay", "INES Printerface", "ZX LPrint Interface 3", "MultiPrint", "Opus Discovery", "Standard 8255 chip with ports 31, 63, 95"}},
        {9, "Printer", 3, {"ZX Printer, Alphacom 32 & compatibles", "Generic Printer", "EPSON Compatible"}},
        {10, "Modem", 2, {"VTX 5000", "T/S 2050 or Westridge 2050"}},
        {11, "Digitizer", 3, {"RD Digital Tracer", "DK\xB4""Tronics Light Pen", "British MicroGraph Pad", "Romantic Robot Videoface"}},
        {12, "Network adapter", 1, {"ZX Interface 1"}},
        {13, "Keyboard/keypad", 1, {"Keypad for ZX Spectrum 128k"}},
        {14, "AD/DA converter", 2, {"Harley Systems ADC 8.2", "Blackboard Electronics"}},
        {15, "EPROM programmer", 1, {"Orme Electronics"}},
        {16, "Graphics", 0, {"WRX Hi-Res", "G007", "Memotech", "Lambda Colour"}},
    };
    return types;
}

// Rows at this index and above exist only in the new table. Here that is only type 16, whose
// oldCount is 0 anyway.
constexpr int kOldHardwareTypes = 16; // types 0..15 before version 1.20

// The index is the relation value 0 to 3, both for TzxRelationText and TzxRelationValue.
constexpr const char* kRelations[] = {"runs & could use", "runs & uses", "runs & doesn't use",
                                      "doesn't run on"};

// Handed out unchanged, in this order, as a span by TzxEmulationFlags.
constexpr TTzxEmulationFlag kEmulationFlags[] = {
    {"R register emulation", 0, 1},       {"LDIR emulation", 1, 1},
    {"Hi-res color emulation", 2, 1},     {"Video synchronisation", 3, 2},
    {"Fast loading at ROM loader", 5, 1}, {"Border emulation", 6, 1},
    {"Screen refresh mode", 7, 1},        {"Playing tape immediately", 8, 1},
    {"Autoload enabled", 9, 1},
};

// Indexed by the low two bits, so values 0 and 2 both read "Normal" and reverse lookup cannot
// recover which one was stored.
constexpr const char* kVideoSync[] = {"Normal", "High", "Normal", "Low"};
// The index is the polarity value, so TzxPolarityValue returns the position of the matching text.
constexpr const char* kPolarities[] = {"Opposite as current", "Same as current", "Force low",
                                       "Force high"};

// The length check comes first so the three-iterator std::equal never reads past b. Characters go
// through unsigned char because std::tolower is undefined for negative char values.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Copies the table's text into an owned string for the caller.
std::string TzxMessage(TTzxResult code) {
    return std::string(kMessages[code]);
}

// Only the low byte is kept. For example 300 masks to 44, which is written as its two hex digits
// inside parentheses. Any int therefore yields exactly four characters.
std::string TzxUnknownByteText(int value) { return "(" + HexText(value & 0xFF, 2) + ")"; }

// Inverse of TzxUnknownByteText. After trimming blanks it accepts only "(", two hex digits in
// either case, and ")". For example "(2c)" gives 2*16+12 = 44. Other lengths, missing parentheses
// or a non-hex digit give nullopt, so the result is always 0 to 255.
std::optional<int> TzxUnknownByteValue(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() != 4 || text.front() != '(' || text.back() != ')') return std::nullopt;
    int value = 0;
    for (char c : text.substr(1, 2)) {
        // Decimal digits map directly; other hex letters are lowered and offset from 'a'. Minus
        // one marks a character that is neither.
        int digit = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : (std::isxdigit(static_cast<unsigned char>(c))
                               ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                               : -1);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// The first row with the ID wins, so 0x01 reads "Publisher" and 0x07 reads "Protection". An ID
// with no row is shown in byte-text form.
std::string TzxArchiveName(int id) {
    for (const TArchiveName& row : kArchiveNames)
        if (row.id == id) return row.name;
    return TzxUnknownByteText(id);
}

// Every alias row matches, ignoring case, so "software house" gives 1. Text matching no name is
// tried as byte text, and nullopt means neither form fit.
std::optional<int> TzxArchiveId(std::string_view name) {
    for (const TArchiveName& row : kArchiveNames)
        if (SameTextIgnoringCase(row.name, name)) return row.id;
    return TzxUnknownByteValue(name);
}

// newTable chooses the generation. The old table knows types 0 to 15 and only the first oldCount
// IDs of each; the new table knows every row and every ID. An unknown type turns both values into
// byte text, and an unknown ID keeps the type name. For example type 0, ID 31 is byte text in the
// old table but the row's 32nd name in the new one.
TTzxHardwareNames TzxHardwareNames(int type, int id, bool newTable) {
    const auto& types = HardwareTypes();
    int knownTypes = newTable ? static_cast<int>(types.size()) : kOldHardwareTypes;
    if (type < 0 || type >= knownTypes) return {TzxUnknownByteText(type), TzxUnknownByteText(id)};
    const THardwareType& row = types[static_cast<std::size_t>(type)];
    int knownIds = newTable ? static_cast<int>(row.ids.size()) : row.oldCount;
    if (id < 0 || id >= knownIds) return {row.name, TzxUnknownByteText(id)};
    return {row.name, row.ids[static_cast<std::size_t>(id)]};
}

// Reverse of TzxHardwareNames. Each name is first tried as byte text, then as an exact,
// case-sensitive table name. If either lookup fails, found stays false and the default result is
// returned.
TTzxHardwareBytes TzxHardwareBytes(std::string_view typeName, std::string_view idName) {
    TTzxHardwareBytes result;
    const auto& types = HardwareTypes();
    std::optional<int> type = TzxUnknownByteValue(typeName);
    for (const THardwareType& row : types)
        if (!type && row.name == typeName) type = row.type;
    if (!type) return result;
    result.type = *type;
    std::optional<int> id = TzxUnknownByteValue(idName);
    bool newId = false;
    // A byte-text type beyond the table, such as "(40)", has no row to search. Its ID must then
    // also be given as byte text.
    if (!id && *type < static_cast<int>(types.size())) {
        const THardwareType& row = types[static_cast<std::size_t>(*type)];
        for (std::size_t i = 0; i < row.ids.size() && !id; ++i)
            if (row.ids[i] == idName) {
                id = static_cast<int>(i);
                // An ID past the row's oldCount exists only in the new table. For example "ZXCF"
                // is index 23 of type 1, whose oldCount is 18.
                newId = static_cast<int>(i) >= row.oldCount;
            }
    }
    if (!id) return result;
    result.found = true;
    result.id = *id;
    // A named type at 16 or above (here "Graphics") also needs the new table. The same type
    // written as "(10)" does not set this flag, because it parses as byte text.
    result.needsNewTable = newId || (*type >= kOldHardwareTypes && *type < static_cast<int>(types.size()) &&
                                     !TzxUnknownByteValue(typeName));
    return result;
}

// Values outside 0 to 3 give an empty string rather than byte text.
std::string TzxRelationText(int relation) {
    if (relation < 0 || relation > 3) return {};
    return kRelations[relation];
}

// Matching is exact and case-sensitive. Unmatched text falls back to 0, the first relation, so
// unlike TzxPolarityValue this cannot report failure.
int TzxRelationValue(std::string_view text) {
    for (int i = 0; i < 4; ++i)
        if (text == kRelations[i]) return i;
    return 0;
}

// The span views a static table, so it stays valid for the whole program.
std::span<const TTzxEmulationFlag> TzxEmulationFlags() { return kEmulationFlags; }

// Masking to the low two bits means any int maps to a row; for example 6 becomes 2, "Normal".
std::string TzxVideoSyncText(int value) { return kVideoSync[value & 3]; }

// Only the low two bits of flags count; for example flags 7 gives 3, "Force high".
std::string TzxPolarityText(int flags) { return kPolarities[flags & 3]; }

// Exact match only. Unknown text gives nullopt instead of a default.
std::optional<int> TzxPolarityValue(std::string_view text) {
    for (int i = 0; i < 4; ++i)
        if (text == kPolarities[i]) return i;
    return std::nullopt;
}

// Run-length text: each run of adjacent equal pulses becomes "value *count", and runs are joined
// by ", ". For example {2168, 2168, 2168, 667} gives "2168 *3, 667". Equal values that are not
// adjacent stay separate, so {1, 2, 1} gives "1, 2, 1". An empty span gives empty text.
std::string PulseListText(std::span<const std::uint16_t> pulses) {
    std::string text;
    std::size_t at = 0;
    while (at < pulses.size()) {
        std::size_t run = 1;
        while (at + run < pulses.size() && pulses[at + run] == pulses[at]) ++run;
        if (!text.empty()) text += ", ";
        text += DecimalText(pulses[at]);
        if (run > 1) text += " *" + DecimalText(static_cast<std::int64_t>(run));
        at += run;
    }
    return text;
}
