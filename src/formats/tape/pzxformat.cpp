// SPDX-License-Identifier: GPL-3.0-or-later
// PZX files: the reader, the messages and the file type's entry points. The
// writer is in pzxwriter.cpp.

#include "pzxformat.h"

#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "tzxblocks.h"
#include "tzxtables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives every result code its text; PzxMessage indexes this table by the code itself, so Ok and
// Declined come back as empty strings.
constexpr TCodeMessages<TPzxResult> kMessages({
    {TPzxResult::Ok, ""},
    {TPzxResult::Declined, ""},
    {TPzxResult::ReadError, "File read error!"},
    {TPzxResult::UnexpectedEnd, "Unexpected end of file!"},
    {TPzxResult::MissingVersion, "Missing version number in PZXT header!"},
    {TPzxResult::UnsupportedVersion, "Unsupported PZX version!"},
    {TPzxResult::BadPause, "Bad pause block!"},
    {TPzxResult::BadStop, "Bad stop block!"},
    {TPzxResult::BadPulses, "Bad pulse block!"},
    {TPzxResult::InternalError, "Internal error!"},
    {TPzxResult::BadDataHeader, "Bad data header!"},
    {TPzxResult::SymbolNotFound, "Pulse symbol not found!"},
    {TPzxResult::TooManySymbols, "Too many pulse symbols!"},
    {TPzxResult::InvalidBlockType, "Invalid block type!"},
    {TPzxResult::InvalidHeaderLength, "Invalid header length!"},
    {TPzxResult::InvalidBlockLength, "Invalid block length!"},
    {TPzxResult::WriteError, "File write error!"},
    {TPzxResult::InvalidAddition, "Invalid additional block info!"},
    {TPzxResult::InvalidSignalLevel, "Invalid signal level!"},
    {TPzxResult::TooManyArchiveEntries, "Too many archive info entries!"},
    {TPzxResult::DataTooLarge, "Data block too large!"},
    {TPzxResult::LastBitsMismatch, "Last bits value does not match to data block!"},
    {TPzxResult::BadTail, "Bad tail pulses!"},
    {TPzxResult::BadPulseCount, "Bad pulse count!"},
    {TPzxResult::BadPulseValue, "Bad pulse value (max. 65535)!"},
    {TPzxResult::BrowseTooBig, "Browse point too big!"},
    {TPzxResult::IllegalPolarity, "Illegal polarity value!"},
    {TPzxResult::TooManyPulses, "Too many pulses (max. 255)!"},
    {TPzxResult::IllegalPulseValue, "Illegal pulse value (0..65535)!"},
    {TPzxResult::NotEnoughSymbols, "Not enough pulse symbols!"},
    {TPzxResult::EmptySymbol, "Empty pilot/sync symbol!"},
    {TPzxResult::InvalidGeneralized, "Invalid or incomplete generalized block!"},
    {TPzxResult::TooManyPilotSymbols, "Too many pilot sync symbols (max. 256)!"},
    {TPzxResult::TooManySyncDefinitions, "Too many generalized sync definitions!"},
    {TPzxResult::OneDataStream, "Needs only one data stream!"},
    {TPzxResult::TooManyDataSymbols, "Too many data symbols (max. 256)!"},
    {TPzxResult::TooManyDataDefinitions, "Too many generalized data definitions!"},
    {TPzxResult::OneSyncStream, "Needs only one sync data stream!"},
    {TPzxResult::BadSymbolIndex, "Bad generalized symbol index!"},
    {TPzxResult::IllegalSymbolString, "Illegal generalized symbol string!"},
    {TPzxResult::MissingSymbol, "Missing generalized symbol!"},
    {TPzxResult::EmptyStream, "Empty pilot/sync data stream!"},
    {TPzxResult::BadCswPulses, "Bad or incomplete CSW pulses!"},
    {TPzxResult::BadCswRate, "Bad CSW sampling rate!"},
    {TPzxResult::CswCountMismatch, "Number of CSW pulses do not match!"},
});

// Both fields are views into the image bytes handed to LoadPZX, so a block is valid only while
// those bytes live; the tag is the raw four characters, NULs included.
struct TPzxBlock {
    std::string_view tag; // the four characters in the file
    std::span<const std::uint8_t> body;
};

// A decoded DATA header: bits is the bit count without its top bit, which instead gives levelHigh;
// lastBits is how many bits of the final byte are used (1 to 8); zero and one are the pulse
// patterns of the two bit values; bytes views the bit stream inside the block body.
struct TPzxData {
    std::uint32_t bits = 0;
    bool levelHigh = false;
    int tail = 0;
    int lastBits = 8;
    std::vector<int> zero;
    std::vector<int> one;
    std::span<const std::uint8_t> bytes;
};

std::string LevelText(bool high) {
    return std::string(kPzxLevelTexts[high ? 1 : 0]);
}

// Splits the image into tag, 32-bit size and body; a tail of fewer than 8 bytes is ignored, but a
// size that runs past the end fails the whole list, e.g. size 10 with only 6 bytes left.
bool ReadBlockList(std::span<const std::uint8_t> bytes, std::vector<TPzxBlock>& blocks) {
    TByteReader reader(bytes);
    // Eight remaining bytes guarantee that the tag and size reads below succeed, so they are
    // dereferenced unchecked.
    while (reader.Remaining() >= 8) {
        std::span<const std::uint8_t> tag = *reader.Bytes(4);
        std::uint32_t size = *reader.U32();
        auto body = reader.Bytes(size);
        if (!body) return false;
        blocks.push_back({{reinterpret_cast<const char*>(tag.data()), tag.size()}, *body});
    }
    return true;
}

// Each entry is one word, or starts with a count word above 0x8000 (count in its low 15 bits); a
// duration word above 0x7FFF takes the next word as its low half, e.g. 0x8003 0x0064 is 3 pulses
// of 100, and 0x8001 0x0000 is one pulse of 65536.
TPzxResult DecodePulses(std::span<const std::uint8_t> body, std::vector<TPzxPulse>& pulses) {
    pulses.clear();
    TByteReader reader(body);
    while (!reader.AtEnd()) {
        auto word = reader.U16();
        if (!word) return TPzxResult::BadPulses;
        std::uint32_t w = *word;
        std::uint16_t count = 1;
        if (w > 0x8000) {
            count = static_cast<std::uint16_t>(w & 0x7FFF);
            auto next = reader.U16();
            if (!next) return TPzxResult::BadPulses;
            w = *next;
        }
        std::uint32_t duration = w;
        if (w > 0x7FFF) {
            auto low = reader.U16();
            if (!low) return TPzxResult::BadPulses;
            duration = ((w & 0x7FFF) << 16) | *low;
        }
        pulses.push_back({count, duration});
    }
    return TPzxResult::Ok;
}

// Layout: 32-bit count with the start level in its top bit, 16-bit tail, two pattern lengths, the
// pattern pulses, then exactly ceil(bits/8) bytes; e.g. 20 bits need 3 bytes and give lastBits 4,
// while 16 bits give 2 bytes and lastBits 8.
TPzxResult DecodeData(std::span<const std::uint8_t> body, TPzxData& data) {
    // The patterns keep their room for the next block.
    data.zero.clear();
    data.one.clear();
    TByteReader reader(body);
    if (!reader.Has(8)) return TPzxResult::BadDataHeader;
    std::uint32_t count = *reader.U32();
    data.levelHigh = (count & 0x80000000u) != 0;
    data.bits = count & 0x7FFFFFFFu;
    data.tail = *reader.U16();
    int p0 = *reader.U8(), p1 = *reader.U8();
    auto readPattern = [&reader](int n, std::vector<int>& pattern) {
        for (int i = 0; i < n; ++i) {
            auto pulse = reader.U16();
            if (!pulse) return false;
            pattern.push_back(*pulse);
        }
        return true;
    };
    // A pattern cut short by the end of the body is reported the same way as a short header.
    if (!readPattern(p0, data.zero) || !readPattern(p1, data.one)) return TPzxResult::BadDataHeader;
    std::uint64_t byteCount = (std::uint64_t{data.bits} + 7) / 8;
    // Both missing and surplus data bytes are rejected, so bytes always holds the whole stream and
    // nothing else.
    if (reader.Remaining() != byteCount) return TPzxResult::BadDataHeader;
    data.bytes = reader.Rest();
    data.lastBits = static_cast<int>(data.bits & 7);
    if (data.lastBits == 0) data.lastBits = 8;
    return TPzxResult::Ok;
}

std::string PatternText(const std::vector<int>& pattern) {
    std::string text;
    for (int pulse : pattern) {
        if (!text.empty()) text += ", ";
        text += DecimalText(pulse);
    }
    return text;
}

// Writes the duration, then " *count" only when the count is not 1, e.g. {3, 100} gives "100 *3".
std::string PulseEntryText(const TPzxPulse& pulse) {
    std::string text = DecimalText(static_cast<std::int64_t>(pulse.duration));
    if (pulse.count != 1) text += " *" + DecimalText(pulse.count);
    return text;
}

// True only for exactly two pulses of equal length, the shape a pure-data bit needs.
bool TwoEqual(const std::vector<int>& pattern) {
    return pattern.size() == 2 && pattern[0] == pattern[1];
}

// Compatibility mode: a PULS entry list as tones and pulse sequences, each
// sequence short enough for a TZX pulse sequence block.
void AddPulseItems(TSpectrumFile& file, const std::vector<TPzxPulse>& pulses) {
    std::string text;
    int sum = 0;
    for (const TPzxPulse& pulse : pulses) {
        // The open sequence is closed before it would reach 256 pulses or before a long entry;
        // e.g. counts 200 then 60 give 260, so the 200 goes out alone and the 60 starts a new
        // sequence.
        if ((sum + pulse.count >= 256 || pulse.count > 254) && !text.empty()) {
            file.AddItem(btPulseTextSequence, false, {text});
            text.clear();
            sum = 0;
        }
        // Entries of 255 pulses or more become a tone of their own instead of sequence text.
        if (pulse.count >= 255) {
            file.AddItem(btPureTone, false,
                         {pulse.count, static_cast<std::int64_t>(pulse.duration)});
        } else {
            if (!text.empty()) text += ", ";
            text += PulseEntryText(pulse);
            sum += pulse.count;
        }
    }
    if (!text.empty()) file.AddItem(btPulseTextSequence, false, {text});
}

// ok stays false unless TurboPilot accepts the whole pulse list; the other fields are then
// meaningless.
struct TTurboTiming {
    bool ok = false;
    int pilot = 0, sync1 = 0, sync2 = 0, pilotCount = 0;
};

// Accepts one optional zero-length first entry only when there are four entries, then a standard
// pilot of 3000 to 9000 pulses and two single standard sync pulses.
bool IsStandardPilot(const std::vector<TPzxPulse>& pulses) {
    std::size_t at = (pulses.size() == 4 && pulses[0].duration == 0) ? 1 : 0;
    if (pulses.size() - at != 3) return false;
    return pulses[at].count >= 3000 && pulses[at].count <= 9000 &&
           pulses[at].duration == kStdPilotPulse && pulses[at + 1].count == 1 &&
           pulses[at + 1].duration == kStdSync1 && pulses[at + 2].count == 1 &&
           pulses[at + 2].duration == kStdSync2;
}

// Skips a zero-length first entry, then wants a pilot of at least 256 pulses followed by either
// one entry of two equal sync pulses or two single sync entries.
TTurboTiming TurboPilot(const std::vector<TPzxPulse>& pulses) {
    TTurboTiming timing;
    std::size_t at = (!pulses.empty() && pulses[0].duration == 0) ? 1 : 0;
    std::size_t rest = pulses.size() - at;
    if (rest < 2 || rest > 3 || pulses[at].count < 256) return timing;
    timing.pilot = static_cast<int>(pulses[at].duration);
    timing.pilotCount = pulses[at].count;
    if (rest == 2) {
        if (pulses[at + 1].count != 2) return timing;
        timing.sync1 = timing.sync2 = static_cast<int>(pulses[at + 1].duration);
    } else {
        if (pulses[at + 1].count != 1 || pulses[at + 2].count != 1) return timing;
        timing.sync1 = static_cast<int>(pulses[at + 1].duration);
        timing.sync2 = static_cast<int>(pulses[at + 2].duration);
    }
    // Turbo loaders keep their timing in 16 bits.
    for (int value : {timing.pilot, timing.sync1, timing.sync2})
        if (value > 0xFFFF) return timing;
    timing.ok = true;
    return timing;
}

// Standard data needs a full last byte and both bit patterns equal to the standard pulse pairs.
bool IsStandardData(const TPzxData& data) {
    return data.lastBits == 8 && data.zero == std::vector<int>{kStdZeroPulse, kStdZeroPulse} &&
           data.one == std::vector<int>{kStdOnePulse, kStdOnePulse};
}

// Walks the block list in order; at_ is the next unread block, and PULS and DATA readers may
// advance it themselves to consume the DATA and PAUS blocks that follow them.
class TPzxLoader {
  public:
    TPzxLoader(bool compatibility, TSpectrumFile& file, const std::vector<TPzxBlock>& blocks)
        : compatibility_(compatibility), file_(file), blocks_(blocks) {}

    TPzxResult Run(TProgress* progress) {
        if (progress) progress->SetMaximum(static_cast<std::int64_t>(blocks_.size()));
        while (at_ < blocks_.size()) {
            // at_ moves on before the block is read so that NextIs and TakePause look at the block
            // after the current one.
            std::size_t index = at_++;
            if (TPzxResult code = ReadBlock(blocks_[index]); code != TPzxResult::Ok) return code;
            // Progress uses at_, so blocks consumed by a reader count as done too; the first
            // failing block ends the run.
            ReportProgress(progress, static_cast<std::int64_t>(at_));
        }
        return TPzxResult::Ok;
    }

  private:
    bool NextIs(std::string_view tag) const {
        return at_ < blocks_.size() && blocks_[at_].tag == tag;
    }

    // The pause in ms of a PAUS block directly after a data block, which it consumes.
    TPzxResult TakePause(int& pause) {
        pause = 0;
        if (!NextIs("PAUS")) return TPzxResult::Ok;
        if (blocks_[at_].body.size() != 4) return TPzxResult::BadPause;
        // The level bit is dropped and T-states become whole milliseconds, e.g. 7000000 gives 2000
        // ms; anything under 3500 T-states gives 0.
        pause = static_cast<int>((*TByteReader(blocks_[at_].body).U32() & 0x7FFFFFFFu) /
                                 kPzxTStatesPerMs);
        ++at_;
        return TPzxResult::Ok;
    }

    TPzxResult ReadBlock(const TPzxBlock& block) {
        if (block.tag == "PZXT") return ReadHeader(block.body);
        if (block.tag == "PAUS") {
            if (block.body.size() != 4) return TPzxResult::BadPause;
            std::uint32_t duration = *TByteReader(block.body).U32();
            int ms = static_cast<int>((duration & 0x7FFFFFFFu) / kPzxTStatesPerMs);
            // A compatible pause loses the level; the other mode keeps it as text.
            if (compatibility_)
                file_.AddItem(btTapePause, false, {ms});
            else
                file_.AddItem(btLevelPause, false, {ms, LevelText(duration & 0x80000000u)});
            return TPzxResult::Ok;
        }
        if (block.tag == "STOP") {
            if (block.body.size() != 2) return TPzxResult::BadStop;
            int flags = *TByteReader(block.body).U16();
            // A nonzero flag word selects the stop that applies only in 48K mode.
            file_.AddItem(flags != 0 ? btStopTapeIn48k : btStopTape, false, {});
            return TPzxResult::Ok;
        }
        if (block.tag == "BRWS") {
            file_.AddItem(btBrowsePoint, false,
                          {std::string(block.body.begin(), block.body.end())});
            return TPzxResult::Ok;
        }
        if (block.tag == "PULS") return ReadPulses(block.body);
        if (block.tag == "DATA") return ReadData(block.body);
        // Unknown blocks are kept whole as custom info, their tag trimmed of spaces and NULs at
        // both ends, e.g. "XY" followed by two NULs becomes "XY".
        std::string tag(block.tag);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\0'))
            tag.pop_back();
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\0'))
            tag.erase(0, 1);
        file_.AddDataBlockFrom(btCustomInfo, false, block.body, -1, {tag});
        return TPzxResult::Ok;
    }

    // Every key/value pair is kept, known archive keys under the table's
    // spelling, so that saving the list gives the same header back.
    TPzxResult ReadHeader(std::span<const std::uint8_t> body) {
        // The first byte is the major version and the second the minor, which is not checked; the
        // rest is NUL-separated text.
        if (body.size() < 2) return TPzxResult::MissingVersion;
        int major = body[0];
        if (major > 1) return TPzxResult::UnsupportedVersion;
        std::vector<std::string> strings;
        std::span<const std::uint8_t> rest = body.subspan(2);
        std::string current;
        for (std::uint8_t byte : rest) {
            if (byte == 0) {
                strings.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(static_cast<char>(byte));
            }
        }
        // A last string without its closing NUL is still kept, e.g. "A", NUL, "B", NUL, "C" gives
        // title A and key B with value C.
        if (!rest.empty() && rest.back() != 0) strings.push_back(std::move(current));
        if (strings.empty()) return TPzxResult::Ok;
        // The title starts an archive group and every pair is appended to it; a key with no value
        // left gets an empty one.
        AddArchiveItem("Title", strings[0], false);
        for (std::size_t i = 1; i < strings.size(); i += 2)
            AddArchiveItem(strings[i], i + 1 < strings.size() ? strings[i + 1] : "", true);
        return TPzxResult::Ok;
    }

    void AddArchiveItem(std::string key, const std::string& value, bool appendToPrevious) {
        // Keys starting with '(' are kept as written even when the table knows them.
        if (auto id = TzxArchiveId(key); id && key.find('(') != 0) key = TzxArchiveName(*id);
        file_.AddItem(btArchiveInfo, appendToPrevious, {key, value});
    }

    // Outside compatibility mode the whole list becomes one text item; inside it, a following DATA
    // block with pure-bit patterns is merged into a standard or turbo tape block when the pilot
    // fits.
    TPzxResult ReadPulses(std::span<const std::uint8_t> body) {
        std::vector<TPzxPulse>& pulses = pulses_;
        if (TPzxResult code = DecodePulses(body, pulses); code != TPzxResult::Ok) return code;
        if (!compatibility_) {
            std::string text;
            for (const TPzxPulse& pulse : pulses) {
                if (!text.empty()) text += ", ";
                text += PulseEntryText(pulse);
            }
            file_.AddItem(btPulseTextSequence, false, {text});
            return TPzxResult::Ok;
        }
        if (NextIs("DATA")) {
            TPzxData& data = data_;
            // A DATA block that fails to decode here is not reported; it is left in place and
            // ReadData reports it on the next step.
            if (DecodeData(blocks_[at_].body, data) == TPzxResult::Ok && TwoEqual(data.zero) &&
                TwoEqual(data.one)) {
                if (IsStandardPilot(pulses) && IsStandardData(data)) {
                    // The DATA block is consumed before TakePause so the pause looked for is the
                    // block after it.
                    ++at_;
                    int pause = 0;
                    if (TPzxResult code = TakePause(pause); code != TPzxResult::Ok) return code;
                    AddStandardTapeBlock(file_, data.bytes, pause);
                    return TPzxResult::Ok;
                }
                TTurboTiming timing = TurboPilot(pulses);
                // The bit pulses must fit 16 bits, as the pilot and syncs already do in
                // TurboPilot.
                if (timing.ok && data.zero[0] <= 0xFFFF && data.one[0] <= 0xFFFF) {
                    ++at_;
                    int pause = 0;
                    if (TPzxResult code = TakePause(pause); code != TPzxResult::Ok) return code;
                    AddStandardTapeBlock(file_, data.bytes, pause);
                    file_.AddItem(btTurboDataAddition, true,
                                  {timing.pilot, timing.sync1, timing.sync2, data.zero[0],
                                   data.one[0], timing.pilotCount, data.lastBits},
                                  pause);
                    return TPzxResult::Ok;
                }
            }
        }
        // Anything not merged falls back to tones and pulse sequences, and an unmerged DATA block
        // is read by ReadData next.
        AddPulseItems(file_, pulses);
        return TPzxResult::Ok;
    }

    TPzxResult ReadData(std::span<const std::uint8_t> body) {
        TPzxData& data = data_;
        if (TPzxResult code = DecodeData(body, data); code != TPzxResult::Ok) return code;
        // Outside compatibility mode the block is kept as one stream item holding every DATA
        // field.
        if (!compatibility_) {
            file_.AddDataBlockFrom(btPulseDataStream, false, data.bytes, -1,
                                   {data.lastBits, data.tail, PatternText(data.zero),
                                    PatternText(data.one), LevelText(data.levelHigh)});
            return TPzxResult::Ok;
        }
        int pause = 0;
        if (TPzxResult code = TakePause(pause); code != TPzxResult::Ok) return code;
        // Pure-bit patterns become a standard block plus its pulse lengths; patterns {n, 0} and
        // {0, n} with the same n become a direct recording with n as sample length; any other
        // shape goes to AddGeneralized.
        if (TwoEqual(data.zero) && TwoEqual(data.one)) {
            AddStandardTapeBlock(file_, data.bytes, pause);
            file_.AddItem(btPureDataAddition, true, {data.zero[0], data.one[0], data.lastBits},
                          pause);
        } else if (data.zero.size() == 2 && data.one.size() == 2 && data.zero[1] == 0 &&
                   data.one[0] == 0 && data.zero[0] == data.one[1]) {
            file_.AddDataBlockFrom(btDirectRecording, false, data.bytes, pause,
                               {data.zero[0], data.lastBits});
        } else {
            AddGeneralized(data, pause);
        }
        return TPzxResult::Ok;
    }

    // A bit stream of any other shape: a generalized data group of two
    // one-bit symbols. It starts a group of its own, as the writer expects.
    void AddGeneralized(const TPzxData& data, int pause) {
        std::int64_t bytes = static_cast<std::int64_t>(data.bytes.size());
        // The bit count is rebuilt from the bytes, e.g. 3 bytes with lastBits 4 give 20 bits.
        std::int64_t bits = bytes == 0 ? 0 : (bytes - 1) * 8 + data.lastBits;
        std::size_t width = std::max(data.zero.size(), data.one.size());
        file_.AddItem(btGeneralizedData, false, {bits, static_cast<std::int64_t>(width), bits, 1}, pause);
        for (int symbol = 0; symbol < 2; ++symbol) {
            std::vector<int> pattern = symbol == 0 ? data.zero : data.one;
            // The shorter pattern is padded with zero pulses so that both symbols have the width
            // given in the group item.
            pattern.resize(width, 0);
            file_.AddItem(btDataSymbol, true, {symbol, TzxPolarityText(0), PatternText(pattern)});
        }
        file_.AddDataBlockFrom(btGeneralizedDataStream, true, data.bytes, -1);
    }

    bool compatibility_;
    TSpectrumFile& file_;
    // Only a reference: the list must outlive the loader, which LoadPZX ensures by keeping it
    // local around Run.
    const std::vector<TPzxBlock>& blocks_;
    std::size_t at_ = 0;
    // Reused from block to block rather than allocated for each.
    std::vector<TPzxPulse> pulses_;
    // Shared by ReadPulses and ReadData, so a DATA block decoded by ReadPulses is decoded again if
    // it is not merged.
    TPzxData data_;
};

} // namespace

std::string PzxMessage(TPzxResult code) {
    return std::string(kMessages[code]);
}

// File info items are added before parsing, so they stay even when the block list fails and no
// block items follow.
TPzxResult LoadPZX(bool compatibility, TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   TProgress* progress, std::string_view crcText, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftPzx, crcText, true, fileSize);
    std::vector<TPzxBlock> blocks;
    // The whole list is split before any block is read, so a bad block size stops the load before
    // any block item is added.
    if (!ReadBlockList(bytes, blocks)) return TPzxResult::InternalError;
    return TPzxLoader(compatibility, file, blocks).Run(progress);
}

TFormatResult ReadPzxFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TPzxResult code = LoadPZX(request.options.pzxCompatibility, file, request.bytes,
                              request.progress, request.crcText, request.fileSize);
    result.code = code;
    // Declined counts as a failure with an empty message.
    result.ok = code == TPzxResult::Ok;
    result.message = PzxMessage(code);
    return result;
}
