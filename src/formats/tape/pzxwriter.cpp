// SPDX-License-Identifier: GPL-3.0-or-later
// PZX writer: every block with a pulse meaning becomes pulses (PULS), bit
// streams (DATA), pauses, stop marks, browse points and archive information,
// written as a version 1.0 file.

#include "pzxformat.h"

#include "cswpulses.h"
#include "model/blocklisttext.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/groupops.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "pzxpulses.h"
#include "tzxblocks.h"
#include "tzxtables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Converts a block list into PZX blocks. TPzxWriter walks the blocks one by one or group by group.
// Each one becomes pulses gathered in a pulse list, a DATA bit stream, or a PAUS, STOP, BRWS or
// PZXT block. Every finished block is kept as its own buffer in a list that starts with a bare
// PZXT header, and the list is joined into the output only after every block succeeded. The
// current signal level is shared by all the writers, and pending pulses are flushed as a PULS
// block before any other block is added, so pulse order is kept. A range can also be written on
// its own, carrying the level and the open pulses from one call to the next through a signal
// state.
constexpr int kStdTail = 945;
// Length in T-states of the closing pulse or DATA tail that pause, direct, CSW and generalized
// blocks place before a pause; kStdTail plays this part for standard records.
constexpr int kPauseTail = 3500;
// Sample length used for a direct recording whose first value is missing or unreadable.
constexpr int kDefaultDirectSample = 79;
// Size of the bare PZXT block that Run puts first: the tag, a 4-byte length of 2, and the two
// version bytes.
constexpr std::size_t kPzxtHeaderSize = 10;

bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

// Values are numbered from 1. A number outside 1..size gives an empty string, which Number
// rejects, so NumberOr then falls back.
std::string Value(const TBlockValues& values, int n) {
    return n >= 1 && n <= static_cast<int>(values.size()) ? values[n - 1] : std::string();
}

// Accepts only a whole decimal integer with optional spaces around it: " 12 " gives 12, while
// "12x", "" and "1 2" give nothing.
std::optional<std::int64_t> Number(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::int64_t NumberOr(const TBlockValues& values, int n, std::int64_t fallback) {
    return Number(Value(values, n)).value_or(fallback);
}

// Every separator yields a part, so "a,,b" gives "a", "" and "b", and empty text gives one empty
// part. The parts point into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// "855, 855": a pattern of pulse lengths; nothing when a length is unreadable.
std::optional<std::vector<std::int64_t>> Pattern(std::string_view text) {
    std::vector<std::int64_t> pattern;
    // Blank text is an empty pattern, not a failure. "855, " fails instead, since its last part is
    // empty.
    if (text.find_first_not_of(' ') == std::string_view::npos) return pattern;
    for (std::string_view part : Split(text, ',')) {
        auto value = Number(part);
        if (!value) return std::nullopt;
        pattern.push_back(*value);
    }
    return pattern;
}

class TPzxWriter {
  public:
    // start lets a range continue the signal left by an earlier range: its level, and whether a
    // PULS block was still open.
    TPzxWriter(const TSpectrumFile& file, bool showMessages, TPrompt* prompt,
               TPzxSignalState start = {})
        : file_(&file), showMessages_(showMessages), prompt_(prompt), level_(start.high),
          pulsesOpen_(start.pulsesOpen) {}

    TPzxSaveResult Run(TByteBuffer& out, TProgress* progress) {
        return Run(out, progress, 0, file_->Count() - 1);
    }

    // The header block goes in first so that WriteArchiveInfo can replace it. first and last are
    // clamped to the list. end_ is taken before the final flush, so it records whether pulses were
    // still pending at the end of the range. The blocks are appended after the existing bytes of
    // out, and only when every step succeeded; unconverted is reported either way.
    TPzxSaveResult Run(TByteBuffer& out, TProgress* progress, int first, int last) {
        TPzxSaveResult result;
        // A PZXT block with a body of size 2 holding version 1.0.
        output_.push_back({'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0});
        // For blocks 3..7 the maximum is 4, matching the i - 1 - first that WriteRange reports
        // after the last block.
        if (progress) progress->SetMaximum(last > first ? last - first : 0);
        result.code = WriteRange(first < 0 ? 0 : first, std::min(last, file_->Count() - 1), progress);
        end_ = {level_, pulsesOpen_ || !pulses_.Empty()};
        if (result.code == TPzxResult::Ok) result.code = EmitPulses();
        result.unconverted = unconverted_;
        if (result.code != TPzxResult::Ok) return result;
        std::size_t total = out.size();
        for (const TByteBuffer& block : output_)
            total += block.size();
        out.reserve(total);
        for (const TByteBuffer& block : output_)
            out.insert(out.end(), block.begin(), block.end());
        return result;
    }

    TPzxSignalState End() const { return end_; }

  private:
    // Walks the blocks first..last of the list being written, group by group.
    TPzxResult WriteRange(int first, int last, TProgress* progress) {
        TPzxResult code = TPzxResult::Ok;
        int i = first;
        // A multi-block group is written as a whole, and the walk skips to the block after its
        // last. Writing stops at the first failure.
        while (i <= last && code == TPzxResult::Ok) {
            TBlockGroup group = file_->GetBlockGroup(i);
            if (group.isMulti) {
                code = WriteGroup(group);
                i = group.last + 1;
            } else {
                code = WriteSingle(i);
                ++i;
            }
            // Reports the offset of the last block handled: a group of blocks 5..7 with first = 5
            // gives 2.
            ReportProgress(progress, i - 1 - first);
        }
        return code;
    }

    // A META BLOCK keeps a range of blocks (a TZX group) as a meta file: its
    // blocks go on tape in its place, as the TZX writer writes them. One
    // that cannot be read is left out and reported as not converted.
    TPzxResult WriteMetaBlock(int index) {
        TSpectrumFile inner;
        // The meta content is loaded with the current nesting depth. The depth is raised while the
        // inner list is written.
        if (!LoadMetaBlockContent(*file_, index, metaDepth_, inner)) {
            unconverted_ = true;
            return TPzxResult::Ok;
        }
        // file_ is swapped to the inner list and restored afterwards, so every writer method reads
        // the inner blocks. level_ and the pending pulses carry across, so the inner signal joins
        // the outer one.
        const TSpectrumFile* outer = file_;
        file_ = &inner;
        ++metaDepth_;
        TPzxResult code = WriteRange(0, inner.Count() - 1, nullptr);
        --metaDepth_;
        file_ = outer;
        return code;
    }

    // Flushes the pending pulses as a PULS block and ends any carried-over open state. It fails
    // with TooManySymbols when the pulse list cannot be written.
    TPzxResult EmitPulses() {
        pulsesOpen_ = false;
        return pulses_.EmitPULS(output_) ? TPzxResult::Ok : TPzxResult::TooManySymbols;
    }

    // Each block is its tag, a 4-byte body length and the body, kept in its own buffer.
    void AddBlock(std::string_view tag, std::span<const std::uint8_t> body) {
        TByteBuffer block;
        block.reserve(8 + body.size());
        TByteWriter writer(block);
        writer.Text(tag);
        writer.U32(static_cast<std::uint32_t>(body.size()));
        writer.Bytes(body);
        output_.push_back(std::move(block));
    }

    TPzxResult WritePause(std::int64_t ms, bool high) {
        // Pending pulses are flushed first so that they come before the pause.
        if (TPzxResult code = EmitPulses(); code != TPzxResult::Ok) return code;
        // A pause of zero or less writes no block.
        if (ms <= 0) return TPzxResult::Ok;
        std::int64_t tstates = ms * kPzxTStatesPerMs;
        // The top bit carries the level, so the length is capped to 31 bits.
        if (tstates > 0x7FFFFFFF) tstates = 0x7FFFFFFF;
        TByteBuffer body;
        TByteWriter(body).U32(static_cast<std::uint32_t>(tstates) | (high ? 0x80000000u : 0));
        AddBlock("PAUS", body);
        return TPzxResult::Ok;
    }

    // Writes a DATA block: a 32-bit bit count with the current level in the top bit, the tail,
    // both pattern sizes, the patterns, then the bytes. The level is read here, not changed;
    // callers set level_ afterwards as they need.
    TPzxResult WriteData(std::span<const std::uint8_t> bytes, const std::vector<std::int64_t>& zero,
                         const std::vector<std::int64_t>& one, std::int64_t lastBits,
                         std::int64_t tail) {
        if (TPzxResult code = EmitPulses(); code != TPzxResult::Ok) return code;
        std::int64_t count = static_cast<std::int64_t>(bytes.size());
        // 268435455 bytes is the most whose bit count fits in 31 bits: 268435455 * 8 = 2147483640.
        if (count > 268435455) return TPzxResult::DataTooLarge;
        // An empty record (a fragment of no bytes) is a bit stream of no bits.
        if (count > 0 && (lastBits < 1 || lastBits > 8)) return TPzxResult::LastBitsMismatch;
        // Only lastBits of the final byte are used: 3 bytes with lastBits 5 give 24 - 8 + 5 = 21
        // bits.
        std::int64_t bits = count > 0 ? count * 8 - 8 + lastBits : 0;
        if (tail < 0 || tail > 65535) return TPzxResult::BadTail;
        // Each pattern needs 1 to 255 pulses, each from 0 to 65535, so that it fits its byte count
        // and its 16-bit entries.
        for (const auto* pattern : {&zero, &one}) {
            if (pattern->empty() || pattern->size() > 255) return TPzxResult::BadPulseCount;
            for (std::int64_t pulse : *pattern)
                if (pulse < 0 || pulse > 65535) return TPzxResult::BadPulseValue;
        }
        TByteBuffer body;
        body.reserve(8 + 2 * (zero.size() + one.size()) + bytes.size());
        TByteWriter writer(body);
        writer.U32(static_cast<std::uint32_t>(bits) | (level_ ? 0x80000000u : 0));
        writer.U16(static_cast<std::uint16_t>(tail));
        writer.U8(static_cast<std::uint8_t>(zero.size()));
        writer.U8(static_cast<std::uint8_t>(one.size()));
        for (std::int64_t pulse : zero)
            writer.U16(static_cast<std::uint16_t>(pulse));
        for (std::int64_t pulse : one)
            writer.U16(static_cast<std::uint16_t>(pulse));
        writer.Bytes(bytes);
        AddBlock("DATA", body);
        return TPzxResult::Ok;
    }

    // A negative stored pause means none is set, so the caller's fallback applies.
    int Pause(int index, int fallback) {
        int pause = file_->GetBlockPause(index);
        return pause >= 0 ? pause : fallback;
    }

    // Timing of a standard record. pilotCount 0 means no pilot and no sync, as for pure data.
    struct TTiming {
        std::int64_t pilot = kStdPilotPulse, sync1 = kStdSync1, sync2 = kStdSync2;
        std::int64_t zero = kStdZeroPulse, one = kStdOnePulse, pilotCount = 0, lastBits = 8;
    };

    // A tape record with its pilot (when pilotCount > 0), its bits and its pause.
    TPzxResult WriteRecord(std::span<const std::uint8_t> bytes, const TTiming& t, int pause) {
        // Pilot pulses come first, then the two sync pulses, but only when there is a pilot.
        pulses_.AddPulses(t.pilotCount, t.pilot, level_);
        if (t.pilotCount > 0) {
            pulses_.Toggle(t.sync1, level_);
            pulses_.Toggle(t.sync2, level_);
        }
        // Each bit is two equal pulses. A tail is given only when a pause follows.
        if (TPzxResult code = WriteData(bytes, {t.zero, t.zero}, {t.one, t.one}, t.lastBits,
                                        pause > 0 ? kStdTail : 0);
            code != TPzxResult::Ok)
            return code;
        // The pause starts low, whatever level the data ended on.
        if (pause > 0) {
            level_ = false;
            return WritePause(pause, false);
        }
        return TPzxResult::Ok;
    }

    // The block at index addition gives the timing for bytes. header picks the default pilot count
    // when a turbo value is missing. Turbo values are pilot, sync1, sync2, zero, one, pilot count
    // and used bits. Pure data has zero, one and used bits and no pilot. The pause is taken from
    // the addition block.
    TPzxResult WriteWithAddition(std::span<const std::uint8_t> bytes, bool header, int addition) {
        TBlockTypeId type = file_->GetBlockType(addition);
        auto values = file_->GetBlockValues(addition);
        if (!values.ok) return TPzxResult::InternalError;
        const TBlockValues& v = values.values;
        TTiming t;
        if (type == btTurboDataAddition) {
            t.pilot = NumberOr(v, 1, kStdPilotPulse);
            t.sync1 = NumberOr(v, 2, kStdSync1);
            t.sync2 = NumberOr(v, 3, kStdSync2);
            t.zero = NumberOr(v, 4, kStdZeroPulse);
            t.one = NumberOr(v, 5, kStdOnePulse);
            t.pilotCount = NumberOr(v, 6, header ? kStdHeaderPilotCount : kStdDataPilotCount);
            t.lastBits = NumberOr(v, 7, kStdUsedBits);
        } else if (type == btPureDataAddition) {
            t.zero = NumberOr(v, 1, kStdZeroPulse);
            t.one = NumberOr(v, 2, kStdOnePulse);
            t.lastBits = NumberOr(v, 3, kStdUsedBits);
        } else {
            return TPzxResult::InvalidAddition;
        }
        return WriteRecord(bytes, t, Pause(addition, kStdPause));
    }

    TPzxResult WriteGroup(const TBlockGroup& group) {
        // A group made only of file information writes nothing.
        bool onlyInfo = true;
        for (int k = group.first; k <= group.last && onlyInfo; ++k)
            onlyInfo = FileInformationTypes().Contains(file_->GetBlockType(k));
        if (onlyInfo) return TPzxResult::Ok;
        // A run of fragments that starts the group is joined into one record: flag 255, the
        // fragments' bytes in order, then the XOR of all of them, flag included, as checksum.
        TFragmentRun run = GetFragmentRun(*file_, group.first);
        if (run.isRun && run.first == group.first) {
            TByteBuffer joined{255};
            for (int i = run.first; i <= run.last; ++i) {
                std::span<const std::uint8_t> data = file_->GetBlockData(i);
                joined.insert(joined.end(), data.begin(), data.end());
            }
            joined.push_back(static_cast<std::uint8_t>(XorOf(joined)));
            // When the only block after the run is an addition, it times the record, which counts
            // as data for the pilot default. Any other blocks after the run are dropped and
            // reported as not converted.
            if (run.last + 1 == group.last &&
                AdditionTypes().Contains(file_->GetBlockType(group.last)))
                return WriteWithAddition(joined, false, group.last);
            if (run.last != group.last) unconverted_ = true;
            TTiming t;
            t.pilotCount = kStdDataPilotCount;
            return WriteRecord(joined, t, Pause(run.last, kStdPause));
        }
        TBlockTypeId firstType = file_->GetBlockType(group.first);
        // A tape block in a group must be followed by exactly one block, its addition.
        // WriteWithAddition rejects a second block of any other type.
        if (TapeBlockTypes().Contains(firstType)) {
            if (group.last != group.first + 1) return TPzxResult::InvalidAddition;
            TTapeBlockBytes record = TapeBlockBytes(*file_, group.first);
            if (!record.ok) return TPzxResult::InternalError;
            return WriteWithAddition(record.bytes, TapeHeaderTypes().Contains(firstType),
                                     group.last);
        }
        switch (firstType) {
        // Pulse sequences are written one by one into the same pending pulses.
        case btPulseSequence:
            for (int k = group.first; k <= group.last; ++k)
                if (TPzxResult code = WriteSingle(k); code != TPzxResult::Ok) return code;
            return TPzxResult::Ok;
        // All archive entries of the group make one PZXT block.
        case btArchiveInfo:
            return WriteArchiveInfo(group.first, group.last);
        case btGeneralizedPilotSync:
        case btGeneralizedData:
            return WriteGeneralized(group.first, group.last);
        // Other groups are skipped but reported as not converted.
        default:
            unconverted_ = true;
            return TPzxResult::Ok;
        }
    }

    // Writes one block. File information writes nothing. A tape block is a standard record with
    // the header or data pilot count and its own pause or the standard one. Other types are
    // handled by kind, and unknown ones are skipped and reported as not converted.
    TPzxResult WriteSingle(int index) {
        TBlockTypeId type = file_->GetBlockType(index);
        if (FileInformationTypes().Contains(type)) return TPzxResult::Ok;
        if (TapeBlockTypes().Contains(type)) {
            TTapeBlockBytes record = TapeBlockBytes(*file_, index);
            if (!record.ok) return TPzxResult::InternalError;
            TTiming t;
            t.pilotCount =
                TapeHeaderTypes().Contains(type) ? kStdHeaderPilotCount : kStdDataPilotCount;
            return WriteRecord(record.bytes, t, Pause(index, kStdPause));
        }
        auto values = file_->GetBlockValues(index);
        const TBlockValues& v = values.values;
        switch (type) {
        case btTapePause: {
            // A high signal first gets a closing pulse, so the pause starts low.
            if (level_) pulses_.Toggle(kPauseTail, level_);
            level_ = false;
            return WritePause(NumberOr(v, 1, 0), false);
        }
        case btStopTape:
        case btStopTapeIn48k: {
            if (TPzxResult code = EmitPulses(); code != TPzxResult::Ok) return code;
            // The STOP body is a 16-bit flag: 1 stops only in 48K mode, 0 stops always.
            TByteBuffer body{static_cast<std::uint8_t>(type == btStopTapeIn48k ? 1 : 0), 0};
            AddBlock("STOP", body);
            return TPzxResult::Ok;
        }
        case btPureTone: {
            std::int64_t count = NumberOr(v, 1, 0), length = NumberOr(v, 2, 0);
            // Values typed by hand are bounded, so that a tone stays writable.
            if (!InRange(count, 0, kPzxLongestPulse) || !InRange(length, 0, kPzxLongestPulse))
                return TPzxResult::BadPulseCount;
            pulses_.AddPulses(count, length, level_);
            return TPzxResult::Ok;
        }
        case btPulseSequence:
            // The first value is one pulse length; a missing value gives a 0 pulse.
            pulses_.Toggle(NumberOr(v, 1, 0), level_);
            return TPzxResult::Ok;
        case btPulseTextSequence:
            // A sequence that opens a PULS block starts low, as PULS blocks do;
            // its own leading 0 pulse says when it starts high.
            if (pulses_.Empty() && !pulsesOpen_) level_ = false;
            return WritePulseText(Value(v, 1));
        case btDirectRecording: {
            // With the level set low, a zero bit's {x, 0} holds the signal low for x and a one
            // bit's {0, x} holds it high for x. Each ends low again, so every bit is one sample of
            // its own level. The second value gives the used bits of the last byte.
            std::int64_t x = NumberOr(v, 1, kDefaultDirectSample);
            int pause = Pause(index, 0);
            level_ = false;
            if (TPzxResult code = WriteData(file_->GetBlockData(index), {x, 0}, {0, x},
                                            NumberOr(v, 2, 8), pause > 0 ? kPauseTail : 0);
                code != TPzxResult::Ok)
                return code;
            if (pause > 0) return WritePause(pause, false);
            return TPzxResult::Ok;
        }
        case btGroupStart:
        case btText:
        case btBrowsePoint:
            // Group starts, text and browse points all become BRWS blocks holding their first
            // value; a group end writes nothing.
            return WriteBrowse(Value(v, 1));
        case btGroupEnd:
            return TPzxResult::Ok;
        case btArchiveInfo:
            return WriteArchiveInfo(index, index);
        case btCswRecording:
            return WriteCsw(index, v);
        case btGeneralizedPilotSync:
        case btGeneralizedData:
            return WriteGeneralized(index, index);
        case btSetSignalLevel: {
            std::string text = Value(v, 1);
            // Only the two level texts are accepted; anything else fails.
            if (text == kPzxLevelTexts[0])
                level_ = false;
            else if (text == kPzxLevelTexts[1])
                level_ = true;
            else
                return TPzxResult::InvalidSignalLevel;
            return TPzxResult::Ok;
        }
        case btLevelPause:
            // The second value makes the pause high only when it is the high text.
            return WritePause(NumberOr(v, 1, 0), Value(v, 2) == kPzxLevelTexts[1]);
        case btMetaBlock:
            return WriteMetaBlock(index);
        case btPulseDataStream: {
            // Values 3 and 4 are the zero and one patterns, 5 the start level, 1 the used bits and
            // 2 the tail. Empty patterns are refused here, before WriteData.
            auto zero = Pattern(Value(v, 3));
            auto one = Pattern(Value(v, 4));
            if (!zero || !one || zero->empty() || one->empty()) return TPzxResult::BadPulseCount;
            level_ = Value(v, 5) == kPzxLevelTexts[1];
            TPzxResult code = WriteData(file_->GetBlockData(index), *zero, *one, NumberOr(v, 1, 8),
                                        NumberOr(v, 2, 0));
            // The item stands for a DATA block of its own; the pulses read
            // after such a block started low, so they are written so again.
            level_ = false;
            return code;
        }
        default:
            unconverted_ = true;
            return TPzxResult::Ok;
        }
    }

    TPzxResult WriteBrowse(const std::string& text) {
        if (TPzxResult code = EmitPulses(); code != TPzxResult::Ok) return code;
        if (text.size() > kPzxLargestBody) return TPzxResult::BrowseTooBig;
        AddBlock("BRWS",
                 std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return TPzxResult::Ok;
    }

    // "2168 *3, 667": lengths with optional counts; unreadable items are left out.
    TPzxResult WritePulseText(std::string_view text) {
        // Number trims spaces, so "2168 *3" gives three pulses of 2168 and "667" one of 667. An
        // item with a bad length, or a count outside 1..kPzxLongestPulse, is skipped and never
        // fails the block.
        for (std::string_view item : Split(text, ',')) {
            std::size_t star = item.find('*');
            auto length = Number(item.substr(0, star));
            std::optional<std::int64_t> count = 1;
            if (star != std::string_view::npos) count = Number(item.substr(star + 1));
            if (!length || !InRange(*length, 0, kPzxLongestPulse) || !count ||
                !InRange(*count, 1, kPzxLongestPulse))
                continue;
            pulses_.AddPulses(*count, *length, level_);
        }
        return TPzxResult::Ok;
    }

    // Merges the archive entries first..last into one PZXT body. It holds version 1.0, then the
    // first Title value, or a fallback when there is none. Each other entry follows as a name and
    // a value, each preceded by a zero byte. Later Title entries are kept as ordinary pairs.
    TPzxResult WriteArchiveInfo(int first, int last) {
        std::string title;
        bool haveTitle = false;
        std::vector<std::string> strings;
        for (int k = first; k <= last; ++k) {
            if (file_->GetBlockType(k) != btArchiveInfo) return TPzxResult::InternalError;
            auto values = file_->GetBlockValues(k);
            std::string name = Value(values.values, 1), value = Value(values.values, 2);
            if (!haveTitle && name == "Title") {
                title = value;
                haveTitle = true;
                continue;
            }
            // Keys the archive table spells differently keep the PZX spelling;
            // any other key is written as it stands so that nothing is lost.
            auto id = TzxArchiveId(name);
            if (id && *id == 1) name = "Publisher";
            if (id && *id == 7) name = "Protection";
            strings.push_back(name);
            strings.push_back(value);
        }
        // Pending pulses are flushed first, so this block sits after them.
        if (TPzxResult code = EmitPulses(); code != TPzxResult::Ok) return code;
        TByteBuffer body{1, 0};
        body.insert(body.end(), title.begin(), title.end());
        if (!haveTitle) {
            std::string_view fallback = "Some tape";
            body.insert(body.end(), fallback.begin(), fallback.end());
        }
        for (const std::string& text : strings) {
            body.push_back(0);
            body.insert(body.end(), text.begin(), text.end());
        }
        if (body.size() > kPzxLargestBody) return TPzxResult::TooManyArchiveEntries;
        // When the bare header is still the last block, no block came before this one. The header
        // is then replaced and the archive body becomes the file's header; otherwise the PZXT
        // block is added where it falls.
        if (output_.back().size() == kPzxtHeaderSize && output_.back()[0] == 'P' &&
            output_.back()[3] == 'T')
            output_.pop_back();
        AddBlock("PZXT", body);
        return TPzxResult::Ok;
    }

    // Turns a CSW recording into pulses. The data is a run-length stream: a byte n gives n
    // samples, and a 0 byte is followed by a 32-bit count. Each count becomes a pulse of n *
    // 3500000 / rate T-states, rounded: at rate 44100, n = 10 gives 793.65, so 794.
    TPzxResult WriteCsw(int index, const TBlockValues& v) {
        std::int64_t rate = NumberOr(v, 1, 0);
        if (rate <= 0) return TPzxResult::BadCswRate;
        std::int64_t expected = NumberOr(v, 2, 0);
        TByteReader reader(file_->GetBlockData(index));
        std::int64_t samples = 0;
        while (!reader.AtEnd()) {
            std::int64_t n = *reader.U8();
            if (n == 0) {
                auto longCount = reader.U32();
                // A 0 byte without 4 bytes after it is an error.
                if (!longCount) return TPzxResult::BadCswPulses;
                n = *longCount;
            }
            pulses_.Toggle(static_cast<std::int64_t>(std::llround(
                               static_cast<double>(n) * 3500000.0 / static_cast<double>(rate))),
                           level_);
            ++samples;
        }
        // The count must match stored value 2. Without messages a mismatch fails. With messages
        // the user decides, and only Yes goes on; having no prompt counts as declining.
        if (samples != expected) {
            if (!showMessages_) return TPzxResult::CswCountMismatch;
            std::string question = "There are " + DecimalText(samples) +
                                   " pulses in the CSW block, but there\n\nshould be " +
                                   DecimalText(expected) + " instead. Save anyway?";
            if (!prompt_ ||
                prompt_->Ask(question, TPromptButtons::YesNoCancel) != TPromptAnswer::Yes)
                return TPzxResult::Declined;
        }
        // The level is inverted after the pulses. When it was low before, a tail pulse is added at
        // the new level, and the pause keeps that level.
        bool before = level_;
        level_ = !level_;
        int pause = Pause(index, 0);
        if (pause > 0) {
            if (!before) pulses_.AddPulse(kPauseTail, level_);
            return WritePause(pause, level_);
        }
        return TPzxResult::Ok;
    }

    TPzxResult WriteGeneralized(int first, int last);

    // The list being written: the writer's own, or for the time its blocks
    // are written, the content of a META BLOCK.
    const TSpectrumFile* file_;
    // Nesting depth of the META BLOCKs being written, passed to the loader.
    int metaDepth_ = 0;
    bool showMessages_;
    TPrompt* prompt_;
    // Finished blocks in file order, joined into the output by Run.
    std::vector<TByteBuffer> output_;
    // Pulses waiting for the next PULS block.
    Tpulselist pulses_;
    // Current signal level, read by each pulse and DATA writer and set by the blocks that fix it.
    bool level_ = false;
    // Pulses of blocks before the range were still being collected.
    bool pulsesOpen_ = false;
    // Level and open-pulse state at the end of the range, for a following range.
    TPzxSignalState end_;
    // Set when a block, or part of a group, could not be converted; it does not stop the write.
    bool unconverted_ = false;
};

// A generalized symbol: a polarity code and its pulse lengths.
struct TGeneralSymbol {
    int polarity = 0;
    std::vector<std::int64_t> pulses;
};

// A symbol item's polarity and pulse lengths; a 0 ends the pulses, as in TZX.
TPzxResult ReadGeneralSymbol(const TBlockValues& values, TGeneralSymbol& symbol) {
    // Value 2 is the polarity text and value 3 the pulses.
    auto polarity = TzxPolarityValue(Value(values, 2));
    if (!polarity) return TPzxResult::IllegalPolarity;
    symbol.polarity = *polarity;
    auto pattern = Pattern(Value(values, 3));
    if (!pattern) return TPzxResult::IllegalPulseValue;
    for (std::int64_t pulse : *pattern)
        if (pulse < 0 || pulse > 65535) return TPzxResult::IllegalPulseValue;
    // Trailing zeros are dropped, so "855, 0, 0" keeps one pulse, and the 255 limit is checked
    // after that.
    while (!pattern->empty() && pattern->back() == 0)
        pattern->pop_back();
    if (pattern->size() > 255) return TPzxResult::TooManyPulses;
    symbol.pulses = std::move(*pattern);
    return TPzxResult::Ok;
}

// Writes a generalized block and its items first..last. Items are collected first: at most one
// pilot/sync part, which must come before the data part, the symbols of each kind, and one stream
// for each part. The pilot stream is then expanded into pulses. The data is written as a DATA
// block or as pulses, and a low pause follows when one is set.
TPzxResult TPzxWriter::WriteGeneralized(int first, int last) {
    std::vector<TGeneralSymbol> pilotSymbols, dataSymbols;
    std::vector<std::string> pilotStreams;
    int dataStreams = 0, dataPart = -1, pilotPart = -1;
    std::span<const std::uint8_t> data;
    for (int k = first; k <= last; ++k) {
        auto values = file_->GetBlockValues(k);
        if (!values.ok) return TPzxResult::InvalidGeneralized;
        switch (file_->GetBlockType(k)) {
        case btGeneralizedPilotSync:
            if (pilotPart >= 0 || dataPart >= 0) return TPzxResult::TooManySyncDefinitions;
            pilotPart = k;
            break;
        case btPilotSyncSymbol:
        case btDataSymbol: {
            bool pilot = file_->GetBlockType(k) == btPilotSyncSymbol;
            TGeneralSymbol symbol;
            if (TPzxResult code = ReadGeneralSymbol(values.values, symbol); code != TPzxResult::Ok)
                return code;
            if (pilot && symbol.pulses.empty()) return TPzxResult::EmptySymbol;
            (pilot ? pilotSymbols : dataSymbols).push_back(std::move(symbol));
            break;
        }
        case btPilotSyncDataStream:
            pilotStreams.push_back(Value(values.values, 1));
            break;
        case btGeneralizedData:
            if (dataPart >= 0) return TPzxResult::TooManyDataDefinitions;
            dataPart = k;
            break;
        case btGeneralizedDataStream:
            ++dataStreams;
            data = file_->GetBlockData(k);
            break;
        default:
            return TPzxResult::InvalidGeneralized;
        }
    }
    if (pilotSymbols.size() > 256) return TPzxResult::TooManyPilotSymbols;
    if (dataSymbols.size() > 256) return TPzxResult::TooManyDataSymbols;
    if (pilotStreams.size() > 1) return TPzxResult::OneSyncStream;
    if (dataStreams > 1) return TPzxResult::OneDataStream;
    if (pilotPart >= 0 && pilotStreams.empty()) return TPzxResult::EmptyStream;
    if (dataPart >= 0 && (dataStreams == 0)) return TPzxResult::InvalidGeneralized;
    // The pause comes from the data part when there is one, otherwise from the pilot part.
    int pause = Pause(dataPart >= 0 ? dataPart : pilotPart, 0);

    if (pilotPart >= 0) {
        bool any = false;
        // Entries look like "#0*3223, #1": symbol 0 repeated 3223 times, then symbol 1 once. A
        // repeat count of 0 adds nothing.
        for (std::string_view entry : Split(pilotStreams[0], ',')) {
            while (!entry.empty() && entry.front() == ' ')
                entry.remove_prefix(1);
            if (entry.empty() || entry.front() != '#') return TPzxResult::IllegalSymbolString;
            entry.remove_prefix(1);
            std::size_t star = entry.find('*');
            auto symbol = Number(entry.substr(0, star));
            std::optional<std::int64_t> repeats = 1;
            if (star != std::string_view::npos) repeats = Number(entry.substr(star + 1));
            if (!symbol || *symbol < 0 ||
                *symbol >= static_cast<std::int64_t>(pilotSymbols.size()) || !repeats ||
                *repeats < 0 || *repeats > 65535)
                return TPzxResult::BadSymbolIndex;
            const TGeneralSymbol& s = pilotSymbols[static_cast<std::size_t>(*symbol)];
            // For example, a symbol {2168} with 3223 repeats gives 3223 pulses of 2168 in one
            // call.
            bool tone = s.polarity == 0 && !s.pulses.empty() && s.pulses.front() > 0 &&
                        std::all_of(s.pulses.begin(), s.pulses.end(),
                                    [&s](std::int64_t pulse) { return pulse == s.pulses.front(); });
            if (tone) {
                // Repeats of equal edges are one tone: whole runs at once.
                pulses_.AddPulses(*repeats * static_cast<std::int64_t>(s.pulses.size()),
                                  s.pulses.front(), level_);
            } else {
                // Other symbols are applied repeat by repeat, stopping once the pulse list has
                // overflowed.
                for (std::int64_t r = 0; r < *repeats && !pulses_.Overflowed(); ++r) {
                    pulses_.ApplyPolarity(s.polarity, level_);
                    for (std::int64_t pulse : s.pulses)
                        pulses_.Toggle(pulse, level_);
                }
            }
            // On overflow, writing stops here and EmitPulses gives the result.
            if (pulses_.Overflowed()) return EmitPulses();
            any = true;
        }
        if (!any) return TPzxResult::MissingSymbol;
    }

    if (dataPart >= 0) {
        std::size_t asd = dataSymbols.size();
        // nb is the number of bits per symbol, the smallest with 2^nb >= asd: 2 symbols need 1
        // bit, 3 or 4 need 2, and 5 need 3.
        if (asd < 2) return TPzxResult::NotEnoughSymbols;
        int nb = 0;
        while ((std::size_t{1} << nb) < asd)
            ++nb;
        auto values = file_->GetBlockValues(dataPart);
        std::int64_t totd = NumberOr(values.values, 1, 0);
        // The stored symbol count is capped to what the data holds: 10 bytes with nb = 2 hold at
        // most 40 symbols. A negative count also becomes that most.
        std::int64_t most = static_cast<std::int64_t>(data.size()) * 8 / nb;
        if (totd < 0 || totd > most) totd = most;
        const TGeneralSymbol& zero = dataSymbols[0];
        // Exactly two symbols, each with pulses and polarity 0 or 1, fit a DATA block: symbol 0
        // becomes the zero pattern and symbol 1 the one pattern.
        bool direct = asd == 2;
        for (const TGeneralSymbol& s : dataSymbols)
            direct = direct && s.polarity <= 1 && !s.pulses.empty();
        if (direct) {
            const TGeneralSymbol& one = dataSymbols[1];
            auto pattern = [](const TGeneralSymbol& s) {
                std::vector<std::int64_t> p;
                // Polarity 1 becomes a leading 0-length pulse, which flips the level before the
                // symbol's pulses.
                if (s.polarity == 1) p.push_back(0);
                p.insert(p.end(), s.pulses.begin(), s.pulses.end());
                return p;
            };
            // totd = 21 gives 3 bytes with 5 bits used in the last; totd = 16 gives 2 bytes with
            // all 8 used.
            std::size_t bytes = static_cast<std::size_t>((totd + 7) / 8);
            std::int64_t lastBits = totd % 8 == 0 ? 8 : totd % 8;
            if (TPzxResult code = WriteData(data.subspan(0, bytes), pattern(zero), pattern(one),
                                            lastBits, pause > 0 ? kPauseTail : 0);
                code != TPzxResult::Ok)
                return code;
        } else {
            // Otherwise each symbol index is read as nb bits, most significant first, starting at
            // bit i * nb. With nb = 2, symbol 3 is bits 6 and 7 of byte 0.
            for (std::int64_t i = 0; i < totd && !pulses_.Overflowed(); ++i) {
                std::size_t index = 0;
                for (int b = 0; b < nb; ++b) {
                    std::int64_t bit = i * nb + b;
                    index = index * 2 +
                            ((data[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1);
                }
                // With 3 symbols, the bits 11 give index 3, which has no symbol.
                if (index >= asd) return TPzxResult::BadSymbolIndex;
                pulses_.ApplyPolarity(dataSymbols[index].polarity, level_);
                for (std::int64_t pulse : dataSymbols[index].pulses)
                    pulses_.Toggle(pulse, level_);
            }
            if (pulses_.Overflowed()) return EmitPulses();
            // A pause gets a closing tail pulse after the data pulses.
            if (pause > 0) pulses_.Toggle(kPauseTail, level_);
        }
    }
    if (pause > 0) {
        level_ = false;
        return WritePause(pause, false);
    }
    return TPzxResult::Ok;
}

} // namespace

// Writes the whole list, with messages and prompts as asked.
TPzxSaveResult SavePZX(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       bool showMessages, TPrompt* prompt) {
    return TPzxWriter(file, showMessages, prompt).Run(out, progress);
}

// Writes blocks first..last without messages or prompts. state gives the starting signal and
// receives the ending one, so consecutive calls continue one signal.
TPzxSaveResult SavePzxRange(const TSpectrumFile& file, int first, int last, TByteBuffer& out,
                            TPzxSignalState& state) {
    TPzxWriter writer(file, false, nullptr, state);
    TPzxSaveResult result = writer.Run(out, nullptr, first, last);
    state = writer.End();
    return result;
}

// Writes the whole file without prompts, so a CSW count mismatch fails instead of asking. The
// outcome and the not-converted flag are mapped to the format result.
TFormatResult WritePzxFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request) {
    TFormatResult result;
    TPzxSaveResult saved = SavePZX(file, out, request.progress, false, nullptr);
    result.code = saved.code;
    result.ok = saved.code == TPzxResult::Ok;
    result.message = PzxMessage(saved.code);
    result.notConvertible = saved.unconverted;
    return result;
}
