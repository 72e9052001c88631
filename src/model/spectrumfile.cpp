// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrumfile.h"

#include "blocklistview.h"
#include "crc32.h"
#include "diskimage.h"
#include "loadbudget.h"
#include "textnumbers.h"

#include <algorithm>
#include <stdexcept>

// Fields are counted from 1, and a field ends at the next separator or at the end of the record. A
// field below 1, or one past the last separator, gives an empty view. For a record holding three
// fields, field 2 lies between the first and second separators, the third runs to the end, and
// field 4 finds no third separator and comes back empty.
std::string_view RecordField(std::string_view record, int field) {
    if (field < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < field; ++i) {
        std::size_t at = record.find(kFieldSeparator, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    std::size_t end = record.find(kFieldSeparator, start);
    if (end == std::string_view::npos) end = record.size();
    return record.substr(start, end - start);
}

// The result always has exactly kRecordFieldCount fields: missing ones come out empty and anything
// after the last counted field is dropped, since RecordField stops each field at the next
// separator. Every field passes through SanitizeText. A separator goes before each field but the
// first, so a record with too few fields still gains all its separators.
std::string NormalizeRecord(std::string_view record) {
    std::string result;
    for (int field = 1; field <= kRecordFieldCount; ++field) {
        if (field > 1) result += kFieldSeparator;
        result += SanitizeText(RecordField(record, field));
    }
    return result;
}

// Make runs at most once, even with several threads calling at the same time. Every later call
// returns a span over the same kept_ buffer, which stays valid while this object lives.
std::span<const std::uint8_t> TDeferredBytes::Kept() const {
    std::call_once(keptOnce_, [this] { kept_ = Make(); });
    return kept_;
}

// Deferred bytes are copied from a fresh Make result; all others are copied from their span.
TByteBuffer TBlockBytes::Copy() const {
    if (const TDeferredBytes* deferred = Deferred()) return deferred->Make();
    std::span<const std::uint8_t> bytes = Span();
    return {bytes.begin(), bytes.end()};
}

// A remembered CRC wins. Deferred bytes ask their maker. Anything else is computed over the span
// on each call.
std::uint32_t TBlockBytes::Crc32() const {
    if (flags_ & kCrcKnown) return crc_;
    if (const TDeferredBytes* deferred = Deferred()) return deferred->Crc32();
    return ::Crc32(Span());
}

// An empty buffer leaves the bytes empty with no store. Otherwise the buffer moves into a shared
// owner first, so the view taken from it stays valid when the owner pointer moves into the
// delegated constructor.
TBlockBytes::TBlockBytes(TByteBuffer bytes) {
    if (bytes.empty()) return;
    auto store = std::make_shared<const TByteBuffer>(std::move(bytes));
    std::span<const std::uint8_t> view = *store;
    *this = TBlockBytes(std::move(store), view);
}

namespace {
// Offsets and sizes above this do not fit the 32-bit offset_ and size_ fields.
constexpr std::uint64_t kMaxPackedNumber = UINT32_MAX;
} // namespace

// With neither an owner nor any bytes, the result stays empty. A view larger than 32 bits is
// marked kWhole instead of packing its size, so its length is then held only in store_->size.
TBlockBytes::TBlockBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> view) {
    if (!owner && view.empty()) return;
    store_ = new TStore;
    store_->owner = std::move(owner);
    store_->base = view.data();
    store_->size = view.size();
    if (view.size() > kMaxPackedNumber)
        flags_ = kWhole;
    else
        size_ = static_cast<std::uint32_t>(view.size());
}

// A null maker gives empty bytes. Otherwise the store holds only the maker, with no base or size,
// and kDeferred marks it.
TBlockBytes::TBlockBytes(std::shared_ptr<const TDeferredBytes> deferred) {
    if (!deferred) return;
    store_ = new TStore;
    store_->owner = std::move(deferred);
    flags_ = kDeferred;
}

// A view lying wholly inside the store's bytes, with offset and size that fit 32 bits, shares the
// store: the reference count rises and only offset and size are recorded. For a store of 100 bytes
// at B, a view of 90 bytes at B+10 gives offset 10 and size 90, while 91 bytes fails the range
// test. In that case, or when no store is given, the part gets a store of its own holding the same
// owner. The range test checks at - base against size before subtracting it, so the subtraction
// cannot wrap.
TBlockBytes TBlockBytes::SharedPart(TStore* store, std::span<const std::uint8_t> view) {
    if (!store) return TBlockBytes(std::shared_ptr<const void>(), view);
    auto base = reinterpret_cast<std::uintptr_t>(store->base);
    auto at = reinterpret_cast<std::uintptr_t>(view.data());
    bool within = store->base && at >= base && at - base <= store->size &&
                  view.size() <= store->size - (at - base);
    if (!within || at - base > kMaxPackedNumber || view.size() > kMaxPackedNumber)
        return TBlockBytes(store->owner, view);
    TBlockBytes part;
    // Relaxed ordering is enough for an increment, since the caller already holds a reference that
    // keeps the store alive.
    store->refs.fetch_add(1, std::memory_order_relaxed);
    part.store_ = store;
    part.offset_ = static_cast<std::uint32_t>(at - base);
    part.size_ = static_cast<std::uint32_t>(view.size());
    return part;
}

TBlockBytes TBlockBytes::Part(std::span<const std::uint8_t> part) const {
    // Made bytes are kept by what made them, which the part then holds.
    if (Deferred()) return TBlockBytes(store_->owner, part);
    return SharedPart(store_, part);
}

namespace {
// The bytes of a block read from a recording, with their origin.
struct TOriginStore {
    // The origin sits beside its own copy of the bytes in one shared object, so Origin can reach
    // it through store_->owner.
    TBlockOrigin origin;
    TByteBuffer bytes;
};
} // namespace

// Only bytes made by WithOrigin carry kOrigin; all others give null.
const TBlockOrigin* TBlockBytes::Origin() const {
    if (!(flags_ & kOrigin)) return nullptr;
    // The owner was made from this very type, so the cast gives it back.
    return &static_cast<const TOriginStore*>(store_->owner.get())->origin;
}

// The bytes are always copied into a new owner that also holds the origin, even when they were
// shared before. The new view covers the whole copy.
TBlockBytes TBlockBytes::WithOrigin(TBlockOrigin origin) const {
    auto store = std::make_shared<TOriginStore>();
    store->origin = std::move(origin);
    store->bytes = Copy();
    std::span<const std::uint8_t> view = store->bytes;
    TBlockBytes made(std::shared_ptr<const void>(std::move(store)), view);
    made.flags_ |= kOrigin;
    // The checksums known for these bytes hold for the copy.
    made.crc_ = crc_;
    made.xor_ = xor_;
    made.flags_ |= static_cast<std::uint8_t>(flags_ & (kXorKnown | kCrcKnown));
    return made;
}

// The holder that drops the last reference deletes the store, and acq_rel makes the other holders'
// earlier writes visible to it. store_ is always cleared, so a second call does nothing.
void TBlockBytes::Release() noexcept {
    if (store_ && store_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store_;
    store_ = nullptr;
}

static_assert(kMaxBlockType < (1 << 15), "a block's type is kept in 16 bits");

// The new text is built before the old one is released, so text may even be a view into the
// current text. Empty text leaves text_ null. Text too long for 32 bits throws before anything
// changes.
void TSharedText::Assign(std::string_view text) {
    TText* made = nullptr;
    if (!text.empty()) {
        if (text.size() > kMaxPackedNumber) throw std::length_error("block text too long");
        // The characters follow the header in the same allocation.
        void* room = ::operator new(sizeof(TText) + text.size());
        // The header is constructed in place at the start of the raw allocation, and the
        // characters begin right after it, at made + 1.
        made = new (room) TText;
        made->size = static_cast<std::uint32_t>(text.size());
        std::copy(text.begin(), text.end(), reinterpret_cast<char*>(made + 1));
    }
    Release();
    text_ = made;
}

// The last holder runs the header's destructor by hand and frees the raw block with operator
// delete, matching the operator new in Assign.
void TSharedText::Release() noexcept {
    if (!text_) return;
    if (text_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        text_->~TText();
        ::operator delete(text_);
    }
    text_ = nullptr;
}

// A new chunk is allocated only when size_ equals the capacity of the chunks held (their count
// shifted by kShift). Existing chunks never move, so blocks keep their addresses as the list
// grows.
void TBlockChunks::push_back(TSpectrumBlock&& block) {
    if (size_ == chunks_.size() << kShift)
        chunks_.push_back(std::make_unique<TSpectrumBlock[]>(kChunkSize));
    (*this)[size_] = std::move(block);
    ++size_;
}

// The caller must ensure the list is not empty. The freed slot is reset to a default block, so its
// shared bytes and text are released now rather than when the slot is reused.
void TBlockChunks::pop_back() {
    --size_;
    (*this)[size_] = TSpectrumBlock();
    // One chunk beyond the last in use is kept, so that moving the gap to
    // and fro across a chunk's edge does not allocate each time.
    if (chunks_.size() >= 2 && size_ + 2 * kChunkSize <= chunks_.size() << kShift)
        chunks_.pop_back();
}

// Frees every chunk and the chunk vector's own capacity, not just the blocks.
void TBlockChunks::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
}

// Gap buffer: front_ holds the blocks before the gap in order, and back_ holds the rest in
// reverse, so back_.back() is the block just after the gap. Blocks cross the gap one at a time
// until front_ holds index blocks, so the cost is the distance moved. For 5 blocks with 2 in
// front_, index 4 moves two blocks from back_. An index past the end stops once back_ is empty.
void TSpectrumBlockList::MoveGapTo(std::size_t index) {
    while (front_.size() > index) {
        back_.push_back(std::move(front_.back()));
        front_.pop_back();
    }
    while (front_.size() < index && !back_.empty()) {
        front_.push_back(std::move(back_.back()));
        back_.pop_back();
    }
}

// An index past the end appends. So does a negative one, since its cast to size_t is huge and the
// second loop empties back_.
void TSpectrumBlockList::Insert(int index, TSpectrumBlock block) {
    bracketsKnown_ = false;
    MoveGapTo(static_cast<std::size_t>(index));
    front_.push_back(std::move(block));
}

void TSpectrumBlockList::Append(TSpectrumBlock block) {
    bracketsKnown_ = false;
    MoveGapTo(static_cast<std::size_t>(Count()));
    front_.push_back(std::move(block));
}

// After the gap moves, back_.back() is the block at index, so index must be below Count.
void TSpectrumBlockList::Delete(int index) {
    bracketsKnown_ = false;
    MoveGapTo(static_cast<std::size_t>(index));
    back_.pop_back();
}

void TSpectrumBlockList::Clear() {
    bracketsKnown_ = false;
    front_.clear();
    back_.clear();
}

// The result is cached until any edit clears bracketsKnown_. front_ is read forward and back_ from
// its end, which together give list order. Each group start or group end block contributes its
// list index.
const std::vector<int>& TSpectrumBlockList::GroupBrackets() const {
    if (bracketsKnown_) return brackets_;
    brackets_.clear();
    int index = 0;
    auto note = [&](const TSpectrumBlock& block) {
        if (block.type == btGroupStart || block.type == btGroupEnd) brackets_.push_back(index);
        ++index;
    };
    for (std::size_t at = 0; at < front_.size(); ++at)
        note(front_[at]);
    for (std::size_t at = back_.size(); at-- > 0;)
        note(back_[at]);
    bracketsKnown_ = true;
    return brackets_;
}

TSpectrumFile::TSpectrumFile() = default;
TSpectrumFile::~TSpectrumFile() = default;

// A new view learns the item count at once; null detaches the view.
void TSpectrumFile::SetListView(TBlockListView* view) {
    listView_ = view;
    if (listView_) listView_->SetItemCount(Count());
}

// Only the outermost BeginUpdate suspends the view and only the outermost EndUpdate resumes it.
// Every call refreshes the count.
void TSpectrumFile::NotifyView(bool outermostBegin, bool outermostEnd) {
    if (!listView_) return;
    if (outermostBegin) listView_->SuspendUpdates();
    listView_->SetItemCount(Count());
    if (outermostEnd) listView_->ResumeUpdates();
}

// Inside an update bracket only the flag changes; OnModified fires only at depth 0. This is why
// callers close their guard before calling SetModified.
void TSpectrumFile::SetModified(bool modified) {
    modified_ = modified;
    if (updateDepth_ == 0) {
        // Changes outside a bracket reach the view at once.
        if (listView_) {
            listView_->SetItemCount(Count());
            listView_->ResumeUpdates();
        }
        if (OnModified) OnModified(*this);
    }
}

void TSpectrumFile::BeginUpdate() {
    ++updateDepth_;
    NotifyView(updateDepth_ == 1, false);
}

// An unmatched EndUpdate is ignored, so the depth never goes below zero.
void TSpectrumFile::EndUpdate() {
    if (updateDepth_ == 0) return;
    --updateDepth_;
    NotifyView(false, updateDepth_ == 0);
}

// The guard's scope closes first, so SetModified runs outside the bracket unless the caller holds
// one.
void TSpectrumFile::Clear() {
    {
        TUpdateGuard guard(*this);
        diskImage_.reset();
        blocks_.Clear();
        lastFields_ = {};
        validNumbers_ = 0;
        source_ = {};
        sourceCrc_.reset();
    }
    SetModified(true);
}

// Replacing a file with itself does nothing. other loses its blocks, source, CRC and disk image.
// Only this file reports the change.
void TSpectrumFile::ReplaceContent(TSpectrumFile& other) {
    if (&other == this) return;
    {
        TUpdateGuard guard(*this);
        TUpdateGuard otherGuard(other);
        blocks_ = std::move(other.blocks_);
        // Clearing after the move leaves other empty, whatever state the move left behind.
        other.blocks_.Clear();
        // Cached block numbers belong to the old blocks; the loaded file's
        // bytes and CRC come along with the blocks that point into them.
        validNumbers_ = 0;
        other.validNumbers_ = 0;
        source_ = std::move(other.source_);
        sourceCrc_ = std::move(other.sourceCrc_);
        other.sourceCrc_.reset();
        diskImage_ = std::move(other.diskImage_);
    }
    SetModified(true);
}

void TSpectrumFile::SetDiskImage(std::unique_ptr<TDiskImage> image) {
    diskImage_ = std::move(image);
}

namespace {

// Where field (3..10) starts in a block's field text, and its length.
std::pair<std::size_t, std::size_t> FieldSpan(std::string_view fields, int field) {
    std::size_t start = 0;
    for (int i = rfName; i < field; ++i) {
        std::size_t at = fields.find(kFieldSeparator, start);
        if (at == std::string_view::npos) return {fields.size(), 0};
        start = at + 1;
    }
    std::size_t end = fields.find(kFieldSeparator, start);
    if (end == std::string_view::npos) end = fields.size();
    return {start, end - start};
}

// Empty or unreadable text gives -1.
int ParsePause(std::string_view text) {
    // Read with "%d ms", so "1000" and "1000 ms" both give 1000.
    if (text.empty()) return -1;
    TParsedValues parsed = ParseBlockValues("%d ms", text);
    if (parsed.values.empty()) return -1;
    return DecimalOr(parsed.values.front(), -1);
}

// The parsed form of one field, kept beside its text.
void ParseField(TSpectrumBlock& block, int field, std::string_view text) {
    switch (field) {
    case rfLength:
        block.length = DecimalOr(text, 0);
        break;
    case rfAddress:
        block.address = DecimalOr(text, -1);
        break;
    case rfSkip:
        block.skip = DecimalOr(text, 0);
        break;
    case rfExpand:
        block.expand = DecimalOr(text, -1);
        break;
    case rfPause:
        block.pause = ParsePause(text);
        break;
    default:
        break;
    }
}

// Fills all parsed fields from the stored text, as after a whole record is set.
void ParseFields(TSpectrumBlock& block) {
    for (int field : {rfLength, rfAddress, rfSkip, rfExpand, rfPause}) {
        auto [start, size] = FieldSpan(block.fields.View(), field);
        ParseField(block, field, block.fields.View().substr(start, size));
    }
}

// Eight hex digits of the CRC of the block's bytes.
std::string CrcTextOf(const TSpectrumBlock& block) {
    std::string text;
    AppendHexText(text, block.data.Crc32(), 8);
    return text;
}

} // namespace

// When crcFromData is set, the CRC field's stored text is replaced by the CRC of the bytes.
std::string BlockFieldsText(const TSpectrumBlock& block) {
    std::string fields(block.fields.View());
    if (block.crcFromData) {
        auto [start, size] = FieldSpan(fields, rfCrc);
        fields.replace(start, size, CrcTextOf(block));
    }
    return fields;
}

// When both blocks take their CRC the same way, the stored texts are compared directly; otherwise
// both full texts are built.
bool SameBlockFields(const TSpectrumBlock& a, const TSpectrumBlock& b) {
    if (a.crcFromData == b.crcFromData) return a.fields.View() == b.fields.View();
    return BlockFieldsText(a) == BlockFieldsText(b);
}

// Writes the bytes' CRC into the text before the bytes change. SetField then clears crcFromData,
// so the field keeps naming the old bytes.
void TSpectrumFile::KeepCrcText(int index) {
    if (blocks_[index].crcFromData) SetField(index, rfCrc, CrcTextOf(blocks_[index]));
}

// Only name through pause can be read, and out of range gives an empty view. The view points into
// the block's shared text and lasts while that text is not reassigned.
std::string_view TSpectrumFile::Field(int index, int field) const {
    if (!InRange(index) || field < rfName || field > rfPause) return {};
    std::string_view fields = blocks_[index].fields.View();
    auto [start, size] = FieldSpan(fields, field);
    return fields.substr(start, size);
}

// Assign makes a new text, so other blocks and lastFields_ that share the old one are untouched.
// Writing the CRC field ends the CRC taken from the bytes. Name or info edits reset the readable
// cache to unknown.
void TSpectrumFile::SetField(int index, int field, std::string_view value) {
    if (!InRange(index) || field < rfName || field > rfPause) return;
    TSpectrumBlock& block = blocks_[index];
    if (field == rfCrc) block.crcFromData = 0;
    auto [start, size] = FieldSpan(block.fields.View(), field);
    std::string fields(block.fields.View());
    fields.replace(start, size, value);
    block.fields.Assign(std::move(fields));
    ParseField(block, field, value);
    if (field == rfName || field == rfInfo) block.valuesReadable = 0;
}

// The record's number field is skipped here; the caller decides where the block stands in the
// numbering. Since the normalized record always has every separator, the two finds that skip type
// and number always succeed.
void TSpectrumFile::SetRecord(TSpectrumBlock& block, std::string_view record) const {
    std::string normalized = NormalizeRecord(record);
    block.type = BlockTypeOfNumber(DecimalOr(RecordField(normalized, rfType), 0));
    std::size_t start = 0;
    for (int i = rfType; i < rfName; ++i)
        start = normalized.find(kFieldSeparator, start) + 1;
    block.fields.Assign(normalized.substr(start));
    block.crcFromData = 0;
    block.valuesReadable = 0;
    ParseFields(block);
}

namespace {
// Block numbers come from files and may be anything: their steps wrap
// around instead of overflowing (C++20 converts back modulo 2^32).
int NumberPlus(int number, int step) {
    return static_cast<int>(static_cast<unsigned>(number) + static_cast<unsigned>(step));
}
int NumberStep(int from, int to) {
    return static_cast<int>(static_cast<unsigned>(to) - static_cast<unsigned>(from));
}
} // namespace

// Blocks store only the step from the previous block's number. Numbers below validNumbers_ are
// cached, and a lookup past them walks forward from the last cached number and caches each one.
// Steps 1, 1, 0, 1 give numbers 1, 2, 2, 3; the first block's number equals its step. index must
// be in range.
int TSpectrumFile::NumberAt(int index) const {
    if (index < validNumbers_) return blocks_[index].number;
    int number = validNumbers_ > 0 ? blocks_[validNumbers_ - 1].number : 0;
    for (int i = validNumbers_; i <= index; ++i) {
        number = NumberPlus(number, blocks_[i].numberStep);
        blocks_[i].number = number;
    }
    validNumbers_ = index + 1;
    return number;
}

// Both neighbours' numbers are read before the insert shifts positions. The new block steps from
// the previous number to its own, and the next block's step is rebuilt so it keeps its number.
// With 3 before, 4 after and number 4, the steps become 1 and 0, giving 3, 4, 4.
void TSpectrumFile::InsertNumbered(int at, TSpectrumBlock block, int number) {
    int previous = at > 0 ? NumberAt(at - 1) : 0;
    bool hasNext = at < Count();
    int next = hasNext ? NumberAt(at) : 0;
    block.numberStep = NumberStep(previous, number);
    InvalidateNumbers(at);
    blocks_.Insert(at, std::move(block));
    if (hasNext) blocks_[at + 1].numberStep = NumberStep(number, next);
}

// The next block's step now spans from the previous block, so every later number stays. Deleting
// the middle of 3, 4, 5 sets the last step to 2, giving 3, 5.
void TSpectrumFile::RemoveBlockAt(int index) {
    int previous = index > 0 ? NumberAt(index - 1) : 0;
    bool hasNext = index + 1 < Count();
    int next = hasNext ? NumberAt(index + 1) : 0;
    InvalidateNumbers(index);
    blocks_.Delete(index);
    if (hasNext) blocks_[index].numberStep = NumberStep(previous, next);
}

TBlockTypeId TSpectrumFile::GetBlockType(int index) const {
    return InRange(index) ? blocks_[index].type : btNone;
}
int TSpectrumFile::GetBlockNumber(int index) const {
    return InRange(index) ? NumberAt(index) : -1;
}
std::string TSpectrumFile::GetBlockNumberText(int index) const {
    return DecimalText(GetBlockNumber(index), 4);
}
std::string TSpectrumFile::GetBlockName(int index) const {
    return std::string(Field(index, rfName));
}
std::string TSpectrumFile::GetBlockInfo(int index) const {
    return std::string(Field(index, rfInfo));
}
int TSpectrumFile::GetBlockLength(int index) const {
    return InRange(index) ? blocks_[index].length : 0;
}
int TSpectrumFile::GetBlockSkip(int index) const {
    return InRange(index) ? blocks_[index].skip : 0;
}
int TSpectrumFile::GetBlockExpand(int index) const {
    return InRange(index) ? blocks_[index].expand : -1;
}
std::string TSpectrumFile::GetBlockPauseText(int index) const {
    return std::string(Field(index, rfPause));
}

int TSpectrumFile::GetBlockPause(int index) const {
    return InRange(index) ? blocks_[index].pause : -1;
}

// With inherit, a block without an address continues from the nearest earlier block with the same
// number that has one, adding the lengths in between, negatives counted as 0. Say an earlier block
// is at 16384 with length 100, and a block of length 50 lies between: the result is 16384 + 100 +
// 50 = 16534. Reaching another number gives -1.
int TSpectrumFile::GetBlockAddress(int index, bool inherit) const {
    if (!InRange(index)) return -1;
    int own = blocks_[index].address;
    if (own >= 0 || !inherit) return own;
    int number = GetBlockNumber(index);
    int lengthsBetween = 0;
    for (int i = index - 1; i >= 0 && GetBlockNumber(i) == number; --i) {
        int length = std::max(0, GetBlockLength(i));
        int address = blocks_[i].address;
        if (address >= 0) return address + length + lengthsBetween;
        lengthsBetween += length;
    }
    return -1;
}

std::span<const std::uint8_t> TSpectrumFile::GetBlockData(int index) const {
    if (!InRange(index)) return {};
    return blocks_[index].data.Span();
}

std::size_t TSpectrumFile::GetBlockDataSize(int index) const {
    if (!InRange(index)) return 0;
    return blocks_[index].data.Size();
}

TBlockBytes TSpectrumFile::GetBlockBytes(int index) const {
    if (!InRange(index)) return {};
    return blocks_[index].data;
}

const TBlockOrigin* TSpectrumFile::GetBlockOrigin(int index) const {
    return InRange(index) ? blocks_[index].data.Origin() : nullptr;
}

void TSpectrumFile::SetBlockOrigin(int index, TBlockOrigin origin) {
    if (!InRange(index)) return;
    TSpectrumBlock& block = blocks_[index];
    block.data = block.data.WithOrigin(std::move(origin));
}

// The copy stops at the length field; shorter data is not padded.
TByteBuffer TSpectrumFile::GetBlockDataCopy(int index) const {
    std::span<const std::uint8_t> data = GetBlockData(index);
    int length = GetBlockLength(index);
    if (data.empty() || length <= 0) return {};
    data = data.first(std::min(data.size(), static_cast<std::size_t>(length)));
    return TByteBuffer(data.begin(), data.end());
}

// The record is type, then number, then the fields, the shape SetRecord reads back. A CRC taken
// from the bytes is written out as computed.
std::string TSpectrumFile::GetBlockRecord(int index) const {
    if (!InRange(index)) return {};
    std::string record = DecimalText(blocks_[index].type);
    record += kFieldSeparator;
    record += DecimalText(NumberAt(index));
    record += kFieldSeparator;
    record += BlockFieldsText(blocks_[index]);
    return record;
}

// Name and info are neighbours in the same text, so one view from the start of name to the end of
// info spans both and the separator between them.
std::string_view TSpectrumFile::ValueTextView(int index) const {
    // Name, then character 0 and info when info is non-empty: they lie one
    // after the other in the fields text.
    std::string_view name = Field(index, rfName);
    std::string_view info = Field(index, rfInfo);
    if (info.empty()) return name;
    return {name.data(), static_cast<std::size_t>(info.data() + info.size() - name.data())};
}

bool TSpectrumFile::GetBlockJoinedValues(int index, std::string& joined) const {
    joined.clear();
    return InRange(index) && ParseJoinedBlockValues(BlockTypeFormat(GetBlockType(index)),
                                                    ValueTextView(index), joined);
}

std::string TSpectrumFile::GetBlockValueText(int index) const {
    return std::string(ValueTextView(index));
}

TBlockValuesResult TSpectrumFile::GetBlockValues(int index) const {
    TBlockValuesResult result;
    result.type = GetBlockType(index);
    result.length = GetBlockLength(index);
    result.pause = GetBlockPause(index);
    TParsedValues parsed = ParseBlockValues(BlockTypeFormat(result.type), ValueTextView(index));
    result.ok = parsed.ok;
    result.values = std::move(parsed.values);
    return result;
}

// A type that does not read or lies outside 0..kMaxBlockType returns the result as default-built.
// Name and info are joined the same way ValueTextView joins them.
TRecordValuesResult GetRecordValues(std::string_view record) {
    TRecordValuesResult result;
    auto type = ParseDecimal(RecordField(record, rfType));
    if (!type || *type < 0 || *type > kMaxBlockType) return result;
    result.type = BlockTypeOfNumber(static_cast<int>(*type));
    std::string text(RecordField(record, rfName));
    std::string_view info = RecordField(record, rfInfo);
    if (!info.empty()) {
        text += kFieldSeparator;
        text += info;
    }
    TParsedValues parsed = ParseBlockValues(BlockTypeFormat(result.type), text);
    result.ok = parsed.ok;
    result.values = std::move(parsed.values);
    return result;
}

// The values are read with the type's format, so their readability must be checked again.
void TSpectrumFile::SetBlockType(int index, TBlockTypeId type) {
    if (!InRange(index)) return;
    blocks_[index].type = type;
    blocks_[index].valuesReadable = 0;
    SetModified(true);
}

// Numbers 3, 4, 5 with the middle set to 7 give a delta of 3. The middle step goes from 1 to 4,
// and the next step from 1 to NumberStep(3, 1) = -2, giving 3, 7, 5.
void TSpectrumFile::SetBlockNumber(int index, int number) {
    if (!InRange(index)) return;
    // Only this block changes: the step to the next one takes up the difference.
    int delta = NumberStep(NumberAt(index), number);
    blocks_[index].numberStep = NumberPlus(blocks_[index].numberStep, delta);
    if (index + 1 < Count())
        blocks_[index + 1].numberStep = NumberStep(delta, blocks_[index + 1].numberStep);
    InvalidateNumbers(index);
    SetModified(true);
}

void TSpectrumFile::SetBlockName(int index, std::string_view name) {
    if (!InRange(index)) return;
    SetField(index, rfName, SanitizeText(name));
    SetModified(true);
}

void TSpectrumFile::SetBlockInfo(int index, std::string_view info) {
    if (!InRange(index)) return;
    SetField(index, rfInfo, SanitizeText(info));
    SetModified(true);
}

void TSpectrumFile::SetBlockAddress(int index, int address) {
    if (!InRange(index)) return;
    // A negative address is stored as an empty field, which parses back to -1.
    SetField(index, rfAddress, address < 0 ? std::string() : DecimalText(address));
    SetModified(true);
}

void TSpectrumFile::SetBlockAddressByNumber(int number, int address) {
    // A number held by no block gives -1, which SetBlockAddress ignores.
    SetBlockAddress(FindBlockByNumber(number), address);
}

void TSpectrumFile::SetBlockSkip(int index, int skip) {
    if (!InRange(index)) return;
    SetField(index, rfSkip, skip == 0 ? std::string() : DecimalText(skip));
    SetModified(true);
}

void TSpectrumFile::SetBlockExpand(int index, int expand) {
    if (!InRange(index)) return;
    SetField(index, rfExpand, expand < 0 ? std::string() : DecimalText(expand));
    SetModified(true);
}

void TSpectrumFile::SetBlockPause(int index, std::string_view pauseText) {
    if (!InRange(index)) return;
    SetField(index, rfPause, SanitizeText(pauseText));
    SetModified(true);
}

// The CRC covers only the first length bytes of the data, and none when length is not positive.
// Writing the CRC field ends the CRC taken from the bytes.
void TSpectrumFile::UpdateBlockCRC(int index) {
    if (!InRange(index)) return;
    std::span<const std::uint8_t> data = GetBlockData(index);
    int length = GetBlockLength(index);
    if (length <= 0) data = {};
    data = data.first(std::min(data.size(), static_cast<std::size_t>(std::max(length, 0))));
    SetField(index, rfCrc, Crc32Text(data));
    SetModified(true);
}

void TSpectrumFile::SetBlockData(int index, TByteBuffer data) {
    SetBlockData(index, TBlockBytes(std::move(data)));
}

// The old CRC text is frozen first. The length field takes the new size; empty data leaves it
// empty, which parses as 0.
void TSpectrumFile::SetBlockData(int index, TBlockBytes data) {
    if (!InRange(index)) return;
    KeepCrcText(index);
    SetField(index, rfLength,
             data.Empty() ? std::string() : DecimalText(static_cast<std::int64_t>(data.Size())));
    blocks_[index].data = std::move(data);
    SetModified(true);
}

// The record's number is ignored and numberStep is left alone. The data is not fitted to the
// record's length.
void TSpectrumFile::ReplaceBlock(int index, std::string_view record, TByteBuffer data) {
    if (!InRange(index)) return;
    // The block keeps its place in the numbering.
    TSpectrumBlock& block = blocks_[index];
    SetRecord(block, record);
    block.data = TBlockBytes(std::move(data));
    SetModified(true);
}

// With numbers 1, 2, 2, 3, inserting at index 2 gives 2 and joins group 2. Index 3 starts a group:
// with appendToPrevious it returns 2, and without it block 3 becomes 4 and the new block takes 3.
int TSpectrumFile::InsertionNumber(int index, bool appendToPrevious) {
    // Inserting inside a group joins that group; before a group's first block
    // the groups from here on move up by one, unless the new block joins the
    // group before it, which leaves every number as it is (shifting then
    // would leave a gap in the numbering).
    int number = GetBlockNumber(index);
    bool startsGroup = GetBlockGroup(index).first == index;
    if (!startsGroup) return number;
    if (appendToPrevious && index > 0) return number - 1;
    ShiftBlockNumbers(index, +1);
    return number;
}

// Any index out of range, -1 included, appends. An empty placeholder block goes in with the chosen
// number, and its index and number come back for the caller to fill.
std::pair<int, int> TSpectrumFile::PlaceNewBlock(int index, bool appendToPrevious) {
    if (InRange(index)) {
        int number = InsertionNumber(index, appendToPrevious);
        InsertNumbered(index, {}, number);
        return {index, number};
    }
    int number = AppendNumber(appendToPrevious);
    InsertNumbered(Count(), {}, number);
    return {Count() - 1, number};
}

// A last number of 5 gives 6, or 5 when joining the previous group; an empty list gives 1 or 0.
// Negative numbers count as 0.
int TSpectrumFile::AppendNumber(bool appendToPrevious) const {
    // Numbers rise along the list, so the last block holds the highest one;
    // reading it instead of scanning keeps building a long list linear.
    int highest = Count() > 0 ? std::max(GetBlockNumber(Count() - 1), 0) : 0;
    return highest + 1 - (appendToPrevious ? 1 : 0);
}

namespace {
// Bytes of exactly length bytes (padded with zeros when fewer were given), or none.
TBlockBytes FitToLength(TBlockBytes data, int length) {
    if (length <= 0) return {};
    auto size = static_cast<std::size_t>(length);
    if (data.Empty() || data.Size() == size) return data;
    if (data.Size() > size) return data.First(size);
    std::span<const std::uint8_t> bytes = data.Span();
    TByteBuffer padded(bytes.begin(), bytes.end());
    padded.resize(size);
    return TBlockBytes(std::move(padded));
}

// The separator follows in every case, so the field exists even when empty.
void AppendNumberField(std::string& fields, bool present, std::int64_t value) {
    if (present) AppendDecimalText(fields, value);
    fields += kFieldSeparator;
}
} // namespace

int TSpectrumFile::AddBlock(int index, TBlockTypeId type, bool appendToPrevious, int length,
                            TByteBuffer data, int pause, const TBlockArgs& args) {
    return AddSharedBlock(index, type, appendToPrevious, length, TBlockBytes(std::move(data)),
                          pause, args);
}

// The fields text is built as name and info, then the length, empty address, skip and expand, an
// empty CRC field, then pause. For a name-only format, "name" first gets a separator so info
// exists, empty. Consecutive blocks with identical fields share one text through lastFields_.
// Members are copied one by one into the placed block, so the numberStep and number that
// PlaceNewBlock set stay.
int TSpectrumFile::AddSharedBlock(int index, TBlockTypeId type, bool appendToPrevious, int length,
                                  TBlockBytes data, int pause, const TBlockArgs& args) {
    data = FitToLength(std::move(data), length);
    TSpectrumBlock block;
    block.type = type;
    // name 0 info, as the format gives them (no second part: empty info).
    std::string fields = FormatDisplayText(BlockTypeFormat(type), args);
    if (fields.find(kFieldSeparator) == std::string::npos) fields += kFieldSeparator;
    fields += kFieldSeparator;
    AppendNumberField(fields, length >= 0, length);
    fields.append(3, kFieldSeparator); // address, skip, expand
    if (length > 0 && !data.Empty()) {
        data.RememberCrc32(
            data.Crc32()); // a META BLOCK made of this block measures its content with it
        block.crcFromData = 1;
    }
    fields += kFieldSeparator;
    if (pause >= 0) AppendDecimalText(fields, pause);
    if (lastFields_.View() != fields) lastFields_.Assign(fields);
    block.fields = lastFields_;
    block.length = std::max(length, 0);
    block.pause = pause < 0 ? -1 : pause;
    block.data = std::move(data);
    ChargeLoadedBlock(block.data, source_); // past a load's budget: stops before the list changes
    auto [at, number] = PlaceNewBlock(index, appendToPrevious);
    blocks_[at].type = block.type;
    blocks_[at].valuesReadable = 0;
    blocks_[at].crcFromData = block.crcFromData;
    blocks_[at].fields = std::move(block.fields);
    blocks_[at].length = block.length;
    blocks_[at].pause = block.pause;
    blocks_[at].data = std::move(block.data);
    SetModified(true);
    return number;
}

// Copies every block in order; the list itself is unchanged.
std::shared_ptr<const TBlockListImage> TSpectrumFile::TakeImage() const {
    auto image = std::make_shared<TBlockListImage>();
    image->reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        image->push_back(blocks_[i]);
    return image;
}

// Moves every block out, then empties the list and its number cache.
std::shared_ptr<const TBlockListImage> TSpectrumFile::ReleaseImage() {
    auto image = std::make_shared<TBlockListImage>();
    image->reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        image->push_back(std::move(blocks_[i]));
    {
        TUpdateGuard guard(*this);
        blocks_.Clear();
        validNumbers_ = 0;
    }
    SetModified(true);
    return image;
}

// Blocks keep their steps, so with the cache emptied their numbers are rebuilt from those steps.
void TSpectrumFile::RestoreImage(const TBlockListImage& image) {
    {
        TUpdateGuard guard(*this);
        blocks_.Clear();
        validNumbers_ = 0;
        blocks_.Reserve(image.size());
        for (const TSpectrumBlock& block : image)
            blocks_.Append(block);
    }
    SetModified(true);
}

// valuesReadable holds 0 for unknown, 1 for readable and 2 for not readable. The check runs once
// until an edit resets it.
bool TSpectrumFile::BlockValuesReadable(int index) const {
    if (!InRange(index)) return false;
    const TSpectrumBlock& block = blocks_[index];
    if (block.valuesReadable == 0)
        block.valuesReadable =
            BlockValuesFit(BlockTypeFormat(block.type), ValueTextView(index)) ? 1 : 2;
    return block.valuesReadable == 1;
}

bool TSpectrumFile::AllValuesReadable() const {
    for (int i = 0; i < Count(); ++i)
        if (!BlockValuesReadable(i)) return false;
    return true;
}

TBlockBytes TSpectrumFile::SharedOrCopy(std::span<const std::uint8_t> data) const {
    return source_.PartOrCopy(data);
}

int TSpectrumFile::AddDataBlockFrom(TBlockTypeId type, bool appendToPrevious,
                                    std::span<const std::uint8_t> data, int pause,
                                    const TBlockArgs& args) {
    int length = static_cast<int>(data.size());
    // Index -1 appends.
    return AddSharedBlock(-1, type, appendToPrevious, length, SharedOrCopy(data), pause, args);
}

std::span<const std::uint8_t> TSpectrumFile::AdoptSource(TByteBuffer bytes,
                                                         std::optional<std::uint32_t> crc) {
    return AdoptSource(TBlockBytes(std::move(bytes)), crc);
}

// Returns the span of the bytes now held, so callers can read from it, and blocks built from parts
// of it can share it.
std::span<const std::uint8_t> TSpectrumFile::AdoptSource(TBlockBytes bytes,
                                                         std::optional<std::uint32_t> crc) {
    source_ = std::move(bytes);
    sourceCrc_ = crc;
    return source_.Span();
}

// A shared source comes without a known CRC.
void TSpectrumFile::ShareSource(const TBlockBytes& bytes) {
    source_ = bytes;
    sourceCrc_.reset();
}

// The CRC is given only for exactly the whole source, with the same start and size; any other span
// gets none.
std::optional<std::uint32_t> TSpectrumFile::SourceCrc(std::span<const std::uint8_t> bytes) const {
    std::span<const std::uint8_t> source = source_.Span();
    if (source.empty() || bytes.data() != source.data() || bytes.size() != source.size()) return {};
    return sourceCrc_;
}

int TSpectrumFile::AddDataBlock(TBlockTypeId type, bool appendToPrevious, TByteBuffer data,
                                int pause, const TBlockArgs& args) {
    int length = static_cast<int>(data.size());
    return AddBlock(-1, type, appendToPrevious, length, std::move(data), pause, args);
}

int TSpectrumFile::AddItem(TBlockTypeId type, bool appendToPrevious, const TBlockArgs& args,
                           int pause) {
    // Length -1 leaves the length field empty and gives no data.
    return AddBlock(-1, type, appendToPrevious, -1, {}, pause, args);
}

int TSpectrumFile::InsertDataBlock(int index, TBlockTypeId type, bool appendToPrevious,
                                   TByteBuffer data, int pause, const TBlockArgs& args) {
    int length = static_cast<int>(data.size());
    return AddBlock(index, type, appendToPrevious, length, std::move(data), pause, args);
}

// The block is built in full first, then replaces the placeholder, taking its step and number. Its
// data is fitted to the record's own length.
int TSpectrumFile::InsertBlockRecord(int index, std::string_view record, bool appendToPrevious,
                                     TByteBuffer data) {
    TSpectrumBlock block;
    SetRecord(block, record);
    block.data = FitToLength(TBlockBytes(std::move(data)), block.length);
    ChargeLoadedBlock(block.data, source_);
    auto [at, number] = PlaceNewBlock(index, appendToPrevious);
    int step = blocks_[at].numberStep;
    block.numberStep = step;
    block.number = blocks_[at].number;
    blocks_[at] = std::move(block);
    SetModified(true);
    return number;
}

// A block alone in its group takes later numbers down one, so no gap remains. Deleting the middle
// of 1, 2, 3 gives 1, 2, and in 1, 2, 2, 3 deleting the first 2 gives 1, 2, 3 with no shift.
void TSpectrumFile::DeleteBlock(int index) {
    if (!InRange(index)) return;
    {
        TUpdateGuard guard(*this);
        if (!GetBlockGroup(index).isMulti) ShiftBlockNumbers(index, -1);
        RemoveBlockAt(index);
    }
    SetModified(true);
}

// Walking backwards keeps the indices of unvisited blocks valid. Each DeleteBlock's SetModified
// runs inside this guard, so only the flag changes until the end.
void TSpectrumFile::DeleteBlocksOfTypes(const TBlockTypeSet& types) {
    {
        TUpdateGuard guard(*this);
        for (int i = Count() - 1; i >= 0; --i)
            if (types.Contains(GetBlockType(i))) DeleteBlock(i);
    }
    SetModified(true);
}

// A negative start counts as 0. A start past the end changes no number but still marks the file
// modified.
void TSpectrumFile::ShiftBlockNumbers(int from, int delta) {
    from = std::max(from, 0);
    if (from < Count()) {
        // The step into block `from` carries the shift on to every later block.
        blocks_[from].numberStep = NumberPlus(blocks_[from].numberStep, delta);
        InvalidateNumbers(from);
    }
    SetModified(true);
}

// The last block's number drops by one; it joins the previous group only when it was exactly one
// higher.
void TSpectrumFile::JoinLastToPrevious() {
    if (Count() >= 2) ShiftBlockNumbers(Count() - 1, -1);
}

// Never below 0, even when all numbers are negative.
int TSpectrumFile::MaxBlockNumber() const {
    int highest = 0;
    for (int i = 0; i < Count(); ++i)
        highest = std::max(highest, GetBlockNumber(i));
    return highest;
}

// A group is the contiguous run of blocks sharing one number. Out of range gives a single-block
// group at index.
TBlockGroup TSpectrumFile::GetBlockGroup(int index) const {
    TBlockGroup group{false, index, index};
    if (!InRange(index)) return group;
    int number = GetBlockNumber(index);
    while (group.first > 0 && GetBlockNumber(group.first - 1) == number)
        --group.first;
    while (group.last + 1 < Count() && GetBlockNumber(group.last + 1) == number)
        ++group.last;
    group.isMulti = group.first != group.last;
    return group;
}

int TSpectrumFile::FindBlockOfType(int from, TBlockTypeId type) const {
    for (int i = std::max(from, 0); i < Count(); ++i)
        if (GetBlockType(i) == type) return i;
    return -1;
}

int TSpectrumFile::FindBlockOfTypes(int from, const TBlockTypeSet& types) const {
    for (int i = std::max(from, 0); i < Count(); ++i)
        if (types.Contains(GetBlockType(i))) return i;
    return -1;
}

int TSpectrumFile::FindBlockByNumber(int number) const {
    for (int i = 0; i < Count(); ++i)
        if (GetBlockNumber(i) == number) return i;
    return -1;
}

// Overwrites an existing block in dest; its place in the numbering stays. The bytes are shared,
// cut to the length field.
void TSpectrumFile::CopyBlockTo(TSpectrumFile& dest, int srcIndex, int destIndex) const {
    if (!InRange(srcIndex) || !dest.InRange(destIndex)) return;
    {
        TUpdateGuard guard(dest);
        // Everything but the place in dest's numbering; the bytes are shared.
        const TSpectrumBlock& from = blocks_[srcIndex];
        TSpectrumBlock& to = dest.blocks_[destIndex];
        to.type = from.type;
        to.valuesReadable = from.valuesReadable;
        to.fields = from.fields;
        to.crcFromData = from.crcFromData;
        to.length = from.length;
        to.address = from.address;
        to.skip = from.skip;
        to.expand = from.expand;
        to.pause = from.pause;
        to.data =
            from.length > 0
                ? from.data.First(std::min(from.data.Size(), static_cast<std::size_t>(from.length)))
                : TBlockBytes();
    }
    dest.SetModified(true);
}

void TSpectrumFile::AddFileInfoItems(std::string_view description,
                                     const std::vector<std::string>& extensions,
                                     std::string_view crcText, bool withInfo, std::int64_t size) {
    // The description is cut before its first '(': "Tape file (x)" gives "Tape file ", trailing
    // space kept.
    AddItem(btFileType, false, {description.substr(0, description.find('('))});
    if (!withInfo) return;
    std::string formats;
    for (const std::string& extension : extensions) {
        if (!formats.empty()) formats += '/';
        formats += AsciiUpperCase(extension);
    }
    // Extensions "abc" and "def" give "ABC/DEF".
    AddItem(btFileInfo, false, {formats, crcText, size});
}

void TSpectrumFile::AddFileInfoItems(std::string_view description,
                                     const std::vector<std::string>& extensions,
                                     std::string_view crcText, bool withInfo, std::int64_t size,
                                     std::string_view versionText) {
    AddFileInfoItems(description, extensions, crcText, withInfo, size);
    // The version item joins the previous item's group.
    AddItem(btVersionInfo, true, {versionText});
}

// Each sub-item takes the next field in turn. After the last field, start passes the end and the
// loop stops, leaving any remaining sub-items empty. A CRC taken from the bytes replaces the CRC
// column.
TListRow TSpectrumFile::FillListItem(int index) const {
    TListRow row;
    if (!InRange(index)) return row;
    row.imageIndex = GetBlockType(index);
    row.caption = GetBlockNumberText(index);
    // One pass over the fields text (a list of millions of rows is drawn or printed row by row).
    const TSpectrumBlock& block = blocks_[index];
    std::string_view fields = block.fields.View();
    std::size_t start = 0;
    for (std::string& item : row.subItems) {
        if (start > fields.size()) break;
        std::size_t end = std::min(fields.find(kFieldSeparator, start), fields.size());
        item.assign(fields.substr(start, end - start));
        start = end + 1;
    }
    if (block.crcFromData) row.subItems[rfCrc - rfName] = CrcTextOf(block);
    return row;
}

// A positive skip drops leading bytes, and a negative one puts zeros in front. Expand -1 keeps the
// size; any other expand cuts or zero-pads the output to that size. For 10 bytes with skip -2 and
// expand 8: 2 zeros plus 10 bytes would exceed 8, so only 6 bytes are kept.
TByteBuffer ApplySkipExpand(std::span<const std::uint8_t> data, int skip, int expand) {
    TByteBuffer out;
    if (data.empty()) return out;
    // Skip and expand come from files too; filler beyond any Spectrum memory
    // size is not shown, so a lying value cannot demand gigabytes.
    skip = std::max(skip, -kMaxViewFiller);
    if (expand > kMaxViewFiller)
        expand = static_cast<int>(std::min<std::int64_t>(
            expand, static_cast<std::int64_t>(data.size()) + kMaxViewFiller));
    if (skip > 0) data = data.subspan(std::min(static_cast<std::size_t>(skip), data.size()));
    if (skip < 0) out.assign(static_cast<std::size_t>(-static_cast<std::int64_t>(skip)), 0);
    if (expand == -1) {
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    std::int64_t written = static_cast<std::int64_t>(out.size());
    std::int64_t length = static_cast<std::int64_t>(data.size());
    if (written + length > expand) {
        std::int64_t keep = std::max<std::int64_t>(0, expand - written);
        out.insert(out.end(), data.begin(), data.begin() + keep);
    } else {
        out.insert(out.end(), data.begin(), data.end());
        out.resize(static_cast<std::size_t>(expand), 0);
    }
    return out;
}
