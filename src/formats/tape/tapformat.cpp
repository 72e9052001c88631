// TAP files: tape records with a 2-byte length, one after another, nothing else.

#include "tapformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/groupops.h"
#include "model/tapeheader.h"
#include "taperecord.h"

namespace {

bool IsFileInfoItem(int type) {
    return type == btFileType || type == btFileInfo || type == btVersionInfo;
}

bool OnlyFileInfoItems(const TSpectrumFile& file, const TBlockGroup& group) {
    for (int i = group.first; i <= group.last; ++i)
        if (!IsFileInfoItem(file.GetBlockType(i))) return false;
    return true;
}

// A block group on tape: the joined data of its exploded sections as one
// standard data record. Anything else in the group has no TAP form.
int SaveGroup(const TSpectrumFile& file, const TBlockGroup& group, TByteBuffer& out,
              bool& unconverted) {
    if (OnlyFileInfoItems(file, group)) return trOk;
    TFragmentRun run = GetFragmentRun(file, group.first);
    if (!run.isRun) {
        unconverted = true;
        return trOk;
    }
    TByteBuffer joined;
    for (int i = run.first; i <= run.last; ++i) {
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        joined.insert(joined.end(), data.begin(), data.end());
    }
    // Anything else in the group (turbo timing after the sections) cannot travel with them.
    if (run.first != group.first || run.last != group.last) unconverted = true;
    return WriteTapeRecord(out, 255, static_cast<std::uint8_t>(255 ^ XorOf(joined)), false, trwWord,
                           joined);
}

} // namespace

int LoadTAP(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            TProgress* progress, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftTap, crcText, true, fileSize);
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));
    TByteReader reader(bytes);
    while (!reader.AtEnd()) {
        TTapeRecord record = ReadTapeRecord(reader, trwWord);
        if (!record.ok) return trInvalidBlockLength;
        AddStandardTapeBlock(file, record.bytes, -1);
        ReportProgress(progress, static_cast<std::int64_t>(reader.Position()));
    }
    return trOk;
}

TTapSaveResult SaveTAP(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress) {
    TTapSaveResult result;
    if (progress) progress->SetMaximum(file.Count() > 0 ? file.Count() - 1 : 0);
    std::size_t expected = out.size();
    for (int index = 0; index < file.Count(); ++index)
        expected += file.GetBlockData(index).size() + 4;
    out.reserve(expected);
    int i = 0;
    while (i < file.Count() && result.code == trOk) {
        TBlockGroup group = file.GetBlockGroup(i);
        int type = file.GetBlockType(i);
        if (group.isMulti) {
            result.code = SaveGroup(file, group, out, result.unconverted);
            i = group.last;
        } else if (TapeBlockTypes().Contains(type)) {
            result.code = WriteTapeBlock(out, file, i, trwWord);
        } else if (!IsFileInfoItem(type)) {
            result.unconverted = true;
        }
        ReportProgress(progress, i);
        ++i;
    }
    return result;
}

std::string TapMessage(int code) {
    switch (code) {
    case trOk:
        return {};
    case trInvalidBlockType:
        return "Invalid block type!";
    case trInvalidHeaderLength:
        return "Invalid header length!";
    case trWriteError:
        return "File write error!";
    case trInvalidBlockLength:
        return "Invalid block length!";
    case trInternalError:
        return "Internal error!";
    default:
        return "Internal error!";
    }
}

TFormatResult ReadTapFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    result.code = LoadTAP(file, request.bytes, request.crcText, request.progress, request.fileSize);
    result.ok = result.code == trOk;
    result.message = TapMessage(result.code);
    return result;
}

TFormatResult WriteTapFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request) {
    TFormatResult result;
    TTapSaveResult saved = SaveTAP(file, out, request.progress);
    result.code = saved.code;
    result.ok = saved.code == trOk;
    result.message = TapMessage(saved.code);
    result.notConvertible = saved.unconverted;
    return result;
}
