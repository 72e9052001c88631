#include "spectrumfile.h"

#include "diskimage.h"
#include "blocklistview.h"
#include "crc32.h"
#include "textnumbers.h"

#include <algorithm>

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

std::string NormalizeRecord(std::string_view record) {
    std::string result;
    for (int field = 1; field <= kRecordFieldCount; ++field) {
        if (field > 1) result += kFieldSeparator;
        result += SanitizeText(RecordField(record, field));
    }
    return result;
}

void TSpectrumBlockList::Insert(int index, TSpectrumBlock block) {
    items_.insert(items_.begin() + index, std::move(block));
}

void TSpectrumBlockList::Delete(int index) { items_.erase(items_.begin() + index); }

TSpectrumFile::TSpectrumFile() = default;
TSpectrumFile::~TSpectrumFile() = default;

void TSpectrumFile::SetListView(TBlockListView* view) {
    listView_ = view;
    if (listView_) listView_->SetItemCount(Count());
}

void TSpectrumFile::NotifyView(bool outermostBegin, bool outermostEnd) {
    if (!listView_) return;
    if (outermostBegin) listView_->SuspendUpdates();
    listView_->SetItemCount(Count());
    if (outermostEnd) listView_->ResumeUpdates();
}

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

void TSpectrumFile::EndUpdate() {
    if (updateDepth_ == 0) return;
    --updateDepth_;
    NotifyView(false, updateDepth_ == 0);
}

void TSpectrumFile::Clear() {
    {
        TUpdateGuard guard(*this);
        diskImage_.reset();
        blocks_.Clear();
    }
    SetModified(true);
}

void TSpectrumFile::ReplaceContent(TSpectrumFile& other) {
    if (&other == this) return;
    {
        TUpdateGuard guard(*this);
        TUpdateGuard otherGuard(other);
        blocks_ = std::move(other.blocks_);
        other.blocks_.Clear();
        diskImage_ = std::move(other.diskImage_);
    }
    SetModified(true);
}

void TSpectrumFile::SetDiskImage(std::unique_ptr<TDiskImage> image) {
    diskImage_ = std::move(image);
}

std::string_view TSpectrumFile::Field(int index, int field) const {
    if (!InRange(index)) return {};
    return RecordField(blocks_[index].record, field);
}

void TSpectrumFile::SetField(int index, int field, std::string_view value) {
    if (!InRange(index)) return;
    std::string& record = blocks_[index].record;
    std::size_t start = 0;
    for (int i = 1; i < field; ++i) start = record.find(kFieldSeparator, start) + 1;
    std::size_t end = record.find(kFieldSeparator, start);
    if (end == std::string::npos) end = record.size();
    record.replace(start, end - start, value);
}

int TSpectrumFile::GetBlockType(int index) const { return DecimalOr(Field(index, rfType), 0); }
int TSpectrumFile::GetBlockNumber(int index) const { return DecimalOr(Field(index, rfNumber), -1); }
std::string TSpectrumFile::GetBlockNumberText(int index) const {
    return DecimalText(GetBlockNumber(index), 4);
}
std::string TSpectrumFile::GetBlockName(int index) const { return std::string(Field(index, rfName)); }
std::string TSpectrumFile::GetBlockInfo(int index) const { return std::string(Field(index, rfInfo)); }
int TSpectrumFile::GetBlockLength(int index) const { return DecimalOr(Field(index, rfLength), 0); }
int TSpectrumFile::GetBlockSkip(int index) const { return DecimalOr(Field(index, rfSkip), 0); }
int TSpectrumFile::GetBlockExpand(int index) const { return DecimalOr(Field(index, rfExpand), -1); }
std::string TSpectrumFile::GetBlockPauseText(int index) const {
    return std::string(Field(index, rfPause));
}

int TSpectrumFile::GetBlockPause(int index) const {
    // Read with "%d ms", so "1000" and "1000 ms" both give 1000.
    TParsedValues parsed = ParseBlockValues("%d ms", Field(index, rfPause));
    if (parsed.values.empty()) return -1;
    return DecimalOr(parsed.values.front(), -1);
}

int TSpectrumFile::GetBlockAddress(int index, bool inherit) const {
    if (!InRange(index)) return -1;
    int own = DecimalOr(Field(index, rfAddress), -1);
    if (own >= 0 || !inherit) return own;
    int number = GetBlockNumber(index);
    int lengthsBetween = 0;
    for (int i = index - 1; i >= 0 && GetBlockNumber(i) == number; --i) {
        int length = std::max(0, GetBlockLength(i));
        int address = DecimalOr(Field(i, rfAddress), -1);
        if (address >= 0) return address + length + lengthsBetween;
        lengthsBetween += length;
    }
    return -1;
}

std::span<const std::uint8_t> TSpectrumFile::GetBlockData(int index) const {
    if (!InRange(index)) return {};
    return blocks_[index].data;
}

TByteBuffer TSpectrumFile::GetBlockDataCopy(int index) const {
    std::span<const std::uint8_t> data = GetBlockData(index);
    int length = GetBlockLength(index);
    if (data.empty() || length <= 0) return {};
    data = data.first(std::min(data.size(), static_cast<std::size_t>(length)));
    return TByteBuffer(data.begin(), data.end());
}

std::string TSpectrumFile::GetBlockRecord(int index) const {
    if (!InRange(index)) return {};
    return blocks_[index].record;
}

std::string TSpectrumFile::GetBlockValueText(int index) const {
    std::string text(Field(index, rfName));
    std::string_view info = Field(index, rfInfo);
    if (!info.empty()) {
        text += kFieldSeparator;
        text += info;
    }
    return text;
}

TBlockValuesResult TSpectrumFile::GetBlockValues(int index) const {
    TBlockValuesResult result;
    result.type = GetBlockType(index);
    result.data = GetBlockData(index);
    result.length = GetBlockLength(index);
    result.pause = GetBlockPause(index);
    TParsedValues parsed = ParseBlockValues(BlockTypeFormat(result.type), GetBlockValueText(index));
    result.ok = parsed.ok;
    result.values = std::move(parsed.values);
    return result;
}

TRecordValuesResult GetRecordValues(std::string_view record) {
    TRecordValuesResult result;
    auto type = ParseDecimal(RecordField(record, rfType));
    if (!type || *type < 0 || *type > kMaxBlockType) return result;
    result.type = static_cast<int>(*type);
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

void TSpectrumFile::SetBlockType(int index, int type) {
    if (!InRange(index)) return;
    SetField(index, rfType, DecimalText(type & 0xFFFF));
    SetModified(true);
}

void TSpectrumFile::SetBlockNumber(int index, int number) {
    if (!InRange(index)) return;
    SetField(index, rfNumber, DecimalText(number));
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
    SetField(index, rfAddress, address < 0 ? std::string() : DecimalText(address));
    SetModified(true);
}

void TSpectrumFile::SetBlockAddressByNumber(int number, int address) {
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

void TSpectrumFile::UpdateBlockCRC(int index) {
    if (!InRange(index)) return;
    SetField(index, rfCrc, Crc32Text(GetBlockDataCopy(index)));
    SetModified(true);
}

void TSpectrumFile::SetBlockData(int index, TByteBuffer data) {
    if (!InRange(index)) return;
    SetField(index, rfLength, data.empty() ? std::string() : DecimalText(std::ssize(data)));
    blocks_[index].data = std::move(data);
    SetModified(true);
}

void TSpectrumFile::ReplaceBlock(int index, std::string_view record, TByteBuffer data) {
    if (!InRange(index)) return;
    int number = GetBlockNumber(index);
    blocks_[index].record = NormalizeRecord(record);
    blocks_[index].data = std::move(data);
    SetField(index, rfNumber, DecimalText(number, 4));
    SetModified(true);
}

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

std::pair<int, int> TSpectrumFile::PlaceNewBlock(int index, bool appendToPrevious) {
    if (InRange(index)) {
        int number = InsertionNumber(index, appendToPrevious);
        blocks_.Insert(index, {});
        return {index, number};
    }
    int number = AppendNumber(appendToPrevious);
    blocks_.Append({});
    return {Count() - 1, number};
}

int TSpectrumFile::AppendNumber(bool appendToPrevious) const {
    // Numbers rise along the list, so the last block holds the highest one;
    // reading it instead of scanning keeps building a long list linear.
    int highest = Count() > 0 ? std::max(GetBlockNumber(Count() - 1), 0) : 0;
    return highest + 1 - (appendToPrevious ? 1 : 0);
}

namespace {
TByteBuffer FitToLength(TByteBuffer data, int length) {
    if (length <= 0) return {};
    if (!data.empty()) data.resize(static_cast<std::size_t>(length));
    return data;
}

std::string BuildRecord(int type, int number, std::string_view name, std::string_view info,
                        int length, const TByteBuffer& data, int pause) {
    const std::string fields[kRecordFieldCount] = {
        DecimalText(type),
        DecimalText(number),
        std::string(name),
        std::string(info),
        length < 0 ? std::string() : DecimalText(length),
        {},
        {},
        {},
        length > 0 ? Crc32Text(data) : std::string(),
        pause < 0 ? std::string() : DecimalText(pause),
    };
    std::string record;
    for (int i = 0; i < kRecordFieldCount; ++i) {
        if (i > 0) record += kFieldSeparator;
        record += fields[i];
    }
    return record;
}
} // namespace

int TSpectrumFile::AddBlock(int index, int type, bool appendToPrevious, int length,
                            TByteBuffer data, int pause, const TBlockArgs& args) {
    data = FitToLength(std::move(data), length);
    auto [at, number] = PlaceNewBlock(index, appendToPrevious);
    std::string text = FormatDisplayText(BlockTypeFormat(type), args);
    std::size_t split = text.find(kFieldSeparator);
    std::string_view name = std::string_view(text).substr(0, split);
    std::string_view info =
        split == std::string::npos ? std::string_view() : std::string_view(text).substr(split + 1);
    blocks_[at].record = BuildRecord(type, number, name, info, length, data, pause);
    blocks_[at].data = std::move(data);
    SetModified(true);
    return number;
}

int TSpectrumFile::AddDataBlock(int type, bool appendToPrevious, TByteBuffer data, int pause,
                                const TBlockArgs& args) {
    int length = static_cast<int>(data.size());
    return AddBlock(-1, type, appendToPrevious, length, std::move(data), pause, args);
}

int TSpectrumFile::AddItem(int type, bool appendToPrevious, const TBlockArgs& args, int pause) {
    return AddBlock(-1, type, appendToPrevious, -1, {}, pause, args);
}

int TSpectrumFile::InsertDataBlock(int index, int type, bool appendToPrevious, TByteBuffer data,
                                   int pause, const TBlockArgs& args) {
    int length = static_cast<int>(data.size());
    return AddBlock(index, type, appendToPrevious, length, std::move(data), pause, args);
}

int TSpectrumFile::InsertBlockRecord(int index, std::string_view record, bool appendToPrevious,
                                     TByteBuffer data) {
    std::string normalized = NormalizeRecord(record);
    data = FitToLength(std::move(data), DecimalOr(RecordField(normalized, rfLength), 0));
    auto [at, number] = PlaceNewBlock(index, appendToPrevious);
    blocks_[at].record = std::move(normalized);
    blocks_[at].data = std::move(data);
    SetField(at, rfNumber, DecimalText(number));
    SetModified(true);
    return number;
}

void TSpectrumFile::DeleteBlock(int index) {
    if (!InRange(index)) return;
    {
        TUpdateGuard guard(*this);
        if (!GetBlockGroup(index).isMulti) ShiftBlockNumbers(index, -1);
        blocks_.Delete(index);
    }
    SetModified(true);
}

void TSpectrumFile::DeleteBlocksOfTypes(const TBlockTypeSet& types) {
    {
        TUpdateGuard guard(*this);
        for (int i = Count() - 1; i >= 0; --i)
            if (types.Contains(GetBlockType(i))) DeleteBlock(i);
    }
    SetModified(true);
}

void TSpectrumFile::ShiftBlockNumbers(int from, int delta) {
    for (int i = std::max(from, 0); i < Count(); ++i)
        SetField(i, rfNumber, DecimalText(GetBlockNumber(i) + delta));
    SetModified(true);
}

void TSpectrumFile::JoinLastToPrevious() {
    if (Count() >= 2) ShiftBlockNumbers(Count() - 1, -1);
}

int TSpectrumFile::MaxBlockNumber() const {
    int highest = 0;
    for (int i = 0; i < Count(); ++i) highest = std::max(highest, GetBlockNumber(i));
    return highest;
}

TBlockGroup TSpectrumFile::GetBlockGroup(int index) const {
    TBlockGroup group{false, index, index};
    if (!InRange(index)) return group;
    int number = GetBlockNumber(index);
    if (Field(index, rfNumber).empty()) return group;
    while (group.first > 0 && GetBlockNumber(group.first - 1) == number) --group.first;
    while (group.last + 1 < Count() && GetBlockNumber(group.last + 1) == number) ++group.last;
    group.isMulti = group.first != group.last;
    return group;
}

int TSpectrumFile::FindBlockOfType(int from, int type) const {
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

void TSpectrumFile::CopyBlockTo(TSpectrumFile& dest, int srcIndex, int destIndex) const {
    if (!InRange(srcIndex) || !dest.InRange(destIndex)) return;
    {
        TUpdateGuard guard(dest);
        int number = dest.GetBlockNumber(destIndex);
        dest.blocks_[destIndex].record = blocks_[srcIndex].record;
        dest.SetField(destIndex, rfNumber, DecimalText(number));
        dest.blocks_[destIndex].data = GetBlockLength(srcIndex) > 0 ? GetBlockDataCopy(srcIndex)
                                                                     : TByteBuffer();
    }
    dest.SetModified(true);
}

void TSpectrumFile::AddFileInfoItems(std::string_view description,
                                     const std::vector<std::string>& extensions,
                                     std::string_view crcText, bool withInfo, std::int64_t size) {
    AddItem(btFileType, false, {description.substr(0, description.find('('))});
    if (!withInfo) return;
    std::string formats;
    for (const std::string& extension : extensions) {
        if (!formats.empty()) formats += '/';
        formats += AsciiUpperCase(extension);
    }
    AddItem(btFileInfo, false, {formats, crcText, size});
}

void TSpectrumFile::AddFileInfoItems(std::string_view description,
                                     const std::vector<std::string>& extensions,
                                     std::string_view crcText, bool withInfo, std::int64_t size,
                                     std::string_view versionText) {
    AddFileInfoItems(description, extensions, crcText, withInfo, size);
    AddItem(btVersionInfo, true, {versionText});
}

TListRow TSpectrumFile::FillListItem(int index) const {
    TListRow row;
    if (!InRange(index)) return row;
    row.imageIndex = GetBlockType(index);
    row.caption = GetBlockNumberText(index);
    for (int field = rfName; field <= rfPause; ++field)
        row.subItems[static_cast<std::size_t>(field - rfName)] = std::string(Field(index, field));
    return row;
}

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
