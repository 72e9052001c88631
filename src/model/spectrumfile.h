#pragma once
// The loaded file as one flat list of numbered blocks. Each block is a text
// record of ten fields (the single store of its parameters) and an owned data
// buffer. Adjacent blocks with equal numbers form a block group.

#include "blocktypes.h"
#include "blockvalues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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

struct TSpectrumBlock {
    std::string record;
    TByteBuffer data; // empty: no data
};

// The blocks in order; removing an item releases its data.
class TSpectrumBlockList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TSpectrumBlock& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
    const TSpectrumBlock& operator[](int index) const {
        return items_[static_cast<std::size_t>(index)];
    }
    void Insert(int index, TSpectrumBlock block);
    void Append(TSpectrumBlock block) { items_.push_back(std::move(block)); }
    void Delete(int index);
    void Clear() { items_.clear(); }

private:
    std::vector<TSpectrumBlock> items_;
};

struct TBlockGroup {
    bool isMulti = false;
    int first = -1;
    int last = -1;
};

struct TBlockValuesResult {
    bool ok = false;
    int type = 0;
    std::span<const std::uint8_t> data;
    int length = 0;
    int pause = -1;
    TBlockValues values;
};

struct TRecordValuesResult {
    bool ok = false;
    int type = 0;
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
    int GetBlockType(int index) const;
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
    TByteBuffer GetBlockDataCopy(int index) const;
    std::string GetBlockRecord(int index) const;
    TBlockValuesResult GetBlockValues(int index) const;
    // Name + (character 0 + info when info is non-empty): the text its values are read from.
    std::string GetBlockValueText(int index) const;

    // Changing a block: each replaces its field, then SetModified(true).
    void SetBlockType(int index, int type);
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
    void ReplaceBlock(int index, std::string_view record, TByteBuffer data);

    // Adding and removing. index < 0 or >= Count appends; length < 0 and
    // pause < 0 leave those fields empty. Returns the new block's number.
    int AddBlock(int index, int type, bool appendToPrevious, int length, TByteBuffer data,
                 int pause, const TBlockArgs& args);
    int AddDataBlock(int type, bool appendToPrevious, TByteBuffer data, int pause,
                     const TBlockArgs& args = {});
    int AddItem(int type, bool appendToPrevious, const TBlockArgs& args, int pause = -1);
    int InsertDataBlock(int index, int type, bool appendToPrevious, TByteBuffer data, int pause,
                        const TBlockArgs& args = {});
    int InsertBlockRecord(int index, std::string_view record, bool appendToPrevious,
                          TByteBuffer data);
    void DeleteBlock(int index);
    void DeleteBlocksOfTypes(const TBlockTypeSet& types);
    void ShiftBlockNumbers(int from, int delta);
    void JoinLastToPrevious();
    int MaxBlockNumber() const;
    int NextBlockNumber() const { return MaxBlockNumber() + 1; }
    TBlockGroup GetBlockGroup(int index) const;
    int FindBlockOfType(int from, int type) const;
    int FindBlockOfTypes(int from, const TBlockTypeSet& types) const;
    int FindBlockByNumber(int number) const;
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

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    std::string_view Field(int index, int field) const;
    void SetField(int index, int field, std::string_view value);
    int InsertionNumber(int index, bool appendToPrevious);
    int AppendNumber(bool appendToPrevious) const;
    // An empty item at index (or appended): its position and its block number.
    std::pair<int, int> PlaceNewBlock(int index, bool appendToPrevious);
    void NotifyView(bool outermostBegin, bool outermostEnd);

    TSpectrumBlockList blocks_;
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
