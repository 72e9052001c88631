// SPDX-License-Identifier: GPL-3.0-or-later
#include "takemerge.h"

#include "model/blockorigin.h"
#include "model/blocktypes.h"
#include "model/tapeheader.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace {

// Two reads of one block agree on most of the bytes they both hold; bytes
// of different blocks agree by chance (1 in 256). Below this share of equal
// bytes two reads are not taken for one block.
constexpr double kLeastAgreement = 0.5;
// The bytes of two long reads compared to tell how alike they are.
constexpr std::size_t kLikenessSamples = 512;
// Short reads say little: below this many bytes their lengths must be alike.
constexpr std::size_t kShortRead = 8;
constexpr double kLeastShortLengthRatio = 0.5;
// The lining up keeps a table of one byte per pair of blocks; past this
// many pairs the blocks are paired in order instead.
constexpr std::size_t kMostAlignedPairs = std::size_t{16} << 20;
constexpr std::size_t kHeaderRecordSize = 19; // flag, 17 bytes, checksum
constexpr std::size_t kHeaderNameAt = 2;
constexpr std::size_t kHeaderNameSize = 10;

bool ChecksumHolds(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && XorOf(bytes) == 0;
}

// How alike two reads are (0..1), nothing when they are not one block.
std::optional<double> Likeness(const TTakeRecord& a, const TTakeRecord& b) {
    // Two reads that both passed their checksum are one block only when equal.
    if (a.state != TTakeBlockState::Failing && b.state != TTakeBlockState::Failing) {
        if (a.bytes == b.bytes) return 1.0;
        return std::nullopt;
    }
    std::size_t shorter = std::min(a.bytes.size(), b.bytes.size());
    std::size_t longer = std::max(a.bytes.size(), b.bytes.size());
    if (shorter == 0) return std::nullopt;
    // Every pair of blocks is compared: long blocks at evenly spread bytes only.
    std::size_t step = std::max<std::size_t>(1, shorter / kLikenessSamples);
    std::size_t equal = 0, compared = 0;
    for (std::size_t i = 0; i < shorter; i += step, ++compared)
        equal += a.bytes[i] == b.bytes[i] ? 1 : 0;
    double agreement = static_cast<double>(equal) / static_cast<double>(compared);
    double lengthRatio = static_cast<double>(shorter) / static_cast<double>(longer);
    if (agreement < kLeastAgreement) return std::nullopt;
    if (shorter < kShortRead && lengthRatio < kLeastShortLengthRatio) return std::nullopt;
    return (agreement + lengthRatio) / 2;
}

// A block of the merge while the takes are lined up: its read in each take.
struct TSlot {
    std::vector<int> members; // per take, the index of its record (-1: none)
};

using TTakes = std::vector<std::vector<TTakeRecord>>;

std::optional<double> SlotLikeness(const TTakes& takes, const TSlot& slot,
                                   const TTakeRecord& record) {
    std::optional<double> best;
    for (std::size_t t = 0; t < slot.members.size(); ++t) {
        if (slot.members[t] < 0) continue;
        std::optional<double> like =
            Likeness(takes[t][static_cast<std::size_t>(slot.members[t])], record);
        if (!like) {
            // A read that passed its checksum speaks for the block: what differs from it is another
            // block.
            if (takes[t][static_cast<std::size_t>(slot.members[t])].state !=
                TTakeBlockState::Failing)
                return std::nullopt;
            continue;
        }
        if (!best || *like > *best) best = like;
    }
    return best;
}

TSlot NewSlot(std::size_t takeCount, std::size_t take, int record) {
    TSlot slot;
    slot.members.assign(takeCount, -1);
    slot.members[take] = record;
    return slot;
}

// Adds take's records to the slots: the pairing of greatest likeness that
// keeps both orders (a weighted longest common subsequence); records paired
// with no slot become slots of their own where they stand.
void AlignTake(const TTakes& takes, std::size_t take, std::vector<TSlot>& slots) {
    const std::vector<TTakeRecord>& records = takes[take];
    const std::size_t n = slots.size(), m = records.size();
    std::vector<TSlot> merged;
    if (n * m > kMostAlignedPairs) {
        for (std::size_t i = 0; i < std::max(n, m); ++i) {
            if (i < n)
                merged.push_back(slots[i]);
            else
                merged.push_back(NewSlot(takes.size(), take, static_cast<int>(i)));
            if (i < n && i < m) merged.back().members[take] = static_cast<int>(i);
        }
        slots = std::move(merged);
        return;
    }
    enum : std::uint8_t { kSkipSlot, kSkipRecord, kPair };
    std::vector<std::uint8_t> step((n + 1) * (m + 1), kSkipSlot);
    std::vector<double> previous(m + 1, 0), current(m + 1, 0);
    for (std::size_t j = 1; j <= m; ++j)
        step[j] = kSkipRecord;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = 0;
        step[i * (m + 1)] = kSkipSlot;
        for (std::size_t j = 1; j <= m; ++j) {
            double best = previous[j];
            std::uint8_t how = kSkipSlot;
            // Of equal ways, the new take's block goes after the blocks already lined up.
            if (current[j - 1] >= best) {
                best = current[j - 1];
                how = kSkipRecord;
            }
            if (std::optional<double> like = SlotLikeness(takes, slots[i - 1], records[j - 1])) {
                if (previous[j - 1] + *like > best) {
                    best = previous[j - 1] + *like;
                    how = kPair;
                }
            }
            current[j] = best;
            step[i * (m + 1) + j] = how;
        }
        std::swap(previous, current);
    }
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        std::uint8_t how = step[i * (m + 1) + j];
        if (how == kPair) {
            merged.push_back(slots[i - 1]);
            merged.back().members[take] = static_cast<int>(j - 1);
            --i;
            --j;
        } else if (how == kSkipRecord) {
            merged.push_back(NewSlot(takes.size(), take, static_cast<int>(j - 1)));
            --j;
        } else {
            merged.push_back(slots[i - 1]);
            --i;
        }
    }
    std::reverse(merged.begin(), merged.end());
    slots = std::move(merged);
}

// The length a voted block gets: the one most reads have; of equally many,
// the one the header before it announces, else the longest (a read cut
// short by a dropout is likelier than one running on).
std::size_t VotedLength(const std::vector<const TTakeRecord*>& reads,
                        std::optional<std::size_t> announced) {
    std::map<std::size_t, int> counts;
    for (const TTakeRecord* read : reads)
        ++counts[read->bytes.size()];
    int most = 0;
    for (const auto& [length, count] : counts)
        most = std::max(most, count);
    std::optional<std::size_t> chosen;
    for (const auto& [length, count] : counts) {
        if (count != most) continue;
        if (announced && length == *announced) return length;
        chosen = length; // ascending: the longest of them stays
    }
    return chosen.value_or(0);
}

// The record length a sound header announces for the data after it.
std::optional<std::size_t> AnnouncedLength(const TMergedBlock* header) {
    if (!header || !header->checksumHolds || header->bytes.size() != kHeaderRecordSize ||
        header->bytes[0] != 0)
        return std::nullopt;
    std::span<const std::uint8_t> data(header->bytes.data() + 1, kHeaderRecordSize - 2);
    TTapeHeader decoded;
    if (!DecodeTapeHeader(data, decoded)) return std::nullopt;
    return static_cast<std::size_t>(decoded.length) + 2;
}

// Where the votes are tied between two values, the checksum may tell: when
// exactly one choice of them makes it hold, that choice is taken (the block
// stays voted). With more ties than this the choices are too many to be told apart.
constexpr std::size_t kMostSettledTies = 8;

void SettleTiesByChecksum(const std::vector<const TTakeRecord*>& reads, TByteBuffer& bytes) {
    struct TTie {
        std::size_t at;
        std::uint8_t other; // the value not chosen
    };
    std::vector<TTie> ties;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::array<int, 256> counts{};
        for (const TTakeRecord* read : reads)
            if (at < read->bytes.size()) ++counts[read->bytes[at]];
        int chosen = counts[bytes[at]];
        std::optional<std::uint8_t> other;
        bool more = false;
        for (int value = 0; value < 256; ++value) {
            if (value == bytes[at] || counts[static_cast<std::size_t>(value)] != chosen) continue;
            more = more || other.has_value();
            other = static_cast<std::uint8_t>(value);
        }
        if (more) return; // three values tied: not a choice of two
        if (other) ties.push_back({at, *other});
        if (ties.size() > kMostSettledTies) return;
    }
    if (ties.empty()) return;
    const std::uint8_t sum = XorOf(bytes);
    std::optional<unsigned> found;
    for (unsigned choice = 1; choice < (1u << ties.size()); ++choice) {
        std::uint8_t changed = sum;
        for (std::size_t i = 0; i < ties.size(); ++i)
            if (choice & (1u << i))
                changed ^= static_cast<std::uint8_t>(bytes[ties[i].at] ^ ties[i].other);
        if (changed != 0) continue;
        if (found) return; // two choices hold: the checksum cannot tell
        found = choice;
    }
    if (!found) return;
    for (std::size_t i = 0; i < ties.size(); ++i)
        if (*found & (1u << i)) bytes[ties[i].at] = ties[i].other;
}

TMergedBlock Vote(const TTakes& takes, const TSlot& slot, const TMergedBlock* before) {
    TMergedBlock block;
    block.status = TMergedStatus::Voted;
    std::vector<const TTakeRecord*> reads;
    for (std::size_t t = 0; t < slot.members.size(); ++t)
        if (slot.members[t] >= 0)
            reads.push_back(&takes[t][static_cast<std::size_t>(slot.members[t])]);
    std::size_t length = VotedLength(reads, AnnouncedLength(before));
    block.bytes.resize(length);
    for (std::size_t at = 0; at < length; ++at) {
        std::array<int, 256> counts{};
        std::array<double, 256> sureness{};
        for (const TTakeRecord* read : reads) {
            if (at >= read->bytes.size()) continue;
            std::uint8_t value = read->bytes[at];
            ++counts[value];
            sureness[value] = std::max(sureness[value], read->confidence);
        }
        int most = *std::max_element(counts.begin(), counts.end());
        // Of values read equally often, the one of the surest read; without
        // confidences, the first take's.
        std::optional<std::uint8_t> chosen;
        for (const TTakeRecord* read : reads) {
            if (at >= read->bytes.size()) continue;
            std::uint8_t value = read->bytes[at];
            if (counts[value] != most) continue;
            if (!chosen || sureness[value] > sureness[*chosen]) chosen = value;
        }
        block.bytes[at] = chosen.value_or(0);
    }
    if (!ChecksumHolds(block.bytes)) SettleTiesByChecksum(reads, block.bytes);
    for (std::size_t at = 0; at < length; ++at) {
        bool disputed = false;
        for (const TTakeRecord* read : reads)
            disputed = disputed || at >= read->bytes.size() || read->bytes[at] != block.bytes[at];
        if (!disputed) continue;
        if (block.firstDisputed < 0) block.firstDisputed = static_cast<std::int64_t>(at);
        ++block.disputed;
    }
    block.checksumHolds = ChecksumHolds(block.bytes);
    return block;
}

TMergedBlock Choose(const TTakes& takes, const TSlot& slot, const TMergedBlock* before) {
    // A take where the checksum holds as read; else one repaired with evidence.
    for (TTakeBlockState wanted : {TTakeBlockState::Sound, TTakeBlockState::Repaired}) {
        for (std::size_t t = 0; t < slot.members.size(); ++t) {
            if (slot.members[t] < 0) continue;
            const TTakeRecord& read = takes[t][static_cast<std::size_t>(slot.members[t])];
            if (read.state != wanted) continue;
            TMergedBlock block;
            block.bytes = read.bytes;
            block.status = wanted;
            block.take = static_cast<int>(t);
            block.checksumHolds = true;
            return block;
        }
    }
    return Vote(takes, slot, before);
}

} // namespace

std::vector<TTakeRecord> TakeRecords(const TSpectrumFile& take) {
    std::vector<TTakeRecord> records;
    for (int row = 0; row < take.Count(); ++row) {
        if (!TapeBlockTypes().Contains(take.GetBlockType(row))) continue;
        TTapeBlockEncoding encoding = EncodeTapeBlock(take, row);
        // A fragment holds no flag or checksum: nothing to line up or check.
        if (!encoding.ok || !encoding.hasFlagAndChecksum) continue;
        TTakeRecord record;
        record.row = row;
        record.bytes.reserve(encoding.data.size() + 2);
        record.bytes.push_back(encoding.flag);
        record.bytes.insert(record.bytes.end(), encoding.data.begin(), encoding.data.end());
        record.bytes.push_back(encoding.checksum);
        // A block repaired or voted before is no read whose checksum held.
        TBlockSoundness soundness = BlockSoundness(take, row);
        bool holds = ChecksumHolds(record.bytes);
        record.state = holds && soundness == TBlockSoundness::Sound      ? TTakeBlockState::Sound
                       : holds && soundness == TBlockSoundness::Repaired ? TTakeBlockState::Repaired
                                                                         : TTakeBlockState::Failing;
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// Appends the blocks of row's group from row on that belong to it (a turbo
// block's timings), first as a block of its own; the first one replaced
// by record and data when given.
int CopyBlockWithItems(TSpectrumFile& out, const TSpectrumFile& take, int row,
                       const std::string* record = nullptr, const TByteBuffer* data = nullptr) {
    int first = out.Count();
    out.InsertBlockRecord(-1, record ? *record : take.GetBlockRecord(row), false,
                          data ? *data : take.GetBlockDataCopy(row));
    int last = take.GetBlockGroup(row).last;
    for (int item = row + 1; item <= last; ++item) {
        // Another tape block of the group is lined up on its own.
        if (TapeBlockTypes().Contains(take.GetBlockType(item))) break;
        out.InsertBlockRecord(-1, take.GetBlockRecord(item), true, take.GetBlockDataCopy(item));
    }
    return first;
}

} // namespace

void AddMergedBlocks(TSpectrumFile& out, const TTakeMerge& merge,
                     const std::vector<const TSpectrumFile*>& takes) {
    TUpdateGuard guard(out);
    for (const TMergedBlock& block : merge.blocks) {
        if (block.take >= 0) {
            const TSpectrumFile& take = *takes[static_cast<std::size_t>(block.take)];
            int row = block.rows[static_cast<std::size_t>(block.take)];
            int at = CopyBlockWithItems(out, take, row);
            // As read in its take, where it is shown with that take's signal.
            TBlockOrigin origin;
            if (const TBlockOrigin* read = take.GetBlockOrigin(row)) origin = *read;
            origin.status = block.status;
            origin.take = block.take;
            out.SetBlockOrigin(at, std::move(origin));
            continue;
        }
        // Voted: in the place of the first take that read it, with its timings and pause.
        std::size_t first = 0;
        while (first < block.rows.size() && block.rows[first] < 0)
            ++first;
        if (first == block.rows.size()) continue;
        const TSpectrumFile& take = *takes[first];
        int row = block.rows[first];
        TSpectrumFile built;
        AddStandardTapeBlock(built, block.bytes, take.GetBlockPause(row));
        std::string record = built.GetBlockRecord(0);
        TByteBuffer data = built.GetBlockDataCopy(0);
        int at = CopyBlockWithItems(out, take, row, &record, &data);
        TBlockOrigin origin;
        origin.status = TBlockSoundness::Voted;
        origin.firstFailingByte = block.firstDisputed;
        out.SetBlockOrigin(at, std::move(origin));
    }
}

bool TTakeMerge::AllSound() const {
    return std::all_of(blocks.begin(), blocks.end(), [](const TMergedBlock& block) {
        return block.status == TMergedStatus::Sound;
    });
}

TTakeMerge MergeTakes(const std::vector<std::vector<TTakeRecord>>& takes) {
    TTakeMerge merge;
    std::vector<TSlot> slots;
    for (std::size_t t = 0; t < takes.size(); ++t)
        AlignTake(takes, t, slots);
    for (const TSlot& slot : slots) {
        TMergedBlock block =
            Choose(takes, slot, merge.blocks.empty() ? nullptr : &merge.blocks.back());
        block.rows.assign(takes.size(), -1);
        for (std::size_t t = 0; t < takes.size(); ++t)
            if (slot.members[t] >= 0)
                block.rows[t] = takes[t][static_cast<std::size_t>(slot.members[t])].row;
        merge.blocks.push_back(std::move(block));
    }
    return merge;
}

const char* MergedStatusText(TMergedStatus status) {
    return SoundnessName(status).data();
}

std::string MergedSourceText(const TMergedBlock& block) {
    if (block.take >= 0) return "take " + std::to_string(block.take + 1);
    std::string text = "vote of take";
    std::string takes;
    int count = 0;
    for (std::size_t t = 0; t < block.rows.size(); ++t) {
        if (block.rows[t] < 0) continue;
        takes += (count++ ? ", " : " ") + std::to_string(t + 1);
    }
    return text + (count > 1 ? "s" : "") + takes;
}

std::string MergedBlockName(const TMergedBlock& block) {
    const TByteBuffer& bytes = block.bytes;
    if (bytes.size() == kHeaderRecordSize && bytes[0] == 0) {
        std::string name(bytes.begin() + kHeaderNameAt,
                         bytes.begin() + kHeaderNameAt + kHeaderNameSize);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 32) c = '?';
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return "header \"" + name + "\"";
    }
    if (bytes.empty()) return "empty";
    return "data, flag " + std::to_string(bytes[0]) + ", " +
           std::to_string(bytes.size() >= 2 ? bytes.size() - 2 : 0) + " bytes";
}
