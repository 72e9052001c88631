// SPDX-License-Identifier: GPL-3.0-or-later
// TAP files: tape records with a 2-byte length, one after another, nothing else.

#include "tapformat.h"

#include "lmfformat.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/groupops.h"
#include "model/largebuffer.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "taperecord.h"
#include "tzxblocks.h"

namespace {

// Value positions of a "Generalized data" block: total symbols, pulses per
// symbol, total bits, bits per symbol.
constexpr std::size_t kGdbTotalBitsValue = 2;
constexpr std::size_t kGdbBitsPerSymbolValue = 3;
constexpr int kPlainBitSymbols = 2;

std::int64_t NumberValue(const TBlockValues& values, std::size_t at) {
    if (at >= values.size()) return -1;
    return ParseDecimal(values[at]).value_or(-1);
}

// The data stream at index belongs to a generalized data block whose symbols
// are plain bits (two symbols of one bit each) and whose stream is whole bytes
// from a flag to a checksum: then the stream is what a ROM-style record holds.
bool IsPlainBitStream(const TSpectrumFile& file, int index, const TBlockGroup& group) {
    std::span<const std::uint8_t> stream = file.GetBlockData(index);
    if (stream.size() < 2) return false;
    int part = -1;
    int symbols = 0;
    for (int i = index - 1; i >= group.first && part < 0; --i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (type == btDataSymbol) ++symbols;
        if (type == btGeneralizedData) part = i;
    }
    if (part < 0 || symbols != kPlainBitSymbols) return false;
    TBlockValuesResult values = file.GetBlockValues(part);
    if (!values.ok) return false;
    return NumberValue(values.values, kGdbBitsPerSymbolValue) == 1 &&
           NumberValue(values.values, kGdbTotalBitsValue) ==
               static_cast<std::int64_t>(stream.size()) * 8;
}

TTapeRecordResult SaveBlocks(const TSpectrumFile& file, TByteBuffer& out, TSplicedOutput* splices,
                             TProgress* progress, int depth, bool& unconverted);

// A META BLOCK keeps a range of blocks as a meta file; their data goes on tape.
TTapeRecordResult SaveMetaBlock(const TSpectrumFile& file, int index, TByteBuffer& out,
                                TSplicedOutput* splices, int depth, bool& unconverted) {
    TSpectrumFile inner;
    if (!LoadMetaBlockContent(file, index, depth, inner)) {
        unconverted = true;
        return TTapeRecordResult::Ok;
    }
    return SaveBlocks(inner, out, splices, nullptr, depth + 1, unconverted);
}

// The exploded sections of one block travel as one standard data record of
// their joined data.
TTapeRecordResult SaveSectionRun(const TSpectrumFile& file, const TFragmentRun& run,
                                 TByteBuffer& out) {
    TByteBuffer joined;
    for (int i = run.first; i <= run.last; ++i) {
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        joined.insert(joined.end(), data.begin(), data.end());
    }
    return WriteTapeRecord(out, 255, static_cast<std::uint8_t>(255 ^ XorOf(joined)), false, trwWord,
                           joined);
}

// Every block whose data a record can carry becomes one record, its flag and
// checksum as stored; timing additions, tones, pulses, recordings and texts
// have no TAP form and are left out.
TTapeRecordResult SaveBlocks(const TSpectrumFile& file, TByteBuffer& out, TSplicedOutput* splices,
                             TProgress* progress, int depth, bool& unconverted) {
    TTapeRecordResult code = TTapeRecordResult::Ok;
    int i = 0;
    while (i < file.Count() && code == TTapeRecordResult::Ok) {
        TBlockGroup group = file.GetBlockGroup(i);
        TBlockTypeId type = file.GetBlockType(i);
        // A run is taken at its first section; the walk then goes on after it.
        TFragmentRun run =
            group.isMulti && IsSectionType(type) ? GetFragmentRun(file, i) : TFragmentRun{};
        if (run.isRun && run.first == i) {
            code = SaveSectionRun(file, run, out);
            i = run.last;
        } else if (TapeBlockTypes().Contains(type)) {
            code = WriteTapeBlock(out, file, i, trwWord, splices);
        } else if (type == btMetaBlock) {
            code = SaveMetaBlock(file, i, out, splices, depth, unconverted);
        } else if (type == btGeneralizedDataStream && IsPlainBitStream(file, i, group)) {
            std::span<const std::uint8_t> stream = file.GetBlockData(i);
            code = WriteTapeRecord(out, stream.front(), stream.back(), false, trwWord,
                                   stream.subspan(1, stream.size() - 2), splices,
                                   file.GetBlockBytes(i));
        } else if (!FileInformationTypes().Contains(type)) {
            unconverted = true;
        }
        ReportProgress(progress, i);
        ++i;
    }
    return code;
}

} // namespace

TTapeRecordResult LoadTAP(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                          std::string_view crcText, TProgress* progress, std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftTap, crcText, true, fileSize);
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));
    TByteReader reader(bytes);
    while (!reader.AtEnd()) {
        TTapeRecord record = ReadTapeRecord(reader, trwWord);
        if (!record.ok) return TTapeRecordResult::InvalidBlockLength;
        AddStandardTapeBlock(file, record.bytes, -1);
        ReportProgress(progress, static_cast<std::int64_t>(reader.Position()));
    }
    return TTapeRecordResult::Ok;
}

TTapSaveResult SaveTAP(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       TSplicedOutput* splices) {
    TTapSaveResult result;
    if (progress) progress->SetMaximum(file.Count() > 0 ? file.Count() - 1 : 0);
    std::size_t expected = out.size();
    for (int index = 0; index < file.Count(); ++index)
        expected += file.GetBlockDataSize(index) + 4;
    ReserveLargeBuffer(out, expected);
    result.code = SaveBlocks(file, out, splices, progress, 0, result.unconverted);
    return result;
}

namespace {

constexpr TCodeMessages<TTapeRecordResult> kTapMessages({
    {TTapeRecordResult::Ok, ""},
    {TTapeRecordResult::InvalidBlockType, "Invalid block type!"},
    {TTapeRecordResult::InvalidHeaderLength, "Invalid header length!"},
    {TTapeRecordResult::WriteError, "File write error!"},
    {TTapeRecordResult::InvalidBlockLength, "Invalid block length!"},
    {TTapeRecordResult::InternalError, "Internal error!"},
});

} // namespace

std::string TapMessage(TTapeRecordResult code) {
    return std::string(kTapMessages[code]);
}

TFormatResult ReadTapFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TTapeRecordResult code =
        LoadTAP(file, request.bytes, request.crcText, request.progress, request.fileSize);
    result.code = code;
    result.ok = code == TTapeRecordResult::Ok;
    result.message = TapMessage(code);
    return result;
}

TFormatResult WriteTapFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request) {
    TFormatResult result;
    TTapSaveResult saved = SaveTAP(file, out, request.progress, request.splices);
    result.code = saved.code;
    result.ok = saved.code == TTapeRecordResult::Ok;
    result.message = TapMessage(saved.code);
    result.notConvertible = saved.unconverted;
    return result;
}
