// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loaded file as one flat list of numbered blocks. Each block keeps its
// type and its display texts (name, info, length, address, skip, expand, CRC,
// pause; the texts are the store of its parameters, the numeric ones are also
// held parsed) and its data bytes. Adjacent blocks with equal numbers form a
// block group; a block keeps only the step from the number before it, so
// renumbering the rest of the list costs nothing.

#include "blockorigin.h"
#include "blocktypes.h"
#include "blockvalues.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TDiskImage;
class TBlockListView;

using TByteBuffer = std::vector<std::uint8_t>;

// Record fields, numbered from 1.
enum TRecordField : int {
    rfType = 1,
    rfNumber,
    rfName,
    rfInfo,
    rfLength,
    rfAddress,
    rfSkip,
    rfExpand,
    rfCrc,
    rfPause,
};
inline constexpr int kRecordFieldCount = 10;

// Field `field` (1..10) of a record; empty when missing.
std::string_view RecordField(std::string_view record, int field);
// A record of exactly ten sanitized fields built from whatever text is given.
std::string NormalizeRecord(std::string_view record);

// Bytes made when first asked for from what they are made of (a META
// BLOCK's content from the blocks it holds), so that until then they take no
// room of their own.
class TDeferredBytes {
  public:
    virtual ~TDeferredBytes() = default;
    virtual std::size_t Size() const = 0;
    virtual std::uint32_t Crc32() const = 0;
    // The bytes, made afresh for the caller and not kept here.
    virtual TByteBuffer Make() const = 0;
    // The bytes, made once and then kept, for callers holding on to a span.
    std::span<const std::uint8_t> Kept() const;
    // The blocks the bytes are the serialized form of, when they are made from blocks.
    virtual const std::vector<struct TSpectrumBlock>* Blocks() const { return nullptr; }

  private:
    mutable std::once_flag keptOnce_;
    mutable TByteBuffer kept_;
};

// The bytes of one block: a stretch of bytes that never change once shared
// (the loaded file, or bytes the block was given), kept alive by whatever
// holds them (a buffer, a mapped file), so copies of a block and the blocks
// read from one file share their bytes instead of copying them. Or bytes
// made only when asked for (see TDeferredBytes).
class TBlockBytes {
  public:
    TBlockBytes() = default;
    explicit TBlockBytes(TByteBuffer bytes);
    TBlockBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> view);
    explicit TBlockBytes(std::shared_ptr<const TDeferredBytes> deferred);
    TBlockBytes(const TBlockBytes& other) noexcept
        : store_(other.store_), offset_(other.offset_), size_(other.size_), crc_(other.crc_),
          xor_(other.xor_), flags_(other.flags_) {
        if (store_) store_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TBlockBytes(TBlockBytes&& other) noexcept
        : store_(std::exchange(other.store_, nullptr)), offset_(other.offset_),
          size_(std::exchange(other.size_, 0)), crc_(other.crc_), xor_(other.xor_),
          flags_(std::exchange(other.flags_, 0)) {}
    TBlockBytes& operator=(TBlockBytes other) noexcept {
        std::swap(store_, other.store_);
        offset_ = other.offset_;
        size_ = other.size_;
        crc_ = other.crc_;
        xor_ = other.xor_;
        flags_ = other.flags_;
        return *this;
    }
    ~TBlockBytes() { Release(); }

    std::span<const std::uint8_t> Span() const {
        if (const TDeferredBytes* deferred = Deferred()) return deferred->Kept();
        if (!store_) return {};
        if (flags_ & kWhole) return {store_->base, store_->size};
        return {store_->base + offset_, size_};
    }
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const {
        if (const TDeferredBytes* deferred = Deferred()) return deferred->Size();
        if (flags_ & kWhole) return store_->size;
        return size_;
    }
    TByteBuffer Copy() const;
    std::uint32_t Crc32() const;
    // The XOR of all the bytes (a tape block's checksum without its flag),
    // when whoever made them worked it out and remembered it: a tape's
    // checksums are checked on loading and would otherwise be made again
    // from the bytes on saving.
    std::optional<std::uint8_t> KnownXor() const {
        if (!(flags_ & kXorKnown)) return std::nullopt;
        return xor_;
    }
    void RememberXor(std::uint8_t value) {
        xor_ = value;
        flags_ |= kXorKnown;
    }
    // The same for the CRC-32, which loading works out for the list's column:
    // Crc32() then gives it without reading the bytes again.
    void RememberCrc32(std::uint32_t crc) {
        crc_ = crc;
        flags_ |= kCrcKnown;
    }
    // What makes the bytes when they are made only when asked for, else nullptr.
    const TDeferredBytes* Deferred() const {
        // The owner was made from this very pointer, so the cast gives it back.
        return (flags_ & kDeferred) ? static_cast<const TDeferredBytes*>(store_->owner.get())
                                    : nullptr;
    }
    // The blocks made bytes are the serialized form of (see TDeferredBytes::Blocks).
    const std::vector<struct TSpectrumBlock>* DeferredBlocks() const {
        const TDeferredBytes* deferred = Deferred();
        return deferred ? deferred->Blocks() : nullptr;
    }
    // Where the bytes were read from a recording, what is known of it (see
    // blockorigin.h); nullptr for others. It rides with the bytes, so that
    // copies of the block keep it at no cost to the blocks without one, and
    // new bytes (an edit) drop it; a part of the bytes does not carry it.
    const TBlockOrigin* Origin() const;
    // The same bytes with origin (copied once into a store of their own).
    TBlockBytes WithOrigin(TBlockOrigin origin) const;
    // Made bytes as bytes of their own that go when the result goes; others as they are.
    TBlockBytes Materialized() const {
        const TDeferredBytes* deferred = Deferred();
        return deferred ? TBlockBytes(deferred->Make()) : *this;
    }
    // The first size bytes (size below the length).
    TBlockBytes First(std::size_t size) const {
        return size >= Size() ? *this : Part(Span().first(size));
    }
    // Whether part lies within these bytes, so it can be shared from them.
    bool Holds(std::span<const std::uint8_t> part) const {
        std::span<const std::uint8_t> bytes = Span();
        return std::less_equal<>()(bytes.data(), part.data()) &&
               std::less_equal<>()(part.data() + part.size(), bytes.data() + bytes.size());
    }
    // part (which lies within these bytes) sharing their store (for made
    // bytes, what made them, which keeps them).
    TBlockBytes Part(std::span<const std::uint8_t> part) const;
    // part shared from these bytes where it lies within them, else a copy of its own.
    TBlockBytes PartOrCopy(std::span<const std::uint8_t> part) const {
        if (part.empty()) return {};
        if (!Empty() && Holds(part)) return Part(part);
        return TBlockBytes(TByteBuffer(part.begin(), part.end()));
    }

  private:
    // What keeps the bytes alive, with where they lie: one for a loaded file
    // however many blocks share its bytes, so that a block's bytes cost a
    // pointer and two 32-bit numbers (every block holds one of these).
    struct TStore {
        std::atomic<std::uint32_t> refs{1};
        std::shared_ptr<const void> owner; // the TDeferredBytes itself with kDeferred
        const std::uint8_t* base = nullptr;
        std::size_t size = 0;
    };
    enum : std::uint8_t {
        kDeferred = 1,
        kXorKnown = 2,
        kCrcKnown = 4,
        kWhole = 8, // the store's whole stretch, which may not fit in 32 bits
        kOrigin = 16, // the store's owner is a TOriginStore
    };
    // view sharing store when it lies within the store's stretch, else with a store of its own.
    static TBlockBytes SharedPart(TStore* store, std::span<const std::uint8_t> view);
    void Release() noexcept;

    TStore* store_ = nullptr;
    std::uint32_t offset_ = 0; // from the store's base
    std::uint32_t size_ = 0;
    // Known checksums: set only before the bytes are shared, never carried to a part.
    std::uint32_t crc_ = 0;
    std::uint8_t xor_ = 0;
    std::uint8_t flags_ = 0;
};

// A text that never changes once made, so that copies of a block (undo
// states) share it; changing it makes a new one. One allocation holding a
// count and the characters, behind one pointer: every block has one.
class TSharedText {
  public:
    TSharedText() = default;
    TSharedText(const TSharedText& other) noexcept : text_(other.text_) {
        if (text_) text_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedText(TSharedText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    TSharedText& operator=(TSharedText other) noexcept {
        std::swap(text_, other.text_);
        return *this;
    }
    ~TSharedText() { Release(); }
    std::string_view View() const {
        return text_ ? std::string_view(text_->Chars(), text_->size) : std::string_view();
    }
    void Assign(std::string_view text);

  private:
    struct TText {
        std::atomic<std::uint32_t> refs{1};
        std::uint32_t size = 0; // a record's fields text, never near 4 GiB
        const char* Chars() const { return reinterpret_cast<const char*>(this + 1); }
    };
    void Release() noexcept;

    TText* text_ = nullptr;
};

struct TSpectrumBlock {
    // A list holds millions of these: the members are ordered and sized so
    // that none leaves a gap (294 types fit in 16 bits).
    TBlockTypeId type : 16 = btNone;
    // Whether the values read back from name and info fit the type's format:
    // 0 not yet known, 1 yes, 2 no. Cleared whenever type, name or info change.
    mutable std::int8_t valuesReadable = 0;
    // The CRC column is the CRC-32 of the data, worked out when asked for
    // (its text field is then empty): a block read from a file then has no
    // text of its own, and blocks read alike share one.
    std::uint8_t crcFromData : 1 = 0;
    int numberStep = 0;     // the block's number minus the number of the block before it
    mutable int number = 0; // worked out from the steps when asked for
    // Fields 5..8 and 10 as read back, kept beside their texts.
    int length = 0;
    int address = -1;
    int skip = 0;
    int expand = -1;
    int pause = -1;
    TSharedText fields; // record fields 3..10, separated by character 0
    TBlockBytes data;   // empty: no data
};

// The record fields 3..10 of a block as text, the CRC filled in when it is
// worked out from the data.
std::string BlockFieldsText(const TSpectrumBlock& block);
// Whether two blocks show the same fields (their data compared apart).
bool SameBlockFields(const TSpectrumBlock& a, const TSpectrumBlock& b);

// The blocks of a list as they stand, for restoring later (undo). Blocks share
// their bytes with the list they were taken from, so an image costs only the
// blocks' texts.
using TBlockListImage = std::vector<TSpectrumBlock>;

// A stack of blocks held in chunks of a fixed count, so that growing never
// moves the blocks already held nor keeps room for as many again, as a
// vector's doubling does: a tape of millions of tiny blocks then takes what
// its blocks take.
class TBlockChunks {
  public:
    TBlockChunks() = default;
    TBlockChunks(TBlockChunks&&) noexcept = default;
    TBlockChunks& operator=(TBlockChunks&&) noexcept = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TSpectrumBlock& operator[](std::size_t at) { return chunks_[at >> kShift][at & kMask]; }
    const TSpectrumBlock& operator[](std::size_t at) const {
        return chunks_[at >> kShift][at & kMask];
    }
    TSpectrumBlock& back() { return (*this)[size_ - 1]; }
    void push_back(TSpectrumBlock&& block);
    void pop_back();
    void clear();
    void reserve(std::size_t count) { chunks_.reserve((count + kMask) >> kShift); }

  private:
    // 1024 blocks, 64 KiB: below the size the C library maps pages for, whose
    // rounding to pages would cost a page a chunk.
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunkSize - 1;
    std::vector<std::unique_ptr<TSpectrumBlock[]>> chunks_;
    std::size_t size_ = 0;
};

// The blocks in order. A gap buffer: the blocks before the last place edited
// and, reversed, the blocks after it, so that a run of edits moving through
// the list (deleting a selection from the end, inserting a run) moves each
// block once instead of once per edit.
class TSpectrumBlockList {
  public:
    int Count() const { return static_cast<int>(front_.size() + back_.size()); }
    // Handing out a block to change counts as a change.
    TSpectrumBlock& operator[](int index) {
        bracketsKnown_ = false;
        return At(index);
    }
    const TSpectrumBlock& operator[](int index) const {
        return const_cast<TSpectrumBlockList*>(this)->At(index);
    }
    void Insert(int index, TSpectrumBlock block);
    void Append(TSpectrumBlock block);
    void Delete(int index);
    void Clear();
    // Room for count blocks in all, so that appending up to them moves none.
    void Reserve(std::size_t count) {
        front_.reserve(count > back_.size() ? count - back_.size() : 0);
    }
    // The indices of the group start and group end blocks in order, so that
    // finding a block's group passes over brackets instead of every block;
    // worked out again on the first call after a change.
    const std::vector<int>& GroupBrackets() const;

  private:
    TSpectrumBlock& At(int index) {
        auto at = static_cast<std::size_t>(index);
        return at < front_.size() ? front_[at] : back_[back_.size() - 1 - (at - front_.size())];
    }
    void MoveGapTo(std::size_t index);

    TBlockChunks front_;
    TBlockChunks back_; // reversed: back_.back() follows front_.back()
    mutable std::vector<int> brackets_;
    mutable bool bracketsKnown_ = false;
};

struct TBlockGroup {
    bool isMulti = false;
    int first = -1;
    int last = -1;
};

struct TBlockValuesResult {
    bool ok = false;
    TBlockTypeId type = btNone;
    int length = 0;
    int pause = -1;
    TBlockValues values;
};

struct TRecordValuesResult {
    bool ok = false;
    TBlockTypeId type = btNone;
    TBlockValues values;
};

// One row of the report: icon index, caption (block number) and the eight
// sub-items name, info, length, address, skip, expand, CRC, pause.
struct TListRow {
    int imageIndex = 0;
    std::string caption;
    std::array<std::string, 8> subItems;
};

class TSpectrumFile {
  public:
    TSpectrumFile();
    ~TSpectrumFile();
    TSpectrumFile(const TSpectrumFile&) = delete;
    TSpectrumFile& operator=(const TSpectrumFile&) = delete;

    // Lifecycle and notification.
    std::function<void(TSpectrumFile&)> OnModified;
    void SetListView(TBlockListView* view); // the view clears itself when it goes
    TBlockListView* ListView() const { return listView_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified);
    void BeginUpdate();
    void EndUpdate();
    int UpdateDepth() const { return updateDepth_; }
    void Clear();
    // Takes over other's blocks and disk image, leaving other empty; this
    // list's view and handlers stay. Marks the list modified.
    void ReplaceContent(TSpectrumFile& other);
    int Count() const { return blocks_.Count(); }

    TDiskImage* DiskImage() const { return diskImage_.get(); }
    void SetDiskImage(std::unique_ptr<TDiskImage> image);

    // Reading a block; any index outside the list yields the field's default.
    TBlockTypeId GetBlockType(int index) const;
    int GetBlockNumber(int index) const;
    std::string GetBlockNumberText(int index) const;
    std::string GetBlockName(int index) const;
    std::string GetBlockInfo(int index) const;
    int GetBlockLength(int index) const;
    int GetBlockAddress(int index, bool inherit = false) const;
    int GetBlockSkip(int index) const;
    int GetBlockExpand(int index) const;
    std::string GetBlockPauseText(int index) const;
    int GetBlockPause(int index) const;
    std::span<const std::uint8_t> GetBlockData(int index) const;
    // The size of the data and whether there is any, without making bytes
    // made only when asked for (see TDeferredBytes).
    std::size_t GetBlockDataSize(int index) const;
    bool HasBlockData(int index) const { return GetBlockDataSize(index) > 0; }
    TByteBuffer GetBlockDataCopy(int index) const;
    std::string GetBlockRecord(int index) const;
    // One field of the record (rfName .. rfPause) as its text, read in place:
    // valid until the block changes. Empty outside the list, and for a CRC
    // worked out from the data (GetBlockRecord has it).
    std::string_view GetBlockFieldText(int index, int field) const { return Field(index, field); }
    TBlockValuesResult GetBlockValues(int index) const;
    // Name + (character 0 + info when info is non-empty): the text its values are read from.
    std::string GetBlockValueText(int index) const;
    // GetBlockValues' values joined by the value separator (JoinBlockValues),
    // read without a string for each; false where GetBlockValues fails.
    bool GetBlockJoinedValues(int index, std::string& joined) const;

    // Changing a block: each replaces its field, then SetModified(true).
    void SetBlockType(int index, TBlockTypeId type);
    void SetBlockNumber(int index, int number);
    void SetBlockName(int index, std::string_view name);
    void SetBlockInfo(int index, std::string_view info);
    void SetBlockAddress(int index, int address);
    void SetBlockAddressByNumber(int number, int address);
    void SetBlockSkip(int index, int skip);
    void SetBlockExpand(int index, int expand);
    void SetBlockPause(int index, std::string_view pauseText);
    void UpdateBlockCRC(int index);
    // Attaches new data; the length field follows the buffer so the two never disagree.
    void SetBlockData(int index, TByteBuffer data);
    void SetBlockData(int index, TBlockBytes data);
    // The block's bytes, shareable with other blocks and block files.
    TBlockBytes GetBlockBytes(int index) const;
    // The same without a copy (no empty bytes for an index out of range).
    const TBlockBytes& BlockBytesAt(int index) const { return blocks_[index].data; }
    // Where a block read from a recording came from (see blockorigin.h);
    // nullptr for other blocks. Setting it keeps the block's bytes and does
    // not count as a change: it is a note on them that no file type saves.
    const TBlockOrigin* GetBlockOrigin(int index) const;
    void SetBlockOrigin(int index, TBlockOrigin origin);
    void ReplaceBlock(int index, std::string_view record, TByteBuffer data);

    // Adding and removing. index < 0 or >= Count appends; length < 0 and
    // pause < 0 leave those fields empty. Returns the new block's number.
    int AddBlock(int index, TBlockTypeId type, bool appendToPrevious, int length, TByteBuffer data,
                 int pause, const TBlockArgs& args);
    // The same with bytes that may be shared with other blocks.
    int AddSharedBlock(int index, TBlockTypeId type, bool appendToPrevious, int length,
                       TBlockBytes data, int pause, const TBlockArgs& args);
    // Appends a block of the bytes given: where they lie inside the input
    // adopted with AdoptSource the block refers to them there, else it keeps a copy.
    int AddDataBlockFrom(TBlockTypeId type, bool appendToPrevious,
                         std::span<const std::uint8_t> data, int pause,
                         const TBlockArgs& args = {});
    int AddDataBlock(TBlockTypeId type, bool appendToPrevious, TByteBuffer data, int pause,
                     const TBlockArgs& args = {});
    int AddItem(TBlockTypeId type, bool appendToPrevious, const TBlockArgs& args, int pause = -1);
    int InsertDataBlock(int index, TBlockTypeId type, bool appendToPrevious, TByteBuffer data,
                        int pause, const TBlockArgs& args = {});
    int InsertBlockRecord(int index, std::string_view record, bool appendToPrevious,
                          TByteBuffer data);
    void DeleteBlock(int index);
    void DeleteBlocksOfTypes(const TBlockTypeSet& types);
    void ShiftBlockNumbers(int from, int delta);
    void JoinLastToPrevious();
    int MaxBlockNumber() const;
    int NextBlockNumber() const { return MaxBlockNumber() + 1; }
    TBlockGroup GetBlockGroup(int index) const;
    int FindBlockOfType(int from, TBlockTypeId type) const;
    int FindBlockOfTypes(int from, const TBlockTypeSet& types) const;
    int FindBlockByNumber(int number) const;
    // The indices of the group start and group end blocks, in order.
    const std::vector<int>& GroupBracketIndices() const { return blocks_.GroupBrackets(); }
    void CopyBlockTo(TSpectrumFile& dest, int srcIndex, int destIndex) const;

    // The "FILE TYPE" item, and with withInfo the "FILE INFO" item, that start
    // every loaded list. description is the file type's filter description,
    // extensions its extensions (lower case, as in the file type table).
    void AddFileInfoItems(std::string_view description, const std::vector<std::string>& extensions,
                          std::string_view crcText, bool withInfo, std::int64_t size);
    // The same followed by a "  Version" item.
    void AddFileInfoItems(std::string_view description, const std::vector<std::string>& extensions,
                          std::string_view crcText, bool withInfo, std::int64_t size,
                          std::string_view versionText);

    TListRow FillListItem(int index) const;

    // The blocks as they stand, and back: the disk image stays as it is.
    std::shared_ptr<const TBlockListImage> TakeImage() const;
    // TakeImage with the blocks moved out instead of copied: the list is left empty.
    std::shared_ptr<const TBlockListImage> ReleaseImage();
    void RestoreImage(const TBlockListImage& image);
    // Whether every block's values can be read back (as writing the list's text needs).
    bool AllValuesReadable() const;
    // The same for one block, remembered until its type, name or info change.
    bool BlockValuesReadable(int index) const;

    // data as bytes a block can hold: where they lie inside the adopted
    // source they are shared from it, else copied.
    TBlockBytes SharedOrCopy(std::span<const std::uint8_t> data) const;
    // Keeps a file's bytes for the blocks read from them to refer to (see
    // AddDataBlockFrom) and returns them; crc, when known, is their CRC-32,
    // which the load then need not compute again. Clear lets them go (the
    // blocks still referring to them keep them alive).
    std::span<const std::uint8_t> AdoptSource(TByteBuffer bytes,
                                              std::optional<std::uint32_t> crc = std::nullopt);
    std::span<const std::uint8_t> AdoptSource(TBlockBytes bytes,
                                              std::optional<std::uint32_t> crc = std::nullopt);
    // The same for bytes already shared (a META BLOCK's content read into a
    // list of its own): the blocks read from them refer to them too.
    void ShareSource(const TBlockBytes& bytes);
    // The bytes adopted or shared as this list's source (empty: none).
    const TBlockBytes& Source() const { return source_; }
    // The CRC-32 given with AdoptSource when bytes are exactly the adopted source.
    std::optional<std::uint32_t> SourceCrc(std::span<const std::uint8_t> bytes) const;

  private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    std::string_view Field(int index, int field) const;
    // Writes a CRC worked out from the data into the block's text, before
    // its data change (the column is renewed only when asked).
    void KeepCrcText(int index);
    // GetBlockValueText's text, read in place.
    std::string_view ValueTextView(int index) const;
    void SetField(int index, int field, std::string_view value);
    // Numbers are worked out from the steps of the blocks before; the first
    // validNumbers_ blocks hold theirs.
    int NumberAt(int index) const;
    void InvalidateNumbers(int from) const { validNumbers_ = std::min(validNumbers_, from); }
    void InsertNumbered(int at, TSpectrumBlock block, int number);
    void RemoveBlockAt(int index);
    void SetRecord(TSpectrumBlock& block, std::string_view record) const;
    int InsertionNumber(int index, bool appendToPrevious);
    int AppendNumber(bool appendToPrevious) const;
    // An empty item at index (or appended): its position and its block number.
    std::pair<int, int> PlaceNewBlock(int index, bool appendToPrevious);
    void NotifyView(bool outermostBegin, bool outermostEnd);

    TSpectrumBlockList blocks_;
    // The fields text of the block added last: a reader adding blocks alike
    // gives them this one text instead of a copy each.
    TSharedText lastFields_;
    mutable int validNumbers_ = 0;
    TBlockBytes source_;
    std::optional<std::uint32_t> sourceCrc_;
    std::unique_ptr<TDiskImage> diskImage_;
    TBlockListView* listView_ = nullptr;
    bool modified_ = false;
    int updateDepth_ = 0;
};

// Parameters read from a bare record: fails when its type field is not 0..293.
TRecordValuesResult GetRecordValues(std::string_view record);

// Batches changes in one update bracket for the life of the guard.
class TUpdateGuard {
  public:
    explicit TUpdateGuard(TSpectrumFile& file) : file_(file) { file_.BeginUpdate(); }
    ~TUpdateGuard() { file_.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

  private:
    TSpectrumFile& file_;
};

// The most filler bytes ApplySkipExpand puts in front of or behind data (16 MiB).
inline constexpr int kMaxViewFiller = 16 * 1024 * 1024;

// The viewed form of block data: skip > 0 drops bytes from the front, skip < 0
// puts filler bytes (0) in front; expand >= 0 truncates or pads to that size.
TByteBuffer ApplySkipExpand(std::span<const std::uint8_t> data, int skip, int expand);
