// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalcodec.h"

#include "model/blocklisttext.h"
#include "model/blockvalues.h"
#include "model/bytereader.h"
#include "model/crc32.h"

#include <algorithm>
#include <unordered_map>

namespace {

// A file must start with this text followed by the byte kMagicEnd; ReadHeader rejects any file
// whose first bytes differ.
constexpr std::string_view kMagic = "Tapeloom journal";
constexpr std::uint8_t kMagicEnd = 0x1A;
// Written into every header; a header whose checksum holds but whose version differs is refused
// with a message of its own.
constexpr std::uint16_t kFormatVersion = 1;
// Signature, kind, version, generation, sequence, block counts, time, type,
// flags, path length, payload size and checksum; then the path and the
// header's own checksum.
constexpr std::size_t kFixedHeaderSize = 68;
// The offset of the payload CRC from the header's start: 16 signature bytes, 1 end mark, 1 kind, 2
// version, four 4-byte counts, 8 time, 4 type, 1 flags, 3 padding, 4 path length and 8 payload
// size make 64; the CRC's 4 bytes end the fixed part at 68.
constexpr std::size_t kPayloadCrcAt = 64;
// The writer refuses a longer path and the reader treats one as damage; this value also bounds
// JournalHeaderSizeLimit.
constexpr std::uint32_t kMaxPathLength = 4096;

// A step's operations.
enum TStepOperation : std::uint8_t {
    soKeep = 'K',    // from, count: blocks of the state before
    soNew = 'N',     // count, each block's flags, length, the blocks as a meta file
    // Every step ends with exactly one soNumbers; ApplyJournalStep stops reading there, and fails
    // on a step without it or with bytes after it.
    soNumbers = 'S', // count, then (index, number step) pairs; last
};

// The low 32 bits go first, then the high; ReadU64 and the patched payload size use the same
// order.
void PutU64(TByteWriter& writer, std::uint64_t value) {
    writer.U32(static_cast<std::uint32_t>(value));
    writer.U32(static_cast<std::uint32_t>(value >> 32));
}

// Both halves are read before either is checked, and a short read of either one gives nullopt.
std::optional<std::uint64_t> ReadU64(TByteReader& reader) {
    auto low = reader.U32();
    auto high = reader.U32();
    if (!low || !high) return std::nullopt;
    return std::uint64_t{*low} | (std::uint64_t{*high} << 32);
}

// Overwrites four bytes already in out, least significant first, so at + 4 must not exceed
// out.size().
void PatchU32(TByteBuffer& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the header, then the payload writePayload appends, then fills in
// the payload's size and checksum. False (out as it was) when the payload
// cannot be written.
template <typename TWritePayload>
bool WriteJournalFile(const TJournalHeader& header, TByteBuffer& out, TWritePayload writePayload) {
    // out may already hold bytes; start marks where this file begins, both for the rollback and
    // for the offsets patched later.
    const std::size_t start = out.size();
    const std::string& path = header.document.path;
    // Checked before anything is appended, so a refused path leaves out unchanged.
    if (path.size() > kMaxPathLength) return false;
    TByteWriter writer(out);
    writer.Text(kMagic);
    writer.U8(kMagicEnd);
    writer.U8(static_cast<std::uint8_t>(header.kind));
    writer.U16(kFormatVersion);
    writer.U32(header.generation);
    writer.U32(header.sequence);
    writer.U32(header.blocksBefore);
    writer.U32(header.blocksAfter);
    PutU64(writer, static_cast<std::uint64_t>(header.document.changeTime));
    writer.I32(static_cast<std::int32_t>(header.document.type));
    writer.U8(header.document.fromArchive ? 1 : 0);
    writer.Zeros(3);
    writer.U32(static_cast<std::uint32_t>(path.size()));
    // Payload size and CRC are not known yet, so zeros hold their places and are patched once the
    // payload is written.
    std::size_t sizeAt = out.size();
    PutU64(writer, 0);
    writer.U32(0);
    writer.Text(path);
    std::uint32_t headerCrc = 0;
    std::size_t headerCrcAt = out.size();
    writer.U32(0);
    std::size_t payloadStart = out.size();
    // On failure everything from start on is dropped, the header included.
    if (!writePayload(out)) {
        out.resize(start);
        return false;
    }
    std::uint64_t payloadSize = out.size() - payloadStart;
    // The 64-bit size goes in as two 32-bit halves, low half first, matching PutU64.
    PatchU32(out, sizeAt, static_cast<std::uint32_t>(payloadSize));
    PatchU32(out, sizeAt + 4, static_cast<std::uint32_t>(payloadSize >> 32));
    std::span<const std::uint8_t> payload(out.data() + payloadStart, payloadSize);
    PatchU32(out, start + kPayloadCrcAt, Crc32(payload));
    // The header CRC covers every byte from start to just before itself, including the path and
    // the patched size and payload CRC. That is why it has to be taken after those patches.
    headerCrc = Crc32(std::span<const std::uint8_t>(out.data() + start, headerCrcAt - start));
    PatchU32(out, headerCrcAt, headerCrc);
    return true;
}

// Appends blocks as a meta file; false when a block's values cannot be written.
bool SerializeBlocks(TBlockListImage blocks, TByteBuffer& out) {
    // The blocks go through a scratch file so that the meta file writer can be used; if the save
    // fails, whatever it may have appended is trimmed.
    TSpectrumFile scratch;
    scratch.RestoreImage(blocks);
    std::size_t before = out.size();
    if (SaveLMF(scratch, out, true, nullptr) == TLmfResult::Ok) return true;
    out.resize(before);
    return false;
}

// What the meta file does not keep of a block: a length field of 0 on a
// block without data (the meta file writes no data, and reads back an
// empty length field).
enum TBlockFlag : std::uint8_t { bfZeroLength = 1 };

// A block with data never gets the flag. For a block without data, a record is built from two "0"
// fields followed by the block's own field text, and the flag is set only when that record's
// length field is non-empty.
std::uint8_t FlagsOf(const TSpectrumBlock& block) {
    if (!block.data.Empty()) return 0;
    std::string record = std::string("0") + kFieldSeparator + "0" + kFieldSeparator +
                         std::string(block.fields.View());
    return RecordField(record, rfLength).empty() ? 0 : bfZeroLength;
}

// Appends count blocks read from a meta file lying inside bytes (which they
// share), each with its flags.
bool LoadBlocks(const TBlockBytes& bytes, std::span<const std::uint8_t> text,
                std::span<const std::uint8_t> flags, TBlockListImage& state, std::string& error) {
    TSpectrumFile scratch;
    // With ShareSource the loaded blocks refer to bytes, so bytes must stay alive as long as those
    // blocks do.
    scratch.ShareSource(bytes);
    TLmfResult code = LoadLMF(scratch, text, "", nullptr, false, static_cast<std::int64_t>(text.size()));
    if (code != TLmfResult::Ok) {
        error = LmfMessage(code);
        return false;
    }
    // There is one flag byte per block, so a meta file holding a different count than the flags is
    // taken as damage.
    if (static_cast<std::size_t>(scratch.Count()) != flags.size()) {
        error = "it holds another number of blocks than it says";
        return false;
    }
    for (int i = 0; i < scratch.Count(); ++i) {
        // Only flagged blocks that came back without data and with an empty length field are
        // touched; all other blocks stay as loaded.
        if (!(flags[static_cast<std::size_t>(i)] & bfZeroLength) || scratch.HasBlockData(i))
            continue;
        std::string record = scratch.GetBlockRecord(i);
        std::string_view length = RecordField(record, rfLength);
        if (!length.empty()) continue;
        // The empty field's offset is taken from its view, so RecordField must return a view into
        // record even for an empty field. A "0" is inserted there and the block is replaced with
        // no data.
        record.insert(static_cast<std::size_t>(length.data() - record.data()), "0");
        scratch.ReplaceBlock(i, record, {});
    }
    std::shared_ptr<const TBlockListImage> image = scratch.ReleaseImage();
    // The blocks are appended, not assigned, because ApplyJournalStep loads several runs of new
    // blocks into one list, one after another.
    state.insert(state.end(), image->begin(), image->end());
    return true;
}

// This compares identity, not content: two texts are equal only when they have the same size and
// start at the same address, and any two empty texts are equal.
bool SameText(const TSharedText& a, const TSharedText& b) {
    std::string_view x = a.View(), y = b.View();
    return x.size() == y.size() && (x.empty() || x.data() == y.data());
}

bool SameBytes(const TBlockBytes& a, const TBlockBytes& b) {
    // A deferred buffer equals only the very same deferred object; any other buffers are compared
    // by address and size, as in SameText.
    if (a.Deferred() || b.Deferred()) return a.Deferred() == b.Deferred();
    std::span<const std::uint8_t> x = a.Span(), y = b.Span();
    return x.size() == y.size() && (x.empty() || x.data() == y.data());
}

// The identity SameJournalBlock compares, for finding a block of the state
// before by hashing.
struct TBlockKey {
    const void* text = nullptr;
    const void* bytes = nullptr;
    std::size_t textSize = 0;
    std::size_t byteCount = 0;
    int type = 0;
    bool crcFromData = false;

    bool operator==(const TBlockKey&) const = default;
};

// For a deferred buffer the key holds the deferred object's address and a byte count of 0. Length,
// address and the other values SameJournalBlock compares are not in the key, so blocks with equal
// keys still need that check.
TBlockKey KeyOf(const TSpectrumBlock& block) {
    TBlockKey key;
    key.text = block.fields.View().empty() ? nullptr : block.fields.View().data();
    key.textSize = block.fields.View().size();
    if (const TDeferredBytes* deferred = block.data.Deferred()) {
        key.bytes = deferred;
    } else {
        std::span<const std::uint8_t> bytes = block.data.Span();
        key.bytes = bytes.empty() ? nullptr : bytes.data();
        key.byteCount = bytes.size();
    }
    key.type = static_cast<int>(block.type);
    key.crcFromData = block.crcFromData;
    return key;
}

struct TBlockKeyHash {
    std::size_t operator()(const TBlockKey& key) const {
        std::size_t h = std::hash<const void*>()(key.text);
        // The two addresses are mixed with the golden-ratio constant and shifts, and then the
        // sizes and the type are folded in; crcFromData only takes part in equality.
        h ^= std::hash<const void*>()(key.bytes) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h ^ (key.textSize * 31 + key.byteCount * 17 + static_cast<std::size_t>(key.type));
    }
};

// A step as operations: runs kept from the state before, runs of new blocks.
struct TStepRun {
    bool kept = false;
    std::uint32_t from = 0; // kept: the first block of the state before
    // Only the run's first position is stored: its later blocks follow at to + 1, to + 2 and so
    // on, because after is walked in order.
    std::uint32_t to = 0;   // the first block of the state after
    std::uint32_t count = 0;
};

// Example: before is A B C D and after is A X C D. head stops at 1 and tail reaches 2, so the
// middle holds only B against X. X is not found, which gives keep(0, count 1), new(to 1, count 1)
// and keep(from 2, to 2, count 2).
std::vector<TStepRun> DiffStates(const TBlockListImage& before, const TBlockListImage& after) {
    std::vector<TStepRun> runs;
    auto add = [&runs](bool kept, std::size_t from, std::size_t to) {
        // A new block always joins a run of new blocks. A kept block joins a kept run only when it
        // is the next block of the state before, so every kept run copies one contiguous stretch.
        if (!runs.empty() && runs.back().kept == kept &&
            (!kept || runs.back().from + runs.back().count == from)) {
            ++runs.back().count;
            return;
        }
        runs.push_back({kept, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), 1});
    };
    const std::size_t n = before.size(), m = after.size();
    // Edits touch a stretch of the list: the blocks before and after it are
    // matched in place, with no more than a comparison of pointers each.
    std::size_t head = 0;
    while (head < n && head < m && SameJournalBlock(before[head], after[head]))
        ++head;
    std::size_t tail = 0;
    // Bounded by n - head and m - head so that the tail never reaches into blocks the head has
    // already matched.
    while (tail < n - head && tail < m - head &&
           SameJournalBlock(before[n - 1 - tail], after[m - 1 - tail]))
        ++tail;
    if (head > 0) runs.push_back({true, 0, 0, static_cast<std::uint32_t>(head)});
    // Inside the stretch, blocks that moved are found by their identity.
    std::unordered_map<TBlockKey, std::uint32_t, TBlockKeyHash> places;
    // emplace keeps the first index for a key that occurs twice, so a duplicated block of the
    // state before is found at its earliest place.
    places.reserve(n - tail - head);
    for (std::size_t i = head; i < n - tail; ++i)
        places.emplace(KeyOf(before[i]), static_cast<std::uint32_t>(i));
    for (std::size_t k = head; k < m - tail; ++k) {
        const TSpectrumBlock& block = after[k];
        // The block after the last one kept is tried first: runs stay runs.
        if (!runs.empty() && runs.back().kept) {
            std::size_t next = runs.back().from + runs.back().count;
            if (next < n && SameJournalBlock(before[next], block)) {
                add(true, next, k);
                continue;
            }
        }
        auto found = places.find(KeyOf(block));
        // A hit is confirmed with SameJournalBlock before it is used. The same block of the state
        // before may end up kept more than once.
        if (found != places.end() && SameJournalBlock(before[found->second], block))
            add(true, found->second, k);
        else
            add(false, 0, k);
    }
    if (tail > 0)
        runs.push_back({true, static_cast<std::uint32_t>(n - tail),
                        static_cast<std::uint32_t>(m - tail), static_cast<std::uint32_t>(tail)});
    return runs;
}

bool Fail(std::string& error, const char* why) {
    error = why;
    return false;
}

} // namespace

// numberStep is left out, so a block whose number alone changed still counts as kept;
// EncodeJournalStep writes such changes in its soNumbers list.
bool SameJournalBlock(const TSpectrumBlock& a, const TSpectrumBlock& b) {
    return a.type == b.type && a.length == b.length && a.address == b.address && a.skip == b.skip &&
           a.expand == b.expand && a.pause == b.pause && a.crcFromData == b.crcFromData &&
           SameText(a.fields, b.fields) && SameBytes(a.data, b.data);
}

bool EncodeJournalFile(const TJournalHeader& header, std::span<const std::uint8_t> payload,
                       TByteBuffer& out) {
    // The payload is copied as given and the copy cannot fail, so only an over-long path makes
    // this return false.
    return WriteJournalFile(header, out, [payload](TByteBuffer& bytes) {
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return true;
    });
}

bool EncodeJournalBase(const TBlockListImage& blocks, TJournalHeader header, TByteBuffer& out) {
    // header is taken by value; its kind, sequence and block counts are set here, whatever the
    // caller passed.
    header.kind = TJournalFileKind::Base;
    header.sequence = 0;
    header.blocksBefore = 0;
    header.blocksAfter = static_cast<std::uint32_t>(blocks.size());
    return WriteJournalFile(header, out, [&blocks](TByteBuffer& payload) {
        TByteWriter writer(payload);
        // The meta file keeps which blocks form groups, not their numbers: those come first.
        writer.U32(static_cast<std::uint32_t>(blocks.size()));
        for (const TSpectrumBlock& block : blocks)
            writer.I32(block.numberStep);
        for (const TSpectrumBlock& block : blocks)
            writer.U8(FlagsOf(block));
        return SerializeBlocks(blocks, payload);
    });
}

bool EncodeJournalStep(const TBlockListImage& before, const TBlockListImage& after,
                       TJournalHeader header, TByteBuffer& out) {
    header.kind = TJournalFileKind::Step;
    header.blocksBefore = static_cast<std::uint32_t>(before.size());
    header.blocksAfter = static_cast<std::uint32_t>(after.size());
    std::vector<TStepRun> runs = DiffStates(before, after);
    return WriteJournalFile(header, out, [&](TByteBuffer& payload) {
        TByteWriter writer(payload);
        std::vector<std::pair<std::uint32_t, std::int32_t>> numbers;
        for (const TStepRun& run : runs) {
            if (run.kept) {
                writer.U8(soKeep);
                writer.U32(run.from);
                writer.U32(run.count);
                // Kept blocks carry their numbers with them. Only blocks whose numberStep differs
                // from the block they were copied from get a soNumbers entry, indexed by their
                // position in after.
                for (std::uint32_t i = 0; i < run.count; ++i)
                    if (after[run.to + i].numberStep != before[run.from + i].numberStep)
                        numbers.emplace_back(run.to + i, after[run.to + i].numberStep);
                continue;
            }
            writer.U8(soNew);
            writer.U32(run.count);
            for (std::uint32_t i = 0; i < run.count; ++i)
                writer.U8(FlagsOf(after[run.to + i]));
            // The meta file's length is patched in after it is written, so the reader can cut
            // exactly those bytes out of the payload.
            std::size_t lengthAt = payload.size();
            writer.U32(0);
            std::size_t textStart = payload.size();
            // A separate image holding just this run is serialized.
            TBlockListImage added(after.begin() + run.to, after.begin() + run.to + run.count);
            if (!SerializeBlocks(std::move(added), payload)) return false;
            PatchU32(payload, lengthAt, static_cast<std::uint32_t>(payload.size() - textStart));
            // The meta file does not keep number steps, so every new block gets a soNumbers entry.
            for (std::uint32_t i = 0; i < run.count; ++i)
                numbers.emplace_back(run.to + i, after[run.to + i].numberStep);
        }
        // This is written even when numbers is empty, because ApplyJournalStep requires soNumbers
        // as the last operation.
        writer.U8(soNumbers);
        writer.U32(static_cast<std::uint32_t>(numbers.size()));
        for (const auto& [index, step] : numbers) {
            writer.U32(index);
            writer.I32(step);
        }
        return true;
    });
}

namespace {

// The header; reader is left at the payload. payloadSize and payloadCrc are
// what the header says of the payload.
bool ReadHeader(TByteReader& reader, TJournalFileRead& read, std::uint64_t& payloadSize,
                std::uint32_t& payloadCrc) {
    // The header CRC is checked against the first bytes of this span, so the reader must start at
    // the beginning of the file.
    std::span<const std::uint8_t> bytes = reader.Data();
    // Once 68 bytes are known to be there, the fixed field reads below cannot run short, which is
    // why their results are dereferenced unchecked.
    if (!reader.Has(kFixedHeaderSize)) {
        read.error = "the file is too short for a recovery file";
        return false;
    }
    auto magic = reader.Bytes(kMagic.size());
    if (!StartsWithText(*magic, kMagic) || reader.U8() != kMagicEnd) {
        read.error = "the file is not a recovery file";
        return false;
    }
    auto kind = *reader.U8();
    auto version = *reader.U16();
    TJournalHeader& header = read.header;
    header.generation = *reader.U32();
    header.sequence = *reader.U32();
    header.blocksBefore = *reader.U32();
    header.blocksAfter = *reader.U32();
    header.document.changeTime = static_cast<std::int64_t>(*ReadU64(reader));
    std::int32_t type = *reader.I32();
    std::uint8_t flags = *reader.U8();
    reader.Skip(3);
    std::uint32_t pathLength = *reader.U32();
    payloadSize = *ReadU64(reader);
    payloadCrc = *reader.U32();
    // The path and the 4 bytes of the header CRC must both fit before they are read.
    if (pathLength > kMaxPathLength || !reader.Has(std::size_t{pathLength} + 4)) {
        read.error = "the recovery file's header is damaged";
        return false;
    }
    header.document.path = *reader.Text(pathLength);
    std::uint32_t headerCrc = *reader.U32();
    // The checksum is tested before version and kind, so a damaged header is reported as damage
    // rather than as another version.
    if (headerCrc != Crc32(bytes.first(kFixedHeaderSize + pathLength))) {
        read.error = "the recovery file's header is damaged";
        return false;
    }
    if (version != kFormatVersion) {
        read.error = "the recovery file was written by another version of the program";
        return false;
    }
    if (kind != static_cast<std::uint8_t>(TJournalFileKind::Base) &&
        kind != static_cast<std::uint8_t>(TJournalFileKind::Step)) {
        read.error = "the recovery file's header is damaged";
        return false;
    }
    header.kind = static_cast<TJournalFileKind>(kind);
    header.document.fromArchive = (flags & 1) != 0;
    header.document.type = FileTypeOfNumber(type);
    return true;
}

} // namespace

// 68 + 4096 + 4 = 4168 bytes, the longest header the format allows. Reading this many first bytes
// is therefore enough for ReadJournalHeader on any well-formed file.
std::size_t JournalHeaderSizeLimit() {
    return kFixedHeaderSize + kMaxPathLength + 4;
}

// Only the header is checked here; the payload is neither read nor checked, and read.payload stays
// empty.
TJournalFileRead ReadJournalHeader(std::span<const std::uint8_t> firstBytes) {
    TJournalFileRead read;
    TByteReader reader(firstBytes);
    std::uint64_t payloadSize = 0;
    std::uint32_t payloadCrc = 0;
    read.ok = ReadHeader(reader, read, payloadSize, payloadCrc);
    return read;
}

TJournalFileRead ReadJournalFile(std::span<const std::uint8_t> bytes) {
    TJournalFileRead read;
    TByteReader reader(bytes);
    std::uint64_t payloadSize = 0;
    std::uint32_t payloadCrc = 0;
    if (!ReadHeader(reader, read, payloadSize, payloadCrc)) return read;
    // The payload size in the header must match the rest of the file exactly; the message tells a
    // file that is cut short from one with extra bytes.
    if (payloadSize != reader.Remaining()) {
        read.error = payloadSize > reader.Remaining() ? "the recovery file is cut short"
                                                      : "the recovery file has bytes past its end";
        return read;
    }
    read.payload = reader.Rest();
    // ok is set only after the payload CRC matches as well.
    if (Crc32(read.payload) != payloadCrc) {
        read.error = "the recovery file's content is damaged";
        return read;
    }
    read.ok = true;
    return read;
}

bool ApplyJournalBase(const TBlockBytes& bytes, const TJournalFileRead& read,
                      TBlockListImage& state, std::string& error) {
    if (!read.ok || read.header.kind != TJournalFileKind::Base)
        return Fail(error, "the recovery file is not a base");
    TByteReader reader(read.payload);
    auto count = reader.U32();
    // Each block needs 5 bytes for its number step and flag, so a count whose bytes cannot be
    // there fails before anything is allocated or read. The count must also equal blocksAfter.
    if (!count || *count != read.header.blocksAfter || reader.Remaining() / 5 < *count)
        return Fail(error, "the recovery file's block count is damaged");
    std::vector<std::int32_t> steps(*count);
    for (std::int32_t& step : steps)
        step = *reader.I32();
    std::span<const std::uint8_t> flags = *reader.Bytes(*count);
    TBlockListImage blocks;
    // Blocks load into a fresh list, so state is left unchanged on any failure. LoadBlocks makes
    // the block count equal count, which keeps steps[i] in range.
    if (!LoadBlocks(bytes, reader.Rest(), flags, blocks, error)) return false;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].numberStep = steps[i];
    state = std::move(blocks);
    return true;
}

bool ApplyJournalStep(const TBlockBytes& bytes, const TJournalFileRead& read,
                      TBlockListImage& state, std::string& error) {
    if (!read.ok || read.header.kind != TJournalFileKind::Step)
        return Fail(error, "the recovery file is not a step");
    // Steps are applied in order, each one to the state the previous one produced; a size that
    // differs from blocksBefore means the step is out of place.
    if (read.header.blocksBefore != state.size())
        return Fail(error, "a step does not follow the state before it");
    TBlockListImage next;
    // The reservation is capped by what the state and payload could yield, so a damaged
    // blocksAfter cannot force a huge allocation.
    next.reserve(
        std::min<std::size_t>(read.header.blocksAfter, state.size() + read.payload.size()));
    TByteReader reader(read.payload);
    bool numbered = false;
    while (!reader.AtEnd() && !numbered) {
        std::uint8_t operation = *reader.U8();
        if (operation == soKeep) {
            auto from = reader.U32();
            auto count = reader.U32();
            // count is checked against state.size() - from rather than against from + count, which
            // could overflow.
            if (!from || !count || *from > state.size() || *count > state.size() - *from)
                return Fail(error, "a step keeps blocks that are not there");
            next.insert(next.end(), state.begin() + *from, state.begin() + *from + *count);
        } else if (operation == soNew) {
            auto count = reader.U32();
            // Flags are read only when the count was read; a missing count, flags or length all
            // fail as cut short.
            auto flags = count ? reader.Bytes(*count) : std::nullopt;
            auto length = reader.U32();
            if (!flags || !length) return Fail(error, "a step is cut short");
            auto text = reader.Bytes(*length);
            if (!text) return Fail(error, "a step is cut short");
            if (!LoadBlocks(bytes, *text, *flags, next, error)) return false;
        } else if (operation == soNumbers) {
            auto count = reader.U32();
            // Each pair takes 8 bytes, so the count is checked against the remaining bytes before
            // the loop dereferences its reads.
            if (!count || reader.Remaining() / 8 < *count)
                return Fail(error, "a step is cut short");
            for (std::uint32_t i = 0; i < *count; ++i) {
                std::uint32_t index = *reader.U32();
                std::int32_t step = *reader.I32();
                // Indices refer to positions in the state after; because soNumbers comes last,
                // next is already complete at this point.
                if (index >= next.size())
                    return Fail(error, "a step numbers blocks that are not there");
                next[index].numberStep = step;
            }
            numbered = true;
        } else {
            return Fail(error, "a step holds an unknown operation");
        }
    }
    // The loop stops right after soNumbers, so a step that never reached it, or that has bytes
    // after it, fails here.
    if (!numbered || !reader.AtEnd()) return Fail(error, "a step is incomplete");
    if (next.size() != read.header.blocksAfter)
        return Fail(error, "a step holds another number of blocks than it says");
    // state is replaced only after every check has passed.
    state = std::move(next);
    return true;
}
