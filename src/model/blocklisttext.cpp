// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocklisttext.h"

#include "bytereader.h"
#include "crc32.h"
#include "filetypes.h"
#include "largebuffer.h"
#include "textnumbers.h"

#include <algorithm>
#include <optional>

namespace {

// Reads fields in order; a read past the end leaves the reader failed.
class TLmfReader {
  public:
    // Holds a view of the input; at_ is the read position.
    explicit TLmfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Assumes that at_ has not passed the end.
    bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    bool AtEnd() const { return at_ >= bytes_.size(); }
    std::size_t Position() const { return at_; }
    // Reads little-endian with no bound check, so callers first make sure with Has that the whole
    // fixed part is there. Bytes 0x34 then 0x12 give 0x1234.
    std::uint32_t Le(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += static_cast<std::size_t>(count);
        return value;
    }
    // The next count bytes, or none when fewer remain.
    std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count) {
        // The span points into the input and nothing is copied; a failed take leaves the position
        // where it was.
        if (!Has(count)) return std::nullopt;
        std::span<const std::uint8_t> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    // The same bytes seen as characters, failing in the same way.
    std::optional<std::string_view> Text(std::size_t count) {
        auto taken = Bytes(count);
        if (!taken) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(taken->data()), taken->size());
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

constexpr std::string_view kMagic = "Loom-Works Meta File";
// The byte written straight after the magic text and checked together with it on loading.
constexpr std::uint8_t kMagicEnd = 0x1A;

// Used only when not all blocks are written. Version and file info items are left out, and a file
// type item is kept only when its first value names one of the two DSK kinds, so one with no
// values is left out.
bool WrittenAsFile(const TSpectrumFile& file, int index, int type) {
    if (type == btVersionInfo || type == btFileInfo) return false;
    if (type == btFileType) {
        TBlockValuesResult values = file.GetBlockValues(index);
        std::string text = values.values.empty() ? std::string() : values.values.front();
        return text == "Standard DSK" || text == "Extended DSK";
    }
    return true;
}

// The bytes a list takes when written, so the output grows once.
std::size_t SerializedSize(const TSpectrumFile& file) {
    // Only a guess for reserving: each block counts a record, 64 bytes for its values and position
    // text, and its data length, with a negative length counted as 0.
    std::size_t size = kLmfHeaderSize;
    for (int index = 0; index < file.Count(); ++index)
        size +=
            kLmfRecordSize + 64 + static_cast<std::size_t>(std::max(0, file.GetBlockLength(index)));
    return size;
}

// Joins address, skip and expand with kValueSeparator, writing a negative address or expand as -1,
// and is empty when all three are at their defaults. Address 32768, skip 0 and expand -5 give
// 32768, 0 and -1.
std::string PositionText(const TSpectrumFile& file, int index) {
    int address = file.GetBlockAddress(index);
    int skip = file.GetBlockSkip(index);
    int expand = file.GetBlockExpand(index);
    if (address < 0 && skip == 0 && expand < 0) return {};
    return DecimalText(address < 0 ? -1 : address) + kValueSeparator + DecimalText(skip) +
           kValueSeparator + DecimalText(expand < 0 ? -1 : expand);
}

// Each part is set only when it parses and fits an int; a missing or bad part leaves that value as
// it was.
void ApplyPositionText(TSpectrumFile& file, int index, std::string_view text) {
    TBlockValues parts = SplitBlockValues(text);
    if (parts.size() > 0) {
        if (auto address = ParseDecimal(parts[0]);
            address && *address >= INT32_MIN && *address <= INT32_MAX)
            file.SetBlockAddress(index, static_cast<int>(*address));
    }
    if (parts.size() > 1) {
        if (auto skip = ParseDecimal(parts[1]); skip && *skip >= INT32_MIN && *skip <= INT32_MAX)
            file.SetBlockSkip(index, static_cast<int>(*skip));
    }
    if (parts.size() > 2) {
        if (auto expand = ParseDecimal(parts[2]);
            expand && *expand >= INT32_MIN && *expand <= INT32_MAX)
            file.SetBlockExpand(index, static_cast<int>(*expand));
    }
}

} // namespace

// The version is held in hundredths, so 123 gives 1.23. Widening to 64 bits lets the most negative
// int be negated.
std::string FormatVersion(int version) {
    std::int64_t value = version;
    std::string sign = value < 0 ? "-" : "";
    if (value < 0) value = -value;
    return sign + DecimalText(value / 100) + "." + DecimalText(value % 100, 2);
}

// The inverse of FormatVersion: 1.5 gives 150, 1.05 gives 105 and 2 gives 200. It gives -1 for an
// empty whole part, more than two fraction digits, a non-digit in the fraction, or a whole part
// below 0 or above 20000000; that bound keeps units * 100 + 99 within an int.
int ParseVersion(std::string_view text) {
    text = TrimBlanks(text);
    std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 2) return -1;
    for (char c : fraction)
        if (c < '0' || c > '9') return -1;
    auto units = ParseDecimal(whole);
    if (!units || *units < 0 || *units > 20000000) return -1;
    int hundredths = 0;
    // One fraction digit stands for tenths, so a 5 counts as 50.
    if (!fraction.empty()) hundredths = DecimalOr(fraction, 0) * (fraction.size() == 1 ? 10 : 1);
    return static_cast<int>(*units * 100 + hundredths);
}

namespace {

// Where a serialized list goes: appended to a buffer, or only counted and
// checksummed (the size and CRC of content not made yet).
class TListSink {
  public:
    virtual ~TListSink() = default;
    // Every other Put ends up here.
    virtual void Put(std::span<const std::uint8_t> bytes) = 0;
    // A block's bytes: content made only when asked for (a META BLOCK's) is
    // made for this write and not kept.
    virtual void Put(const TBlockBytes& bytes) { Put(bytes.Materialized().Span()); }
    // Text goes out as its raw bytes, with no terminator.
    void Put(std::string_view text) {
        Put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
};

// Appends everything to the given buffer.
class TBufferSink final : public TListSink {
  public:
    explicit TBufferSink(TByteBuffer& out) : out_(out) {}
    using TListSink::Put;
    // Overriding one Put hides the others; the using declaration above brings them back.
    void Put(std::span<const std::uint8_t> bytes) override {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

  private:
    // The buffer must outlive the sink.
    TByteBuffer& out_;
};

// Counts the bytes and keeps a running CRC without keeping any bytes, so a list's size and CRC are
// known before its bytes are made.
class TMeasuringSink final : public TListSink {
  public:
    using TListSink::Put;
    void Put(std::span<const std::uint8_t> bytes) override {
        size += bytes.size();
        crc = Crc32Update(crc, bytes);
    }
    // A block's CRC is mostly known already (worked out on loading, or
    // measured for content not made yet): combined, its bytes are not read.
    // Combining costs about as much as reading a kilobyte, so smaller bytes
    // at hand (a header's 17) are read instead.
    void Put(const TBlockBytes& bytes) override {
        constexpr std::size_t kReadRatherThanCombine = 1024;
        // An empty block adds nothing to the size or the CRC.
        if (bytes.Empty()) return;
        // Deferred content is never made here, however small it is.
        if (!bytes.Deferred() && bytes.Size() < kReadRatherThanCombine) {
            Put(bytes.Span());
            return;
        }
        // Combining needs the block's CRC and length, and extends the CRC of all earlier bytes as
        // if the block had been read after them.
        crc = Crc32Combine(crc, bytes.Crc32(), bytes.Size());
        size += bytes.Size();
    }
    std::size_t size = 0;
    std::uint32_t crc = 0;
};

// Writes the header, then, for each chosen block, a fixed record followed by its values, data and
// position text. It stops with UnreadableValues at the first block whose values cannot be read,
// and what was already written stays in the sink.
TLmfResult WriteList(const TSpectrumFile& file, bool allBlocks, TProgress* progress,
                     TListSink& sink) {
    // Each fixed part is written into one small buffer, then to the sink.
    TByteBuffer part;
    // writer appends to part, so clearing part lets the same writer make each record.
    TByteWriter writer(part);
    // The header is the magic, its end byte, the version and 16 zero bytes.
    writer.Text(kMagic);
    writer.U8(kMagicEnd);
    writer.U32(kLmfVersion);
    writer.Zeros(16);
    sink.Put(part);
    if (progress) progress->SetMaximum(file.Count());

    // Numbers are written relative to the first block written, so that block gets 0.
    bool haveFirst = false;
    int firstNumber = 0;
    std::string values; // reused: one list may write thousands of blocks
    for (int index = 0; index < file.Count(); ++index) {
        ReportProgress(progress, index);
        // Values are read for every block, even those skipped below.
        if (!file.GetBlockJoinedValues(index, values)) return TLmfResult::UnreadableValues;
        TBlockTypeId type = file.GetBlockType(index);
        if (!allBlocks && !WrittenAsFile(file, index, type)) continue;
        int number = file.GetBlockNumber(index);
        if (!haveFirst) {
            firstNumber = number;
            haveFirst = true;
        }
        std::string position = PositionText(file, index);
        static const TBlockBytes kNoBytes;
        // A block of length 0 or less writes no data bytes.
        const TBlockBytes& data =
            file.GetBlockLength(index) > 0 ? file.BlockBytesAt(index) : kNoBytes;
        // The record is type, data size, pause, values length, relative number, position length
        // and 15 zero bytes, in the order LoadLMF reads them.
        part.clear();
        writer.U16(static_cast<std::uint16_t>(type));
        writer.U32(static_cast<std::uint32_t>(data.Size()));
        writer.U32(static_cast<std::uint32_t>(file.GetBlockPause(index)));
        writer.U32(static_cast<std::uint32_t>(values.size()));
        writer.U32(static_cast<std::uint32_t>(number - firstNumber));
        writer.U8(static_cast<std::uint8_t>(position.size()));
        writer.Zeros(15);
        sink.Put(part);
        sink.Put(values);
        sink.Put(data);
        sink.Put(position);
    }
    return TLmfResult::Ok;
}

// A list's serialized form, made from the blocks it was taken from when
// asked for: a META BLOCK holding a group shares the group's bytes instead of
// holding a copy of them.
class TDeferredList final : public TDeferredBytes {
  public:
    // size and crc come from measuring the same list, so Size and Crc32 are known without calling
    // Make.
    TDeferredList(std::shared_ptr<const TBlockListImage> blocks, std::size_t size,
                  std::uint32_t crc)
        : blocks_(std::move(blocks)), size_(size), crc_(crc) {}
    std::size_t Size() const override { return size_; }
    std::uint32_t Crc32() const override { return crc_; }
    const TBlockListImage* Blocks() const override { return blocks_.get(); }
    // Rebuilds a list from the shared image and writes all its blocks, as the measuring did, so
    // the bytes match the size and CRC given; each call makes the bytes anew.
    TByteBuffer Make() const override {
        TSpectrumFile list;
        list.RestoreImage(*blocks_);
        TByteBuffer bytes;
        bytes.reserve(size_);
        TBufferSink sink(bytes);
        WriteList(list, true, nullptr, sink);
        return bytes;
    }

  private:
    std::shared_ptr<const TBlockListImage> blocks_;
    std::size_t size_;
    std::uint32_t crc_;
};

} // namespace

TLmfResult SaveLMF(const TSpectrumFile& file, TByteBuffer& out, bool allBlocks,
                   TProgress* progress) {
    // out may already hold bytes; the list is appended after them, with room reserved once.
    ReserveLargeBuffer(out, out.size() + SerializedSize(file));
    TBufferSink sink(out);
    return WriteList(file, allBlocks, progress, sink);
}

TLmfResult LoadListContent(TSpectrumFile& list, const TBlockBytes& content) {
    // A deferred list's blocks are restored directly, without parsing any bytes.
    if (const TBlockListImage* blocks = content.DeferredBlocks()) {
        list.RestoreImage(*blocks);
        return TLmfResult::Ok;
    }
    // Sharing the source first lets the loaded blocks refer to its bytes. The content is read as a
    // list, not as a file, so no file or version items are added.
    list.ShareSource(content);
    return LoadLMF(list, content.Span(), "", nullptr, false,
                   static_cast<std::int64_t>(content.Size()));
}

bool LoadMetaBlockContent(const TSpectrumFile& file, int index, int depth, TSpectrumFile& list) {
    // The depth test comes first, so a block that is too deep is never loaded.
    return depth < kMaxMetaBlockDepth &&
           LoadListContent(list, file.GetBlockBytes(index)) == TLmfResult::Ok;
}

std::optional<TBlockBytes> DeferredListContent(TSpectrumFile& list) {
    // The measuring walks the list's blocks, so it must come before ReleaseImage. On failure the
    // list is left as it was and nothing is returned.
    TMeasuringSink measure;
    if (WriteList(list, true, nullptr, measure) != TLmfResult::Ok) return std::nullopt;
    return TBlockBytes(
        std::make_shared<const TDeferredList>(list.ReleaseImage(), measure.size, measure.crc));
}

TLmfResult LoadLMF(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, TProgress* progress, bool asFile,
                   std::int64_t fileSize) {
    TUpdateGuard guard(file);
    // Only as a file, since the file info and version items describe the file itself.
    if (asFile) AddFileInfoItems(file, ftLmf, crcText, true, fileSize);
    TLmfReader reader(bytes);
    // This check covers every fixed read of the header below.
    if (!reader.Has(kLmfHeaderSize)) return TLmfResult::UnexpectedEnd;
    std::string_view magic = *reader.Text(kMagic.size());
    auto magicEnd = static_cast<std::uint8_t>(reader.Le(1));
    auto version = static_cast<std::int32_t>(reader.Le(4));
    reader.Bytes(16);
    // The signature is checked only after the whole header is read.
    if (magic != kMagic || magicEnd != kMagicEnd) return TLmfResult::BadSignature;
    if (asFile) file.AddItem(btVersionInfo, true, {FormatVersion(version)});
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));

    bool havePrevious = false;
    std::int32_t previousNumber = 0;
    while (!reader.AtEnd()) {
        ReportProgress(progress, static_cast<std::int64_t>(reader.Position()));
        // This check covers the fixed reads of the record below.
        if (!reader.Has(kLmfRecordSize)) return TLmfResult::UnexpectedEnd;
        int typeNumber = static_cast<int>(reader.Le(2));
        auto dataLength = static_cast<std::int32_t>(reader.Le(4));
        auto pause = static_cast<std::int32_t>(reader.Le(4));
        auto valuesLength = static_cast<std::int32_t>(reader.Le(4));
        auto relativeNumber = static_cast<std::int32_t>(reader.Le(4));
        auto positionLength = static_cast<std::uint8_t>(reader.Le(1));
        reader.Bytes(15);
        // A values length of 2^31 or more reads back as negative and is refused.
        if (valuesLength < 0) return TLmfResult::UnexpectedEnd;

        // Every part must lie inside the input before anything is taken from it.
        auto values = reader.Text(static_cast<std::size_t>(valuesLength));
        if (!values) return TLmfResult::UnexpectedEnd;
        std::span<const std::uint8_t> data;
        // A data length of 0 or below means the record has no data.
        if (dataLength > 0) {
            auto bytesRead = reader.Bytes(static_cast<std::size_t>(dataLength));
            if (!bytesRead) return TLmfResult::UnexpectedEnd;
            data = *bytesRead;
        }
        auto position = reader.Text(positionLength);
        if (!position) return TLmfResult::UnexpectedEnd;

        // The type and values are checked only once the whole record is known to lie inside the
        // input.
        if (!IsValidBlockType(typeNumber)) return TLmfResult::CannotRebuild;
        TBlockTypeId type = BlockTypeOfNumber(typeNumber);
        TFormattedValues text = FormatJoinedBlockValues(*values, BlockTypeFormat(type));
        if (!text.ok) return TLmfResult::CannotRebuild;

        // A record joins the one before it when their relative numbers are equal, so numbers 0, 1,
        // 1, 2 join the third block to the second.
        bool joinsPrevious = havePrevious && relativeNumber == previousNumber;
        previousNumber = relativeNumber;
        havePrevious = true;
        // Bytes inside a source the list shares (see ShareSource) are not copied.
        if (data.empty())
            file.AddBlock(-1, type, joinsPrevious, -1, {}, pause < 0 ? -1 : pause, {});
        else
            file.AddDataBlockFrom(type, joinsPrevious, data, pause < 0 ? -1 : pause, {});
        int index = file.Count() - 1;
        // The text up to the first kFieldSeparator is the name and the rest is the info; with no
        // separator, all of it is the name and the info is empty.
        std::size_t split = text.text.find(kFieldSeparator);
        file.SetBlockName(index, std::string_view(text.text).substr(0, split));
        file.SetBlockInfo(index, split == std::string::npos
                                     ? std::string_view()
                                     : std::string_view(text.text).substr(split + 1));
        // An empty position text leaves the defaults in place.
        if (!position->empty()) ApplyPositionText(file, index, *position);
    }
    return TLmfResult::Ok;
}

namespace {
// One message for each result code.
constexpr TCodeMessages<TLmfResult> kLmfMessages({
    {TLmfResult::Ok, ""},
    {TLmfResult::WriteError, "The meta file could not be written."},
    {TLmfResult::UnexpectedEnd, "The meta file ends unexpectedly."},
    {TLmfResult::ReadError, "The meta file could not be read."},
    {TLmfResult::BadSignature, "This is not a meta file (wrong signature)."},
    {TLmfResult::CannotRebuild,
     "The meta file holds a block type or values that cannot be rebuilt."},
    {TLmfResult::UnreadableValues, "The values of a block cannot be read."},
});
} // namespace

std::string LmfMessage(TLmfResult code) {
    return std::string(kLmfMessages[code]);
}
