// SPDX-License-Identifier: GPL-3.0-or-later
// Signal-level items and recordings from the composer's rows: CSW
// recordings, signal levels, PZX pauses and data streams, and the MSX and
// Kansas City Standard blocks of TZX 1.21.

#include "editors/composer/composerbuilder.h"
#include "editors/composer/pulsetexts.h"

#include "formats/tape/cswpulses.h"
#include "formats/tape/pzxformat.h"
#include "model/textnumbers.h"

#include <array>

namespace {

// Indexed by the bit-order row with & 1, so any row number picks one of the two texts; LoadMsx
// maps the stored text back to 0 or 1.
constexpr const char* kBitOrders[] = {"LS bit first", "MS bit first"};

// Only bit 0 of the level row is used, so every row value maps to one of the two PZX level texts.
std::string LevelTextOf(int level) {
    return std::string(kPzxLevelTexts[level & 1]);
}
// Inverse of LevelTextOf: the second level text gives row "1", and any other text, including an
// unknown one, gives "0".
std::string LevelRowOf(std::string_view text) {
    return text == kPzxLevelTexts[1] ? "1" : "0";
}

// --- CSW and PZX items -------------------------------------------------------

bool ComposeSignal(TSpectrumFile& out, const TComposeInput& in) {
    // Row 0 of each data item is the data, passed in as in.data, so value rows start at 1;
    // LoadSignal fills the same row positions.
    const TRowValues& v = in.rows;
    switch (in.type) {
    case btCswRecording: {
        // An empty recording is refused before counting. The pulse count from CountCSWPulses is
        // stored next to the row 2 value.
        if (in.data.empty()) return Refuse(in.prompt, "Empty CSW datablock is not allowed!");
        TCswPulseCount pulses = CountCSWPulses(in.data);
        out.AddDataBlock(btCswRecording, false, in.data, v.Pause(3), {v.Wide(2), pulses.count});
        return true;
    }
    case btSetSignalLevel:
        out.AddItem(btSetSignalLevel, false, {LevelTextOf(v.Number(0))});
        return true;
    case btLevelPause:
        out.AddItem(btLevelPause, false, {v.Number(0), LevelTextOf(v.Number(1))});
        return true;
    case btPulseDataStream: {
        // Rows 3 and 4 hold the pulse lists for bit 0 and bit 1. A text that does not parse and an
        // empty list get different messages.
        auto zero = ParsePulseList(v.Text(3));
        auto one = ParsePulseList(v.Text(4));
        if (!zero || !one) return Refuse(in.prompt, "Invalid durations and/or repeat value found!");
        if (zero->empty() || one->empty())
            return Refuse(in.prompt, "At least one pulse needed for bit 0 and bit 1!");
        // Both lists are stored in PulseListTextOf form, so "855,855" becomes "855, 855". The
        // value -1 is passed in the place where the other data items pass a pause row value.
        out.AddDataBlock(btPulseDataStream, false, in.data, -1,
                         {v.Number(1), v.Number(2), PulseListTextOf(*zero), PulseListTextOf(*one),
                          LevelTextOf(v.Number(5))});
        return true;
    }
    default:
        return false;
    }
}

bool LoadSignal(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    switch (file.GetBlockType(index)) {
    case btCswRecording:
        // Each entry of the mapping feeds the row at its position. Row 0 comes from the data, row
        // 1 is left at its default, row 2 comes from stored value 0 and row 3 from the pause,
        // which are the rows ComposeSignal reads.
        return LoadMappedRows(file, index, {kRowFromData, kRowDefault, 0, kRowFromPause}, rows);
    case btSetSignalLevel:
        if (!LoadMappedRows(file, index, {0}, rows)) return false;
        // Turns the stored level text back into the 0/1 row value that LevelTextOf expects.
        rows.texts[0] = LevelRowOf(rows.texts[0]);
        return true;
    case btLevelPause:
        if (!LoadMappedRows(file, index, {0, 1}, rows)) return false;
        rows.texts[1] = LevelRowOf(rows.texts[1]);
        return true;
    case btPulseDataStream:
        // Values 0..4 fill rows 1..5, the same rows ComposeSignal writes; the level text in row 5
        // is then converted back to 0 or 1.
        if (!LoadMappedRows(file, index, {kRowFromData, 0, 1, 2, 3, 4}, rows)) return false;
        rows.texts[5] = LevelRowOf(rows.texts[5]);
        return true;
    default:
        return false;
    }
}

// --- MSX and KCS -----------------------------------------------------------------

// The drop-down "1200 baud", "2400 baud", "custom speed" and the timings of the first two.
constexpr const char* kMsxSpeeds[] = {"1200 baud", "2400 baud", "custom speed"};
// Index of "custom speed" in kMsxSpeeds, and also the number of entries in kMsxTimings, so only
// speeds below it have fixed timings.
constexpr int kCustomSpeed = 2;
// Lengths of a zero bit, a one bit and a pilot pulse, followed by the pilot count for a header and
// the pilot count for data.
struct TMsxTiming {
    int zero, one, pilot, headerPilots, dataPilots;
};
constexpr TMsxTiming kMsxTimings[] = {{1458, 729, 729, 30720, 7680}, {729, 365, 365, 63488, 15872}};
constexpr const char* kMsxTypes[] = {"binary data", "ASCII text", "tokenized BASIC"};
// The ten bytes in front of an MSX header's name, by type.
constexpr std::uint8_t kMsxMarks[] = {0xD0, 0xEA, 0xD3};
// A header's bytes are ten copies of the type's mark followed by a six-character name, 16 bytes in
// all.
constexpr std::size_t kMsxMarkCount = 10;
constexpr std::size_t kMsxNameSize = 6;

// The speed text the TZX reader gives these timings.
std::string MsxSpeedText(int zero, int one, int pilot, int pilots, bool header) {
    // A standard speed is reported only when all four values equal its table entry, with the pilot
    // count chosen by header. A timing that differs in even one value is reported as custom.
    for (int speed = 0; speed < kCustomSpeed; ++speed) {
        const TMsxTiming& t = kMsxTimings[speed];
        if (zero == t.zero && one == t.one && pilot == t.pilot &&
            pilots == (header ? t.headerPilots : t.dataPilots))
            return kMsxSpeeds[speed];
    }
    return kMsxSpeeds[kCustomSpeed];
}

// Timings: from the baud row for the two standard speeds, else from the rows.
std::array<int, 4> MsxTimings(const TRowValues& v, std::size_t baudRow, bool header) {
    // For speed 0 or 1 the rows after baudRow are ignored. Speed 2, or any value outside 0..1,
    // reads rows baudRow+1..+4 as the zero, one, pilot and pilot-count values.
    const int speed = v.Number(baudRow);
    if (speed >= 0 && speed < kCustomSpeed) {
        const TMsxTiming& t = kMsxTimings[speed];
        return {t.zero, t.one, t.pilot, header ? t.headerPilots : t.dataPilots};
    }
    return {v.Number(baudRow + 1), v.Number(baudRow + 2), v.Number(baudRow + 3),
            v.Number(baudRow + 4)};
}

bool ComposeMsx(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    switch (in.type) {
    case btMsxHeader: {
        // Row 0 holds a 1-based type. Clamping it to 1..3 keeps the index into kMsxTypes and
        // kMsxMarks within 0..2.
        const int type = std::clamp(v.Number(0), 1, 3) - 1;
        TByteBuffer bytes(kMsxMarkCount, kMsxMarks[type]);
        std::string name = v.Text(1);
        // Pads with spaces or truncates to exactly six characters, so "GAME" becomes "GAME  ".
        name.resize(kMsxNameSize, ' ');
        bytes.insert(bytes.end(), name.begin(), name.end());
        // Header rows are type 0, name 1, speed 2, custom timings 3..6 and pause 7. The speed text
        // is recomputed from the timings actually used.
        std::array<int, 4> t = MsxTimings(v, 2, true);
        out.AddDataBlock(btMsxHeader, false, std::move(bytes), v.Pause(7),
                         {kMsxTypes[type], v.Name(1), MsxSpeedText(t[0], t[1], t[2], t[3], true),
                          t[0], t[1], t[2], t[3]});
        return true;
    }
    case btMsxData: {
        // Data rows start one later than header rows because row 0 is the data: speed is row 1,
        // timings are rows 2..5 and the pause is row 6.
        std::array<int, 4> t = MsxTimings(v, 1, false);
        out.AddDataBlock(btMsxData, false, in.data, v.Pause(6),
                         {MsxSpeedText(t[0], t[1], t[2], t[3], false), t[0], t[1], t[2], t[3]});
        return true;
    }
    case btKcsCustom:
        // Rows 1..10 pass through as numbers and row 11 picks the bit order by its low bit; the
        // pause is row 12.
        out.AddDataBlock(btKcsCustom, false, in.data, v.Pause(12),
                         {v.Number(1), v.Number(2), v.Number(3), v.Number(4), v.Number(5),
                          v.Number(6), v.Number(7), v.Number(8), v.Number(9), v.Number(10),
                          kBitOrders[v.Number(11) & 1]});
        return true;
    default:
        return false;
    }
}

// Maps a stored text back to its row number, counted from base; an unknown text gives base, which
// is the first choice.
std::string IndexText(std::initializer_list<const char*> texts, std::string_view text, int base) {
    int index = 0;
    for (const char* candidate : texts) {
        if (text == candidate) return DecimalText(index + base);
        ++index;
    }
    return DecimalText(base);
}

bool LoadMsx(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    switch (file.GetBlockType(index)) {
    case btMsxHeader:
        if (!LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5, 6, kRowFromPause}, rows)) return false;
        // MSX types are 1-based in the row because ComposeMsx subtracts 1; speeds are 0-based.
        rows.texts[0] = IndexText({kMsxTypes[0], kMsxTypes[1], kMsxTypes[2]}, rows.texts[0], 1);
        rows.texts[2] = IndexText({kMsxSpeeds[0], kMsxSpeeds[1], kMsxSpeeds[2]}, rows.texts[2], 0);
        // The header mapping has no data row, so the block's bytes are copied here instead.
        rows.data = file.GetBlockDataCopy(index);
        return true;
    case btMsxData:
        if (!LoadMappedRows(file, index, {kRowFromData, 0, 1, 2, 3, 4, kRowFromPause}, rows))
            return false;
        rows.texts[1] = IndexText({kMsxSpeeds[0], kMsxSpeeds[1], kMsxSpeeds[2]}, rows.texts[1], 0);
        return true;
    case btKcsCustom:
        if (!LoadMappedRows(file, index,
                            {kRowFromData, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kRowFromPause}, rows))
            return false;
        // Value 10, the bit-order text, becomes 0 or 1 in row 11, ready for the & 1 in ComposeMsx.
        rows.texts[11] = IndexText({kBitOrders[0], kBitOrders[1]}, rows.texts[11], 0);
        return true;
    default:
        return false;
    }
}

// Each block type points to the pair of functions that composes and reloads it. Several types
// share one function, which switches on the type again.
constexpr TComposerBuilder kBuilders[] = {
    {btCswRecording, ComposeSignal, LoadSignal}, {btSetSignalLevel, ComposeSignal, LoadSignal},
    {btLevelPause, ComposeSignal, LoadSignal},   {btPulseDataStream, ComposeSignal, LoadSignal},
    {btMsxHeader, ComposeMsx, LoadMsx},          {btMsxData, ComposeMsx, LoadMsx},
    {btKcsCustom, ComposeMsx, LoadMsx},
};

} // namespace

// Linear search; a type that is not in the table gives nullptr.
const TComposerBuilder* FindSignalBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
