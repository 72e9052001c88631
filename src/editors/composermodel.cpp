// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composermodel.h"

#include "editors/composer/composerbuilder.h"
#include "formats/picture/ulapalette.h"
#include "formats/tape/cswformat.h"
#include "model/blocktypes.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <optional>

namespace {

// Passes everything on and notes whether the user was told or asked
// something, so a builder that refuses silently still gets a message.
class TNotingPrompt : public TPrompt {
  public:
    // Holds the inner prompt by reference, so that prompt must outlive this wrapper.
    explicit TNotingPrompt(TPrompt& inner) : inner_(inner) {}
    void ShowMessage(std::string_view text) override {
        shown = true;
        inner_.ShowMessage(text);
    }
    TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) override {
        shown = true;
        return inner_.Ask(question, buttons);
    }
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override {
        shown = true;
        return inner_.Confirm(question, caption, buttons);
    }
    // Set by any of the three calls. Compose reads it after a failed build and shows its generic
    // refusal only when the builder said nothing.
    bool shown = false;

  private:
    TPrompt& inner_;
};

// A palette block always holds 64 bytes: those given, and where fewer were
// given the rest of the palette in use, so nothing turns black unasked.
void FillPaletteBytes(TByteBuffer& data) {
    // The number of leading bytes kept from the caller; anything past the palette size is cut by
    // the resize below.
    const std::size_t given = std::min(data.size(), static_cast<std::size_t>(kPaletteSize));
    const TUlaPlusBytes current = SharedPalette().ExportUlaPlusBytes();
    data.resize(static_cast<std::size_t>(kPaletteSize));
    // Only positions from given onward take the current palette. For example, 10 given bytes keep
    // positions 0 to 9, and positions 10 to 63 come from the palette in use.
    std::copy(current.begin() + static_cast<std::ptrdiff_t>(given), current.end(),
              data.begin() + static_cast<std::ptrdiff_t>(given));
}

// Families of types one block may be turned into while edited.
const std::vector<std::vector<TBlockTypeId>>& SisterFamilies() {
    // Each inner list is one family. EditTypes offers the composable types of the first family
    // that holds the loaded type. The static table is built on first use.
    static const std::vector<std::vector<TBlockTypeId>> families = {
        {btProgramHeader, btProgramLineHeader, btPlus3ProgramHeader, btPlus3ProgramLineHeader,
         btTrDosProgramHeader, btTrDosProgramLineHeader, btMgtProgramHeader,
         btMgtProgramLineHeader},
        {btNumberArrayHeader, btPlus3NumberArrayHeader, btTrDosNumberArrayHeader,
         btMgtNumberArrayHeader},
        {btCharArrayHeader, btPlus3CharArrayHeader, btTrDosCharArrayHeader, btMgtCharArrayHeader},
        {btCodeHeader, btScreenHeader, btPlus3CodeHeader, btPlus3ScreenHeader, btTrDosCodeHeader,
         btTrDosScreenHeader, btMgtCodeHeader, btMgtAutostartCodeHeader, btMgtScreenHeader,
         btMgtAutostartScreenHeader},
        {btBrokenHeader, btCustomHeader},
        {btPlus3CustomHeader, btPlus3BrokenHeader},
    };
    return families;
}

// Scans the group of the block at index, from group.first to group.last inclusive, for any of the
// given types.
bool GroupHasType(const TSpectrumFile& file, int index, std::initializer_list<TBlockTypeId> types) {
    TBlockGroup group = file.GetBlockGroup(index);
    for (int i = group.first; i <= group.last; ++i)
        if (std::find(types.begin(), types.end(), file.GetBlockType(i)) != types.end()) return true;
    return false;
}

// The composable type a block is edited as: its own, or the type whose
// builder made it as part of a larger whole.
TBlockTypeId EditTypeOf(const TSpectrumFile& file, int index) {
    const TBlockTypeId type = file.GetBlockType(index);
    // Every type in the enum range from btRegisters to btIff2 is edited through the btRegisters
    // builder, so this check depends on the enum's order.
    if (type >= btRegisters && type <= btIff2) return btRegisters;
    switch (type) {
    case btGeneralizedPilotSync:
    case btPilotSyncDataStream:
    case btGeneralizedData:
    case btGeneralizedDataStream:
        return btUnused256;
    case btPilotSyncSymbol:
    case btDataSymbol:
        // Symbol blocks go to the generalized builder only when their group also holds a
        // generalized pilot/sync or data block; otherwise they are edited on their own.
        return GroupHasType(file, index, {btGeneralizedPilotSync, btGeneralizedData}) ? btUnused256
                                                                                      : type;
    case btTrainer:
        return btPokeTrainerList;
    case btTrainerPoke:
        return GroupHasType(file, index, {btPokeTrainerList}) ? btPokeTrainerList : type;
    case btRRegisterEmulation:
    case btLdirEmulation:
    case btVideoSynchronisation:
        return btEmulationInfo;
    case btFileType:
        // A file-type block followed directly by a disk format block is edited through the disk
        // format builder.
        return file.GetBlockType(index + 1) == btDiskFormatType ? btUnused152 : type;
    default:
        break;
    }
    // Checked after the switch, so the btFileType case above decides first; the rest of this range
    // edits as btUnused152.
    if (type >= btDiskFormatType && type <= btDiskSpecificationFat) return btUnused152;
    return type;
}

} // namespace

bool TComposerModel::SelectType(TBlockTypeId type) {
    // Fails when no composable type matches or when its descriptor does not parse.
    const TComposableBlockType* found = FindComposableBlockType(type);
    return found && SelectComposable(*found);
}

bool TComposerModel::SelectComposable(const TComposableBlockType& type) {
    TValueDescriptorParse parse = ParseValueDescriptor(type.descriptor);
    // A failed parse returns before any member changes, so the previous selection stays whole.
    if (!parse.ok) return false;
    type_ = &type;
    descriptorRows_ = std::move(parse.rows);
    repeatedTexts_.clear();
    data_.clear();
    // rows_ is not cleared first, so BuildRows keeps the text of any old row whose index and
    // caption match the new one, even across types.
    BuildRows(1);
    int lengthRow = DataLengthRow();
    // Data starts at the length row's default: a palette row gets the full palette from the one in
    // use, and any other kind gets that many zero bytes.
    if (lengthRow >= 0 && rows_[static_cast<std::size_t>(lengthRow)].kind == vkUlaBytes)
        FillPaletteBytes(data_);
    else if (lengthRow >= 0)
        data_.resize(static_cast<std::size_t>(ValueNumber(rows_[lengthRow].text)));
    return true;
}

bool TComposerModel::LoadBlock(const TSpectrumFile& file, int index) {
    if (index < 0 || index >= file.Count()) return false;
    const TBlockTypeId editType = EditTypeOf(file, index);
    const TComposerBuilder* builder = FindComposerBuilder(editType);
    // Needs a builder with a load function, for a type that UnbuildableTypeMessage does not
    // refuse.
    if (!builder || !builder->load || !UnbuildableTypeMessage(editType).empty()) return false;
    TLoadedRows loaded;
    if (!builder->load(file, index, loaded)) return false;
    // The loader may name a more specific type; otherwise the edit type is used.
    const TBlockTypeId type = loaded.type != btNone ? loaded.type : editType;
    if (!SelectType(type)) return false;
    // SelectType built one repeat group, so the rows are rebuilt for the loaded count, with at
    // least one group.
    if (type_->repeatGroup > 0) BuildRows(std::max(loaded.count, 1));
    for (std::size_t i = 0; i < rows_.size() && i < loaded.texts.size(); ++i) {
        TComposerRow& row = rows_[i];
        // Read-only rows, and texts marked kKeepDefaultText, keep their defaults. Texts beyond the
        // last row are ignored, and the rest are normalised like typed input.
        if (row.readOnly || loaded.texts[i] == kKeepDefaultText) continue;
        row.text = NormaliseValueText(row.kind, loaded.texts[i], row.maxLength);
    }
    data_ = std::move(loaded.data);
    const int lengthRow = DataLengthRow();
    // The length row shows the loaded data's size; palette rows keep their own text.
    if (lengthRow >= 0 && rows_[static_cast<std::size_t>(lengthRow)].kind != vkUlaBytes)
        rows_[static_cast<std::size_t>(lengthRow)].text =
            DecimalText(static_cast<std::int64_t>(data_.size()));
    editMode_ = true;
    loadedType_ = type;
    editedFirst_ = loaded.first;
    // PlaceResult replaces this inclusive range when the edit is accepted.
    editedLast_ = loaded.last;
    // What the rows cannot show (a header's unused parameter, a snapshot
    // block's address) is kept: the blocks as they were, and as the loaded
    // rows compose them, tell which parts the rows do not govern.
    originalBlocks_.clear();
    loadedBlocks_.clear();
    // Holds the range without its first block. A block joins the one before it when their numbers
    // match, so the groups survive. Compose hands this to the builder only while the loaded type
    // is still selected.
    auto source = std::make_shared<TSpectrumFile>();
    for (int i = loaded.first + 1; i <= loaded.last; ++i)
        source->InsertBlockRecord(source->Count(), file.GetBlockRecord(i),
                                  i > loaded.first + 1 &&
                                      file.GetBlockNumber(i) == file.GetBlockNumber(i - 1),
                                  file.GetBlockDataCopy(i));
    sourceBlocks_ = std::move(source);
    for (int i = loaded.first; i <= loaded.last; ++i)
        originalBlocks_.push_back({file.GetBlockRecord(i), file.GetBlockDataCopy(i)});
    TSpectrumFile composed;
    TFixedPrompt quiet(TPromptAnswer::Yes);
    // originalBlocks_ is emptied during this Compose so that KeepUnchangedParts returns early and
    // loadedBlocks_ records what the rows alone produce. The quiet prompt answers Yes to every
    // question. If this compose fails, loadedBlocks_ stays empty and later composes keep nothing
    // from the original.
    std::vector<TKeptBlock> original = std::move(originalBlocks_);
    originalBlocks_.clear();
    if (Compose(composed, quiet))
        for (int i = 0; i < composed.Count(); ++i)
            loadedBlocks_.push_back({composed.GetBlockRecord(i), composed.GetBlockDataCopy(i)});
    originalBlocks_ = std::move(original);
    return true;
}

void TComposerModel::KeepUnchangedParts(TSpectrumFile& composed) const {
    // Keeping applies only while editing the loaded type, with the original, loaded and newly
    // composed block counts all equal, matched block by block.
    if (!editMode_ || type_->blockType != loadedType_ || originalBlocks_.empty() ||
        loadedBlocks_.size() != originalBlocks_.size() ||
        static_cast<int>(loadedBlocks_.size()) != composed.Count())
        return;
    for (int i = 0; i < composed.Count(); ++i) {
        const TKeptBlock& original = originalBlocks_[static_cast<std::size_t>(i)];
        const TKeptBlock& loaded = loadedBlocks_[static_cast<std::size_t>(i)];
        const std::string record = composed.GetBlockRecord(i);
        // A block is patched only when its type equals the original's, both now and when loaded.
        if (RecordField(record, rfType) != RecordField(original.record, rfType) ||
            RecordField(loaded.record, rfType) != RecordField(original.record, rfType))
            continue;
        // A part the user left as the rows gave it takes the original's value.
        TByteBuffer data = composed.GetBlockDataCopy(i);
        bool dataPatched = false;
        // Unchanged data goes back wholly to the original bytes; it counts as patched only if
        // those bytes differ.
        if (data == loaded.data) {
            dataPatched = data != original.data;
            data = original.data;
        } else if (data.size() == loaded.data.size() && data.size() == original.data.size()) {
            for (std::size_t b = 0; b < data.size(); ++b)
                if (data[b] == loaded.data[b] && data[b] != original.data[b]) {
                    data[b] = original.data[b];
                    dataPatched = true;
                }
        }
        std::string kept;
        // Rebuilds the record field by field. Every field except type and number that still equals
        // its loaded value takes the original's, and the fields are joined with kFieldSeparator.
        for (int field = 1; field <= kRecordFieldCount; ++field) {
            std::string_view value = RecordField(record, field);
            if (field != rfType && field != rfNumber && value == RecordField(loaded.record, field))
                value = RecordField(original.record, field);
            if (field > 1) kept += kFieldSeparator;
            kept += value;
        }
        // Nothing to replace when both the record and the data came out the same.
        if (kept == record && !dataPatched) continue;
        composed.ReplaceBlock(i, kept, std::move(data));
        // The CRC is recomputed only for patched data whose record no longer carries the
        // original's CRC.
        if (dataPatched &&
            RecordField(composed.GetBlockRecord(i), rfCrc) != RecordField(original.record, rfCrc))
            composed.UpdateBlockCRC(i);
    }
}

std::vector<TBlockTypeId> TComposerModel::EditTypes() const {
    // Outside edit mode no type switch is offered.
    if (!editMode_ || loadedType_ == btNone) return {};
    for (const std::vector<TBlockTypeId>& family : SisterFamilies())
        if (std::find(family.begin(), family.end(), loadedType_) != family.end()) {
            std::vector<TBlockTypeId> offered;
            // Keeps the order of ComposableBlockTypes and lists each block type once, even when
            // several composable entries share it.
            for (const TComposableBlockType& type : ComposableBlockTypes())
                if (std::find(family.begin(), family.end(), type.blockType) != family.end() &&
                    std::find(offered.begin(), offered.end(), type.blockType) == offered.end())
                    offered.push_back(type.blockType);
            return offered;
        }
    // A type in no family is offered alone.
    return {loadedType_};
}

bool TComposerModel::SelectEditType(TBlockTypeId type) {
    std::vector<TBlockTypeId> offered = EditTypes();
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) return false;
    // Copies are taken because SelectType rebuilds the rows and resets the data.
    std::vector<TComposerRow> old = rows_;
    TByteBuffer data = data_;
    if (!SelectType(type)) return false;
    for (TComposerRow& row : rows_) {
        if (row.readOnly) continue;
        // Text carries over by caption and kind rather than by position. When several old rows
        // match, the last one wins. Read-only rows keep their defaults.
        for (const TComposerRow& before : old)
            if (before.caption == row.caption && before.kind == row.kind) row.text = before.text;
    }
    // Restores the edited data in place of the default that SelectType created.
    data_ = std::move(data);
    editMode_ = true;
    return true;
}

int TComposerModel::PlaceResult(TSpectrumFile& file, TSpectrumFile& composed,
                                TComposerResult result, int selected) const {
    // Replaces the loaded range only for OK in edit mode while that range still lies within the
    // file; any other case places the blocks as for a new composition.
    if (editMode_ && result == TComposerResult::Ok && editedFirst_ >= 0 &&
        editedLast_ < file.Count())
        return ReplaceComposedBlocks(file, composed, editedFirst_, editedLast_);
    return PlaceComposedBlocks(file, composed, result, selected);
}

bool TComposerModel::ReadFileIntoEditor(std::span<const std::uint8_t> bytes,
                                        std::string_view fileName, TPrompt& prompt) {
    if (!type_) return false;
    TByteBuffer data(bytes.begin(), bytes.end());
    // A CSW file is decoded and its RLE data is stored instead of the raw bytes. On failure the
    // user is told and the rows and data stay unchanged.
    if (type_->dataSource == dsCswFile) {
        TCswLoadResult csw =
            LoadCSW(nullptr, bytes, {}, true, &prompt, static_cast<std::int64_t>(bytes.size()));
        if (csw.code != TCswResult::Ok) {
            prompt.ShowMessage(CswMessage(csw.code));
            return false;
        }
        data = std::move(csw.rle);
        int rateRow = FindRow("sampling rate");
        // A found sampling rate row shows the rate the file gives.
        if (rateRow >= 0) SetValue(rateRow, DecimalText(csw.samplingRate));
    }
    for (TComposerRow& row : rows_)
        if (row.kind == vkRead) row.text = std::string(fileName);
    // SetData clamps the size and updates the length row.
    SetData(std::move(data));
    return true;
}

void TComposerModel::BuildRows(int count) {
    // Keep what the user typed into the rows that stay.
    std::vector<TComposerRow> old = std::move(rows_);
    rows_.clear();
    std::vector<TValueRow> shown = ExpandValueRows(descriptorRows_, type_->repeatGroup, count);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TValueDescriptorRow& d = *shown[i].descriptor;
        TComposerRow row;
        row.caption = shown[i].caption;
        row.kind = d.kind;
        row.maxLength = d.maxLength;
        row.entry = shown[i].entry;
        row.readOnly = d.kind == vkFixedValue || d.kind == vkFixedCharSize;
        std::string text = d.defaultText ? *d.defaultText : DefaultValueText(d.kind);
        // Read-only rows keep their default text as it stands, and the others are normalised.
        row.text = row.readOnly ? text : NormaliseValueText(d.kind, text, d.maxLength);
        if (i < old.size() && old[i].caption == row.caption) row.text = old[i].text;
        rows_.push_back(std::move(row));
    }
}

int TComposerModel::DataLengthRow() const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (DataLengthMaximum(rows_[i].kind) > 0) return static_cast<int>(i);
    return -1;
}

int TComposerModel::FindRow(std::string_view label) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].caption.size() == label.size() + 1 && rows_[i].caption.starts_with(label))
            return static_cast<int>(i);
    return -1;
}

std::string TComposerModel::Value(int row) const {
    // Out-of-range rows read as empty.
    if (row < 0 || row >= RowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].text;
}

bool TComposerModel::SetValue(int row, std::string_view text) {
    // Refused without a selected type, for an out-of-range row, or for a read-only row.
    if (!type_ || row < 0 || row >= RowCount() || rows_[static_cast<std::size_t>(row)].readOnly)
        return false;
    TComposerRow& target = rows_[static_cast<std::size_t>(row)];
    target.text = NormaliseValueText(target.kind, text, target.maxLength);
    std::optional<std::size_t> countRow = CountRowIndex(descriptorRows_, type_->repeatGroup);
    if (countRow && static_cast<std::size_t>(row) == *countRow) {
        // Changing the repeat count rebuilds the rows for the new count; the data is left as it
        // is.
        BuildRows(static_cast<int>(ValueNumber(target.text, 1)));
        return true;
    }
    if (row == DataLengthRow() && target.kind != vkUlaBytes)
        data_.resize(static_cast<std::size_t>(ValueNumber(target.text)));
    return true;
}

void TComposerModel::SetData(TByteBuffer data) {
    data_ = std::move(data);
    int lengthRow = DataLengthRow();
    if (lengthRow < 0) return;
    TComposerRow& row = rows_[static_cast<std::size_t>(lengthRow)];
    const std::size_t maximum = static_cast<std::size_t>(DataLengthMaximum(row.kind));
    if (row.kind == vkUlaBytes) {
        // A palette's row text is left alone, and its data is padded from the palette in use or
        // cut to the palette size.
        FillPaletteBytes(data_);
        return;
    }
    // Data beyond the kind's maximum is dropped, and the row then shows the size actually kept.
    if (data_.size() > maximum) data_.resize(maximum);
    row.text = DecimalText(static_cast<std::int64_t>(data_.size()));
}

std::size_t TComposerModel::UsualDataSize() const {
    if (!type_) return 0;
    // A screen with border always expects a screen's size, whatever its rows say.
    if (type_->blockType == btScreenWithBorder) return kScreenSize;
    const int lengthRow = DataLengthRow();
    if (lengthRow < 0) return 0;
    // The usual size is the default text of the first descriptor row of the length row's kind.
    // Negative values become 0, and 0 means there is no usual size.
    for (const TValueDescriptorRow& row : descriptorRows_)
        if (row.kind == rows_[static_cast<std::size_t>(lengthRow)].kind && row.defaultText)
            return static_cast<std::size_t>(
                std::max<std::int64_t>(ValueNumber(*row.defaultText), 0));
    return 0;
}

namespace {

// Replaces the first "%d" with size and the second with limit. Both must be present, since a
// missing one gives npos and std::string::replace then throws std::out_of_range.
std::string SizeQuestion(const char* format, std::size_t size, std::size_t limit) {
    std::string text = format;
    const std::size_t first = text.find("%d");
    text.replace(first, 2, DecimalText(static_cast<std::int64_t>(size)));
    const std::size_t second = text.find("%d");
    text.replace(second, 2, DecimalText(static_cast<std::int64_t>(limit)));
    return text;
}

} // namespace

std::string TComposerModel::DataSizeQuestion(std::size_t size) const {
    const int lengthRow = DataLengthRow();
    if (!type_ || lengthRow < 0) return {};
    const TValueKind kind = rows_[static_cast<std::size_t>(lengthRow)].kind;
    // Palette data is never questioned, because SetData pads or cuts it.
    if (kind == vkUlaBytes) return {};
    const std::size_t maximum = static_cast<std::size_t>(DataLengthMaximum(kind));
    // An oversize is asked about before an unusual size. For example, with a usual size of 6912, a
    // 6900-byte block gets the unusual-size question.
    if (size > maximum) return SizeQuestion(kOversizeQuestion, size, maximum);
    const std::size_t usual = UsualDataSize();
    if (usual > 0 && size != usual) return SizeQuestion(kUnusualSizeQuestion, size, usual);
    return {};
}

bool TComposerModel::TakeData(TByteBuffer data, TPrompt& prompt) {
    const std::string question = DataSizeQuestion(data.size());
    if (!question.empty()) {
        // The two questions are told apart by the word "exceeds", so only kOversizeQuestion may
        // contain it.
        const bool oversized = question.find("exceeds") != std::string::npos;
        switch (prompt.Ask(question, TPromptButtons::YesNoCancel)) {
        // Yes on an unusual size pads or cuts the data to the usual size; Yes on an oversize keeps
        // it for SetData to cut. No rejects an oversized block but keeps an unusual one as it is.
        // Cancel or any other answer rejects the data.
        case TPromptAnswer::Yes:
            if (!oversized) data.resize(UsualDataSize());
            break; // SetData cuts an oversized block
        case TPromptAnswer::No:
            if (oversized) return false;
            break;
        default:
            return false;
        }
    }
    SetData(std::move(data));
    return true;
}

bool TComposerModel::HasMemoryEditor() const {
    if (!type_) return false;
    // Any data source has a memory editor; otherwise only a palette length row does.
    if (type_->dataSource != dsNone) return true;
    const int lengthRow = DataLengthRow();
    return lengthRow >= 0 && rows_[static_cast<std::size_t>(lengthRow)].kind == vkUlaBytes;
}

bool TComposerModel::CanReadFile() const {
    return HasMemoryEditor() && type_->fileMode != fmNoFileReading;
}

bool TComposerModel::CanAddFilesAndBuffers() const {
    return HasMemoryEditor() && type_->fileMode != fmOnlyFileReading;
}

std::uint8_t TComposerModel::OfferedButtons() const {
    if (!type_) return 0;
    if (editMode_) return 0; // only OK, which every dialog has
    return OfferedPlacements(type_->placement);
}

bool TComposerModel::Compose(TSpectrumFile& composed, TPrompt& userPrompt) const {
    if (!type_) return false;
    TNotingPrompt prompt(userPrompt);
    // Cleared first, so a failure always leaves it empty.
    composed.Clear();
    const std::string_view unbuildable = UnbuildableTypeMessage(type_->blockType);
    if (!unbuildable.empty()) {
        prompt.ShowMessage(unbuildable);
        return false;
    }
    const TComposerBuilder* builder = FindComposerBuilder(type_->blockType);
    if (!builder) {
        prompt.ShowMessage(kNotComposableMessage);
        return false;
    }
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (const TComposerRow& row : rows_)
        texts.push_back(row.text);
    const TSpectrumFile* source =
        editMode_ && type_->blockType == loadedType_ ? sourceBlocks_.get() : nullptr;
    const bool built = builder->compose(
        composed, TComposeInput{type_->blockType, TRowValues(texts), data_, prompt, source});
    if (!built) {
        // The generic refusal appears only if the builder showed or asked nothing.
        if (!prompt.shown) prompt.ShowMessage(kValuesRefusedMessage);
        composed.Clear();
        return false;
    }
    // Applied only after a successful build.
    KeepUnchangedParts(composed);
    return true;
}

void TRecentComposerTypes::Note(TBlockTypeId type, TComposerResult result) {
    // Connect and Cancel are not recorded. A noted type moves to the front without duplicates, and
    // the list is capped at kMaxRecentTypes.
    if (result == TComposerResult::Connect || result == TComposerResult::Cancel) return;
    std::erase(types_, type);
    types_.push_front(type);
    if (types_.size() > kMaxRecentTypes) types_.pop_back();
}

int PlaceComposedBlocks(TSpectrumFile& file, TSpectrumFile& composed, TComposerResult result,
                        int selected) {
    // An empty composition or Cancel changes nothing and returns -1.
    if (composed.Count() == 0 || result == TComposerResult::Cancel) return -1;
    const bool hasSelection = selected >= 0 && selected < file.Count();
    // The default is to append at the end, which also covers Connect without a selection and any
    // other result.
    int at = file.Count();
    bool joinFirst = false;
    file.BeginUpdate();
    switch (result) {
    case TComposerResult::Insert:
        at = hasSelection ? selected : file.Count();
        break;
    case TComposerResult::AddFirst:
        at = 0;
        break;
    case TComposerResult::Connect:
        if (hasSelection) {
            // Connect inserts after the selected block and joins the first new block to it.
            at = selected + 1;
            joinFirst = true;
        }
        break;
    case TComposerResult::Ok:
        if (hasSelection) {
            TBlockGroup group = file.GetBlockGroup(selected);
            at = group.first;
            // OK with a selection replaces the selected block's whole group, deleting from last to
            // first so the remaining indices stay valid.
            for (int i = group.last; i >= group.first; --i)
                file.DeleteBlock(i);
        }
        break;
    default:
        break;
    }
    for (int i = 0; i < composed.Count(); ++i) {
        const bool join =
            i == 0 ? joinFirst : composed.GetBlockNumber(i) == composed.GetBlockNumber(i - 1);
        file.InsertBlockRecord(at + i, composed.GetBlockRecord(i), join,
                               composed.GetBlockDataCopy(i));
    }
    file.EndUpdate();
    composed.Clear();
    file.SetModified(true);
    // Returns the index of the first inserted block.
    return at;
}

int ReplaceComposedBlocks(TSpectrumFile& file, TSpectrumFile& composed, int first, int last) {
    if (composed.Count() == 0 || first < 0 || last < first || last >= file.Count()) return -1;
    // True when the first edited block shared the group of the block before it.
    const bool joined = first > 0 && file.GetBlockNumber(first - 1) == file.GetBlockNumber(first);
    // The block after the edited ones stays in their group when it was in it.
    const bool tailJoined =
        last + 1 < file.Count() && file.GetBlockNumber(last + 1) == file.GetBlockNumber(last);
    file.BeginUpdate();
    for (int i = last; i >= first; --i)
        file.DeleteBlock(i);
    const int count = composed.Count();
    for (int i = 0; i < count; ++i) {
        const bool join =
            i == 0 ? joined : composed.GetBlockNumber(i) == composed.GetBlockNumber(i - 1);
        file.InsertBlockRecord(first + i, composed.GetBlockRecord(i), join,
                               composed.GetBlockDataCopy(i));
    }
    const int after = first + count;
    if (after < file.Count()) {
        const int wanted = file.GetBlockNumber(after - 1) + (tailJoined ? 0 : 1);
        // Renumbers the following blocks so that they continue after the new ones. For example, if
        // the last new block is 7, a following block is shifted to 8, or to 7 when it was joined.
        file.ShiftBlockNumbers(after, wanted - file.GetBlockNumber(after));
    }
    file.EndUpdate();
    composed.Clear();
    file.SetModified(true);
    return first;
}

bool ComposesDiskFormat(TBlockTypeId type) {
    return IsDiskFormatComposerType(type);
}

bool PrepareDiskFormatPlacement(TSpectrumFile& file, TPrompt& prompt) {
    const int format = file.FindBlockOfType(0, btDiskFormatType);
    // With no format block in the file there is nothing to prepare.
    if (format < 0) return true;
    const bool imageLoaded = file.DiskImage() != nullptr;
    // Any answer but Yes stops here with the file unchanged.
    if (prompt.Ask(imageLoaded ? kReplaceDiskImageQuestion : kReplaceDiskFormatQuestion,
                   TPromptButtons::YesNoCancel) != TPromptAnswer::Yes)
        return false;
    TUpdateGuard guard(file);
    TBlockGroup group = file.GetBlockGroup(format);
    for (int i = group.last; i >= group.first; --i)
        file.DeleteBlock(i);
    // Every file-type block in the file is removed too, searching from the end so the indices stay
    // valid.
    for (int i = file.Count() - 1; i >= 0; --i)
        if (file.GetBlockType(i) == btFileType) file.DeleteBlock(i);
    if (imageLoaded) file.SetDiskImage(nullptr);
    file.SetModified(true);
    return true;
}

std::string_view UnbuildableTypeMessage(TBlockTypeId type) {
    // Only btUnused80 is refused; every other type gets an empty message.
    return type == btUnused80 ? kBetaBasicLoaderMessage : "";
}
