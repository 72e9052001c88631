// LMF meta files: a 41-byte header ("Loom-Works Meta File", 0x1A, version x 100)
// followed by one 34-byte record per block, each followed by the block's
// values text, data and position text (address, skip, expand).

#include "lmfformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

namespace {

constexpr std::string_view kMagic = "Loom-Works Meta File";
constexpr std::uint8_t kMagicEnd = 0x1A;

bool WrittenAsFile(const TSpectrumFile& file, int index, int type) {
    if (type == btVersionInfo || type == btFileInfo) return false;
    if (type == btFileType) {
        TBlockValuesResult values = file.GetBlockValues(index);
        std::string text = values.values.empty() ? std::string() : values.values.front();
        return text == "Standard DSK" || text == "Extended DSK";
    }
    return true;
}

std::string PositionText(const TSpectrumFile& file, int index) {
    int address = file.GetBlockAddress(index);
    int skip = file.GetBlockSkip(index);
    int expand = file.GetBlockExpand(index);
    if (address < 0 && skip == 0 && expand < 0) return {};
    return DecimalText(address < 0 ? -1 : address) + kValueSeparator + DecimalText(skip) +
           kValueSeparator + DecimalText(expand < 0 ? -1 : expand);
}

void ApplyPositionText(TSpectrumFile& file, int index, std::string_view text) {
    TBlockValues parts = SplitBlockValues(text);
    if (parts.size() > 0) {
        if (auto address = ParseDecimal(parts[0]); address && *address >= INT32_MIN && *address <= INT32_MAX)
            file.SetBlockAddress(index, static_cast<int>(*address));
    }
    if (parts.size() > 1) {
        if (auto skip = ParseDecimal(parts[1]); skip && *skip >= INT32_MIN && *skip <= INT32_MAX)
            file.SetBlockSkip(index, static_cast<int>(*skip));
    }
    if (parts.size() > 2) {
        if (auto expand = ParseDecimal(parts[2]); expand && *expand >= INT32_MIN && *expand <= INT32_MAX)
            file.SetBlockExpand(index, static_cast<int>(*expand));
    }
}

} // namespace

std::string FormatVersion(int version) {
    std::int64_t value = version;
    std::string sign = value < 0 ? "-" : "";
    if (value < 0) value = -value;
    return sign + DecimalText(value / 100) + "." + DecimalText(value % 100, 2);
}

int ParseVersion(std::string_view text) {
    text = TrimBlanks(text);
    std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 2) return -1;
    for (char c : fraction)
        if (c < '0' || c > '9') return -1;
    auto units = ParseDecimal(whole);
    if (!units || *units < 0 || *units > 20000000) return -1;
    int hundredths = 0;
    if (!fraction.empty()) hundredths = DecimalOr(fraction, 0) * (fraction.size() == 1 ? 10 : 1);
    return static_cast<int>(*units * 100 + hundredths);
}

int SaveLMF(const TSpectrumFile& file, TByteBuffer& out, bool allBlocks, TProgress* progress) {
    TByteWriter writer(out);
    writer.Text(kMagic);
    writer.U8(kMagicEnd);
    writer.I32(kLmfVersion);
    writer.Zeros(16);
    if (progress) progress->SetMaximum(file.Count());

    bool haveFirst = false;
    int firstNumber = 0;
    for (int index = 0; index < file.Count(); ++index) {
        ReportProgress(progress, index);
        TBlockValuesResult block = file.GetBlockValues(index);
        if (!block.ok) return lmfUnreadableValues;
        if (!allBlocks && !WrittenAsFile(file, index, block.type)) continue;
        int number = file.GetBlockNumber(index);
        if (!haveFirst) {
            firstNumber = number;
            haveFirst = true;
        }
        std::string values = JoinBlockValues(block.values);
        std::string position = PositionText(file, index);
        std::span<const std::uint8_t> data = block.length > 0 ? block.data : std::span<const std::uint8_t>();
        writer.U16(static_cast<std::uint16_t>(block.type));
        writer.I32(static_cast<std::int32_t>(data.size()));
        writer.I32(block.pause);
        writer.I32(static_cast<std::int32_t>(values.size()));
        writer.I32(number - firstNumber);
        writer.U8(static_cast<std::uint8_t>(position.size()));
        writer.Zeros(15);
        writer.Text(values);
        writer.Bytes(data);
        writer.Text(position);
    }
    return lmfOk;
}

int LoadLMF(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            TProgress* progress, bool asFile, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    if (asFile) AddFileInfoItems(file, ftLmf, crcText, true, fileSize);
    TByteReader reader(bytes);
    if (!reader.Has(kLmfHeaderSize)) return lmfUnexpectedEnd;
    std::string magic = *reader.Text(kMagic.size());
    std::uint8_t magicEnd = *reader.U8();
    std::int32_t version = *reader.I32();
    reader.Skip(16);
    if (magic != kMagic || magicEnd != kMagicEnd) return lmfBadSignature;
    if (asFile) file.AddItem(btVersionInfo, true, {FormatVersion(version)});
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));

    bool havePrevious = false;
    std::int32_t previousNumber = 0;
    while (!reader.AtEnd()) {
        ReportProgress(progress, static_cast<std::int64_t>(reader.Position()));
        if (!reader.Has(kLmfRecordSize)) return lmfUnexpectedEnd;
        int type = *reader.U16();
        std::int32_t dataLength = *reader.I32();
        std::int32_t pause = *reader.I32();
        std::int32_t valuesLength = *reader.I32();
        std::int32_t relativeNumber = *reader.I32();
        std::uint8_t positionLength = *reader.U8();
        reader.Skip(15);
        if (valuesLength < 0) return lmfUnexpectedEnd;

        // Every part must lie inside the input before anything is taken from it.
        auto values = reader.Text(static_cast<std::size_t>(valuesLength));
        if (!values) return lmfUnexpectedEnd;
        std::span<const std::uint8_t> data;
        if (dataLength > 0) {
            auto bytesRead = reader.Bytes(static_cast<std::size_t>(dataLength));
            if (!bytesRead) return lmfUnexpectedEnd;
            data = *bytesRead;
        }
        auto position = reader.Text(positionLength);
        if (!position) return lmfUnexpectedEnd;

        if (!IsValidBlockType(type)) return lmfCannotRebuild;
        TFormattedValues text = FormatJoinedBlockValues(*values, BlockTypeFormat(type));
        if (!text.ok) return lmfCannotRebuild;

        bool joinsPrevious = havePrevious && relativeNumber == previousNumber;
        previousNumber = relativeNumber;
        havePrevious = true;
        file.AddBlock(-1, type, joinsPrevious, data.empty() ? -1 : static_cast<int>(data.size()),
                      TByteBuffer(data.begin(), data.end()), pause < 0 ? -1 : pause, {});
        int index = file.Count() - 1;
        std::size_t split = text.text.find(kFieldSeparator);
        file.SetBlockName(index, std::string_view(text.text).substr(0, split));
        file.SetBlockInfo(index, split == std::string::npos ? std::string_view()
                                                            : std::string_view(text.text).substr(split + 1));
        if (!position->empty()) ApplyPositionText(file, index, *position);
    }
    return lmfOk;
}

std::string LmfMessage(int code) {
    switch (code) {
    case lmfOk: return {};
    case lmfWriteError: return "The meta file could not be written.";
    case lmfUnexpectedEnd: return "The meta file ends unexpectedly.";
    case lmfReadError: return "The meta file could not be read.";
    case lmfBadSignature: return "This is not a meta file (wrong signature).";
    case lmfCannotRebuild: return "The meta file holds a block type or values that cannot be rebuilt.";
    case lmfUnreadableValues: return "The values of a block cannot be read.";
    default: return "Unknown meta file error.";
    }
}

TFormatResult ReadLmfFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    result.code = LoadLMF(file, request.bytes, request.crcText, request.progress, true, request.fileSize);
    result.ok = result.code == lmfOk;
    result.message = LmfMessage(result.code);
    return result;
}

TFormatResult WriteLmfFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest& request) {
    TFormatResult result;
    result.code = SaveLMF(file, out, false, request.progress);
    result.ok = result.code == lmfOk;
    result.message = LmfMessage(result.code);
    return result;
}
