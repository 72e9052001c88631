#include "editors/composermodel.h"

#include "formats/basic/basictokenizer.h"
#include "formats/builders/databuilders.h"
#include "formats/builders/loaderprograms.h"
#include "formats/builders/mgtheaderbuilders.h"
#include "formats/builders/plus3headerbuilders.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"
#include "model/blocktypes.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t kMaxCodeInBasic = 49152;
constexpr std::uint8_t kRemToken = 234;
constexpr std::uint8_t kEndOfLine = 13;
// A line's number, its length word and the REM token and the line end around the code.
constexpr std::size_t kRemLineOverhead = 2 + 2 + 1 + 1;
constexpr std::int64_t kMaxBasicLineNumber = 9999;
// The output types of "Code in DATA lines".
constexpr int kDataAsValNumbers = 1;
constexpr int kDataAsSmallestNumbers = 2;
constexpr int kDataAsHexString = 3;

// The values of the rows of a type without a repeat group, in descriptor order.
class TRowValues {
  public:
    explicit TRowValues(const std::vector<TComposerRow>& rows) : rows_(rows) {}
    std::string Text(std::size_t index) const {
        return index < rows_.size() ? rows_[index].text : std::string();
    }
    int Number(std::size_t index, int fallback = 0) const {
        return static_cast<int>(ValueNumber(Text(index), fallback));
    }
    // An empty PAUSE gives none.
    int Pause(std::size_t index) const { return Number(index, -1); }
    std::string Name(std::size_t index) const {
        std::string text = Text(index);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }

  private:
    const std::vector<TComposerRow>& rows_;
};

bool IsPlainDataType(TBlockTypeId type) {
    switch (type) {
    case btStandardData:
    case btProgramSection:
    case btVariablesSection:
    case btFirstSection:
    case btScreenSection:
    case btSystemVariablesSection:
    case btChannelInfoSection:
    case btBasicStacksSection:
    case btMCodeSection:
    case btLastSection:
    case btTimexHiColourScreen:
    case btPixelsData:
        return true;
    default:
        return false;
    }
}

std::optional<bool> BuildTapeHeader(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v,
                                    TPrompt& prompt) {
    switch (type) {
    case btProgramHeader:
        return AddTapeProgramHeader(out, v.Number(1), v.Number(2), v.Pause(3), v.Text(0), &prompt);
    case btProgramLineHeader:
        return AddTapeProgramLineHeader(out, v.Number(1), v.Number(2), v.Pause(4), v.Text(0),
                                        v.Number(3), &prompt);
    case btNumberArrayHeader:
        return AddTapeNumberArrayHeader(out, v.Text(1), v.Number(2), v.Pause(3), v.Text(0));
    case btCharArrayHeader:
        return AddTapeCharArrayHeader(out, v.Text(1), v.Number(2), v.Pause(3), v.Text(0));
    case btCodeHeader:
        return AddTapeCodeHeader(out, v.Number(1), v.Number(2), v.Pause(3), v.Text(0));
    case btScreenHeader:
        return AddTapeScreenHeader(out, v.Text(0), v.Pause(1));
    case btCustomHeader:
        return AddTapeCustomHeader(out, static_cast<std::uint8_t>(v.Number(1)), v.Number(2),
                                   v.Pause(5), v.Text(0), v.Number(4), v.Number(3));
    case btBrokenHeader:
        return AddTapeBrokenHeader(out, static_cast<std::uint8_t>(v.Number(1)), v.Number(2),
                                   v.Pause(6), v.Text(0), static_cast<std::uint8_t>(v.Number(5)),
                                   v.Number(4), v.Number(3));
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildPlus3Header(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v,
                                     TPrompt& prompt) {
    const std::string name = v.Text(0);
    switch (type) {
    case btPlus3ProgramHeader:
        return AddPlus3ProgramHeader(out, v.Number(1), v.Number(2), name, v.Text(3), &prompt);
    case btPlus3ProgramLineHeader:
        return AddPlus3ProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(3), name,
                                         v.Text(4), &prompt);
    case btPlus3NumberArrayHeader:
        return AddPlus3NumberArrayHeader(out, v.Text(1), v.Number(2), name, v.Text(3));
    case btPlus3CharArrayHeader:
        return AddPlus3CharArrayHeader(out, v.Text(1), v.Number(2), name, v.Text(3));
    case btPlus3CodeHeader:
        return AddPlus3CodeHeader(out, v.Number(1), v.Number(2), name, v.Text(3));
    case btPlus3ScreenHeader:
        return AddPlus3ScreenHeader(out, name, v.Text(1));
    case btPlus3CustomHeader:
        return AddPlus3CustomHeader(out, static_cast<std::uint8_t>(v.Number(1)), v.Number(2),
                                    v.Number(4), v.Number(3), name, v.Text(5));
    case btPlus3BrokenHeader:
        return AddPlus3BrokenHeader(out, static_cast<std::uint8_t>(v.Number(1)), v.Number(2),
                                    v.Number(4), v.Number(3),
                                    static_cast<std::uint8_t>(v.Number(5)), name, v.Text(6));
    case btPlus3Headerless:
        return AddPlus3HeaderlessFile(out, name, v.Text(1));
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildTrdosHeader(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v,
                                     TPrompt& prompt) {
    const std::string name = v.Text(0);
    switch (type) {
    case btTrDosProgramHeader:
        return AddTrdosProgramHeader(out, v.Number(1), v.Number(2), name, &prompt);
    case btTrDosProgramLineHeader:
        return AddTrdosProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(3), name, &prompt);
    case btTrDosNumberArrayHeader:
        return AddTrdosNumberArrayHeader(out, v.Text(1), v.Number(2), name);
    case btTrDosCharArrayHeader:
        return AddTrdosCharArrayHeader(out, v.Text(1), v.Number(2), name);
    case btTrDosCodeHeader:
        return AddTrdosCodeHeader(out, v.Number(1), v.Number(2), name);
    case btTrDosScreenHeader:
        return AddTrdosScreenHeader(out, name);
    case btTrDosCustomHeader: {
        std::string letter = v.Text(1);
        return AddTrdosCustomHeader(out, letter.empty() ? 'C' : letter.front(), v.Number(2),
                                    v.Number(3), v.Number(4, kTrdosNoAutostart), name);
    }
    case btTrDosPrintHeader:
        return AddTrdosPrintHeader(out, v.Number(1), v.Number(2), name);
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildMgtHeader(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v,
                                   TPrompt& prompt) {
    // The directory row is the last; 0 is the image's root.
    auto mgtName = [&](std::size_t attributes, std::size_t directory, std::string& name,
                       std::string& attr, std::string& folder) {
        name = v.Name(0);
        attr = v.Text(attributes);
        folder = v.Number(directory) == 0 ? std::string() : v.Text(directory);
        return TMgtName{name, attr, folder};
    };
    std::string name, attr, folder;
    switch (type) {
    case btMgtProgramHeader:
        return AddMgtProgramHeader(out, v.Number(1), v.Number(2), v.Number(4),
                                   mgtName(3, 5, name, attr, folder), &prompt);
    case btMgtProgramLineHeader:
        return AddMgtProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(5), v.Number(3),
                                       mgtName(4, 6, name, attr, folder), &prompt);
    case btMgtNumberArrayHeader:
        return AddMgtNumberArrayHeader(out, v.Text(1), v.Number(2), v.Number(4),
                                       mgtName(3, 5, name, attr, folder));
    case btMgtCharArrayHeader:
        return AddMgtCharArrayHeader(out, v.Text(1), v.Number(2), v.Number(4),
                                     mgtName(3, 5, name, attr, folder));
    case btMgtCodeHeader:
        return AddMgtCodeHeader(out, v.Number(1), v.Number(2), 0,
                                mgtName(3, 4, name, attr, folder));
    case btMgtAutostartCodeHeader:
        return AddMgtCodeHeader(out, v.Number(1), v.Number(2), v.Number(4),
                                mgtName(3, 5, name, attr, folder));
    case btMgtScreenHeader:
        return AddMgtScreenHeader(out, 0, mgtName(1, 2, name, attr, folder));
    case btMgtAutostartScreenHeader:
        return AddMgtScreenHeader(out, v.Number(2), mgtName(1, 3, name, attr, folder));
    case btMgtCustomHeader:
        return AddMgtCustomHeader(out, static_cast<std::uint8_t>(v.Number(1)),
                                  static_cast<std::uint8_t>(v.Number(2)), v.Number(3), v.Number(4),
                                  v.Number(5), v.Number(6), mgtName(7, 8, name, attr, folder));
    case btMgtOpentypeHeader:
        return AddMgtOpentypeHeader(out, ValueNumber(v.Text(1)), mgtName(2, 3, name, attr, folder));
    case btMgtExecuteHeader:
        return AddMgtExecuteHeader(out, mgtName(1, 2, name, attr, folder));
    case btMgtCreateHeader:
        return AddMgtCreateHeader(out, v.Number(1), mgtName(2, 3, name, attr, folder));
    case btMgtDirectoryHeader:
        return AddMgtDirectoryHeader(out, v.Number(1), mgtName(2, 3, name, attr, folder));
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildDataBlock(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v,
                                   const TByteBuffer& data) {
    const int length = static_cast<int>(data.size());
    if (IsPlainDataType(type)) return AddDataBlock(out, type, length, false, v.Pause(1), data);
    switch (type) {
    case btCustomData:
        return AddCustomDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)), v.Pause(2),
                                  data);
    case btBrokenStandardData:
        return AddBrokenStandardDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)),
                                          v.Pause(2), data);
    case btBrokenCustomData:
        return AddBrokenCustomDataBlock(out, length, static_cast<std::uint8_t>(v.Number(1)),
                                        v.Pause(3), data, static_cast<std::uint8_t>(v.Number(2)));
    case btFragmentData:
        return AddFragmentBlock(out, length, data, v.Pause(1));
    case btExtendedData:
    case btExtendedFragmentData:
        return AddDataBlock(out, type, length, false, -1, data);
    case btCustomInfo:
        return AddCustomInfoBlock(out, length, data, v.Name(1));
    case btFileContent:
        return AddFileContentBlock(out, length, data, v.Text(1));
    case btExceptionRuleBlock: {
        // The block ID row holds up to two upper-case hexadecimal digits.
        int identifier = 0;
        for (char c : v.Text(1))
            identifier = identifier * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0');
        return AddExceptionRuleBlock(out, length, data, identifier);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildControlItem(TSpectrumFile& out, TBlockTypeId type,
                                     const std::vector<TComposerRow>& rows) {
    TRowValues v(rows);
    switch (type) {
    case btStopTape:
    case btStopTapeIn48k:
    case btLoopEnd:
    case btReturn:
    case btGroupEnd:
        out.AddItem(type, false, {});
        return true;
    case btTapePause:
    case btLoop:
    case btJumpToBlock:
        out.AddItem(type, false, {v.Number(0)});
        return true;
    case btGroupStart:
    case btText:
    case btDescription:
        out.AddItem(type, false, {v.Text(0)});
        return true;
    case btCallBlock:
        for (std::size_t i = 1; i < rows.size(); ++i)
            out.AddItem(type, i > 1, {static_cast<int>(ValueNumber(rows[i].text))});
        return true;
    case btSelectBlock:
        for (std::size_t i = 1; i + 1 < rows.size(); i += 2)
            out.AddItem(type, i > 1,
                        {static_cast<int>(ValueNumber(rows[i].text)), rows[i + 1].text});
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> BuildLoader(TSpectrumFile& out, TBlockTypeId type, const TRowValues& v) {
    switch (type) {
    case btUnused76:
        return AddSimpleLoader(out, v.Number(0), v.Name(1), v.Name(2));
    case btUnused77:
        return AddScreenLoader(out, v.Number(0), v.Name(1), v.Name(3), v.Name(2));
    case btUnused78:
        return AddTurboLoader(out, v.Number(0), v.Name(1), v.Name(2));
    case btUnused79:
        return AddTurboScreenLoader(out, v.Number(0), v.Name(1), v.Name(3), v.Name(2));
    default:
        return std::nullopt;
    }
}

// One BASIC line holding the code after a REM, behind a program header when asked.
bool BuildCodeInRemLine(TSpectrumFile& out, const TRowValues& v, const TByteBuffer& data,
                        TPrompt& prompt) {
    if (data.empty() || data.size() > kMaxCodeInBasic) {
        prompt.ShowMessage(kDataLengthRangeMessage);
        return false;
    }
    const int line = v.Number(1);
    const std::size_t lineLength = data.size() + 2; // REM token and line end
    TByteBuffer program;
    program.reserve(data.size() + kRemLineOverhead);
    program.push_back(static_cast<std::uint8_t>(line >> 8));
    program.push_back(static_cast<std::uint8_t>(line & 0xFF));
    program.push_back(static_cast<std::uint8_t>(lineLength & 0xFF));
    program.push_back(static_cast<std::uint8_t>(lineLength >> 8));
    program.push_back(kRemToken);
    program.insert(program.end(), data.begin(), data.end());
    program.push_back(kEndOfLine);
    const int length = static_cast<int>(program.size());
    if (v.Number(2) == 1 && !AddTapeProgramHeader(out, length, 0, -1, v.Name(3), &prompt))
        return false;
    return AddDataBlock(out, btProgramSection, length, false, -1, program);
}

// Passes everything on and notes whether a message was shown, so a builder that
// refuses silently still gets a message.
class TNotingPrompt : public TPrompt {
  public:
    explicit TNotingPrompt(TPrompt& inner) : inner_(inner) {}
    void ShowMessage(std::string_view text) override {
        shown = true;
        inner_.ShowMessage(text);
    }
    TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) override {
        return inner_.Ask(question, buttons);
    }
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override {
        return inner_.Confirm(question, caption, buttons);
    }
    bool shown = false;

  private:
    TPrompt& inner_;
};

// One DATA item of a byte in the chosen output type.
std::string DataItem(std::uint8_t byte, int outputType) {
    const std::string valText = "VAL\"" + DecimalText(byte) + "\"";
    switch (outputType) {
    case kDataAsValNumbers:
        return valText;
    case kDataAsSmallestNumbers:
        // The shortest spellings the ROM evaluates without a five-byte number.
        if (byte == 0) return "PI-PI";
        if (byte == 1) return "SGN PI";
        if (byte == 3) return "INT PI";
        return valText;
    default:
        return DecimalText(byte);
    }
}

// The code as DATA lines of a BASIC program, behind a program header when asked.
bool BuildCodeInDataLines(TSpectrumFile& out, const TRowValues& v, const TByteBuffer& data,
                          TPrompt& prompt) {
    if (data.empty() || data.size() > kMaxCodeInBasic) {
        prompt.ShowMessage(kDataLengthRangeMessage);
        return false;
    }
    const int outputType = v.Number(1);
    const int startLine = v.Number(2);
    const int step = v.Number(3);
    const int bytesPerLine = v.Number(4);
    if (step <= 0) {
        prompt.ShowMessage(kStepValueMessage);
        return false;
    }
    if (bytesPerLine <= 0) {
        prompt.ShowMessage(kBytesPerLineMessage);
        return false;
    }
    const std::size_t lineCount = (data.size() + static_cast<std::size_t>(bytesPerLine) - 1) /
                                  static_cast<std::size_t>(bytesPerLine);
    if (static_cast<std::int64_t>(startLine) + static_cast<std::int64_t>(lineCount - 1) * step >
        kMaxBasicLineNumber) {
        prompt.ShowMessage(kEndLineMessage);
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t l = 0; l < lineCount; ++l) {
        std::string text = DecimalText(startLine + static_cast<std::int64_t>(l) * step) + " DATA ";
        const std::size_t first = l * static_cast<std::size_t>(bytesPerLine);
        const std::size_t last =
            std::min(data.size(), first + static_cast<std::size_t>(bytesPerLine));
        if (outputType == kDataAsHexString) {
            text += '"';
            for (std::size_t i = first; i < last; ++i)
                text += HexText(data[i], 2);
            text += '"';
        } else {
            for (std::size_t i = first; i < last; ++i) {
                if (i > first) text += ',';
                text += DataItem(data[i], outputType);
            }
        }
        lines.push_back(std::move(text));
    }
    TBasicProgramResult program = BasicTextToProgram(lines, kLoaderBasicDialect);
    if (!program.ok) {
        prompt.ShowMessage(program.message);
        return false;
    }
    if (program.bytes.size() > kMaxCodeInBasic) {
        prompt.ShowMessage(kBasicTooLongMessage);
        return false;
    }
    const int length = static_cast<int>(program.bytes.size());
    if (v.Number(5) == 1 && !AddTapeProgramHeader(out, length, 0, -1, v.Name(6), &prompt))
        return false;
    return AddDataBlock(out, btProgramSection, length, false, -1, program.bytes);
}

} // namespace

bool TComposerModel::SelectType(TBlockTypeId type) {
    const TComposableBlockType* found = FindComposableBlockType(type);
    return found && SelectComposable(*found);
}

bool TComposerModel::SelectComposable(const TComposableBlockType& type) {
    TValueDescriptorParse parse = ParseValueDescriptor(type.descriptor);
    if (!parse.ok) return false;
    type_ = &type;
    descriptorRows_ = std::move(parse.rows);
    repeatedTexts_.clear();
    data_.clear();
    BuildRows(1);
    int lengthRow = DataLengthRow();
    if (lengthRow >= 0) data_.resize(static_cast<std::size_t>(ValueNumber(rows_[lengthRow].text)));
    return true;
}

bool TComposerModel::LoadBlock(const TSpectrumFile& file, int index) {
    (void)file;
    (void)index;
    return false;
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
    if (row < 0 || row >= RowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].text;
}

bool TComposerModel::SetValue(int row, std::string_view text) {
    if (!type_ || row < 0 || row >= RowCount() || rows_[static_cast<std::size_t>(row)].readOnly)
        return false;
    TComposerRow& target = rows_[static_cast<std::size_t>(row)];
    target.text = NormaliseValueText(target.kind, text, target.maxLength);
    std::optional<std::size_t> countRow = CountRowIndex(descriptorRows_, type_->repeatGroup);
    if (countRow && static_cast<std::size_t>(row) == *countRow) {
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
        data_.resize(maximum);
        return;
    }
    if (data_.size() > maximum) data_.resize(maximum);
    row.text = DecimalText(static_cast<std::int64_t>(data_.size()));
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
    composed.Clear();
    const TBlockTypeId type = type_->blockType;
    TRowValues values(rows_);
    std::optional<bool> built = BuildTapeHeader(composed, type, values, prompt);
    if (!built) built = BuildPlus3Header(composed, type, values, prompt);
    if (!built) built = BuildTrdosHeader(composed, type, values, prompt);
    if (!built) built = BuildMgtHeader(composed, type, values, prompt);
    if (!built) built = BuildDataBlock(composed, type, values, data_);
    if (!built) built = BuildControlItem(composed, type, rows_);
    if (!built) built = BuildLoader(composed, type, values);
    if (!built && type == btUnused275) built = BuildCodeInRemLine(composed, values, data_, prompt);
    if (!built && type == btUnused276)
        built = BuildCodeInDataLines(composed, values, data_, prompt);
    if (!built) {
        prompt.ShowMessage(kNotComposableMessage);
        return false;
    }
    if (!*built) {
        if (!prompt.shown) prompt.ShowMessage(kValuesRefusedMessage);
        composed.Clear();
    }
    return *built;
}

void TRecentComposerTypes::Note(TBlockTypeId type, TComposerResult result) {
    if (result == TComposerResult::Connect || result == TComposerResult::Cancel) return;
    std::erase(types_, type);
    types_.push_front(type);
    if (types_.size() > kMaxRecentTypes) types_.pop_back();
}

int PlaceComposedBlocks(TSpectrumFile& file, TSpectrumFile& composed, TComposerResult result,
                        int selected) {
    if (composed.Count() == 0 || result == TComposerResult::Cancel) return -1;
    const bool hasSelection = selected >= 0 && selected < file.Count();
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
            at = selected + 1;
            joinFirst = true;
        }
        break;
    case TComposerResult::Ok:
        if (hasSelection) {
            TBlockGroup group = file.GetBlockGroup(selected);
            at = group.first;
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
    return at;
}
