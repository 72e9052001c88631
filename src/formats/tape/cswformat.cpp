// SPDX-License-Identifier: GPL-3.0-or-later
// CSW files: a 25-byte signature and version, a version-specific header
// (sampling rate, compression, initial level; version 2 adds the pulse count
// and a description), then the RLE or Z-RLE pulse data to the end of the file.

#include "cswformat.h"

#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

constexpr std::size_t kSignatureBytes = 25;
// Rate (4), stated pulse count (4), then compression, flags and extension length (one byte each),
// then the 16-byte description: 27 bytes in all.
constexpr std::size_t kVersion2HeaderBytes = 27;
// Rate (2), compression, flags and 3 skipped bytes: 7 bytes.
constexpr std::size_t kVersion1HeaderBytes = 7;
constexpr std::size_t kDescriptionBytes = 16;
// Only bit 0 of the flags byte is used: other bits are ignored on load and written as 0 on save.
constexpr std::uint8_t kLevelHighFlag = 0x01;

// Cuts the fixed field at its first zero byte, so a description that SaveCSW padded with zeros
// reads back without the padding; a field with no zero keeps all 16 bytes.
std::string DescriptionText(std::span<const std::uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

// The first value of the first block of a type, or nothing.
struct TFirstItem {
    // Stays -1 when the list has no block of the type; ok and values then stay false and empty.
    int index = -1;
    bool ok = false;
    TBlockValues values;
};

// Searches from index 0, so only the earliest block of the type counts. ok is false when its
// values cannot be got, which SaveCSW treats differently from a missing block.
TFirstItem FirstItem(const TSpectrumFile& file, TBlockTypeId type) {
    TFirstItem item;
    item.index = file.FindBlockOfType(0, type);
    if (item.index < 0) return item;
    TBlockValuesResult values = file.GetBlockValues(item.index);
    item.ok = values.ok;
    item.values = std::move(values.values);
    return item;
}

// Blocks that cannot go into the file: anything that is neither a file
// information item nor the first level, recording or description item.
bool HasUnconvertible(const TSpectrumFile& file) {
    // A second level, recording or description block, or any block of another type, makes the
    // result true at once; for example, two recordings give true on the second.
    bool seenLevel = false, seenRecording = false, seenDescription = false;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (FileInformationTypes().Contains(type)) continue;
        bool* seen = type == btSetSignalLevel ? &seenLevel
                     : type == btCswRecording ? &seenRecording
                     : type == btDescription  ? &seenDescription
                                              : nullptr;
        if (!seen || *seen) return true;
        *seen = true;
    }
    return false;
}

} // namespace

std::string CswPulseCountQuestion(std::int64_t counted, std::int64_t expected) {
    return "There are " + DecimalText(counted) +
           " pulses in the CSW file, but there\n\nshould be " + DecimalText(expected) +
           " instead. Load anyway?";
}

TCswLoadResult LoadCSW(TSpectrumFile* file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText, bool showMessages, TPrompt* prompt,
                       std::int64_t fileSize) {
    TCswLoadResult result;
    TByteReader reader(bytes);
    if (!reader.Has(kSignatureBytes)) {
        result.code = TCswResult::UnexpectedEnd;
        return result;
    }
    // The four reads below are dereferenced without checks because the 25 bytes tested above cover
    // them: 22 signature characters, the 0x1A terminator, and the major and minor version bytes.
    std::string signature = *reader.Text(kCswSignature.size());
    std::uint8_t signatureEnd = *reader.U8();
    result.majorVersion = *reader.U8();
    result.minorVersion = *reader.U8();
    // The versions are stored before the signature is compared, so a BadSignature result still
    // reports them.
    if (signature != kCswSignature || signatureEnd != kCswSignatureEnd) {
        result.code = TCswResult::BadSignature;
        return result;
    }
    // File information, with the version as "major.minor" (for example "2.1"), is added as soon as
    // the signature matches, before the rest of the header is read.
    if (file)
        AddFileInfoItems(*file, ftCsw, crcText, true, fileSize,
                         DecimalText(result.majorVersion) + "." + DecimalText(result.minorVersion));

    // -1 means no stated count. Version 1 headers carry none, so the mismatch check below is
    // skipped and UnpackCSW bounds inflation by the data size instead.
    std::int64_t expected = -1;
    int compression = 0;
    // Every major version from 2 up is read with the version 2 layout.
    if (result.majorVersion >= 2) {
        if (!reader.Has(kVersion2HeaderBytes)) {
            result.code = TCswResult::UnexpectedEnd;
            return result;
        }
        result.samplingRate = *reader.U32();
        expected = *reader.U32();
        compression = *reader.U8();
        result.levelHigh = (*reader.U8() & kLevelHighFlag) != 0;
        std::uint8_t extensionLength = *reader.U8();
        result.description = DescriptionText(*reader.Bytes(kDescriptionBytes));
        // The extension's length was not among the 27 bytes checked, so skipping it is checked on
        // its own.
        if (!reader.Skip(extensionLength)) {
            result.code = TCswResult::UnexpectedEnd;
            return result;
        }
        // Compression is checked only after the whole header is read, so a truncated header
        // reports UnexpectedEnd before a bad compression value.
        if (compression != cswRle && compression != cswZRle) {
            result.code = TCswResult::IllegalCompression;
            return result;
        }
        // Only version 2 gives a Description item. The list then holds the file information,
        // description, level and recording, in that order.
        if (file) file->AddItem(btDescription, false, {result.description});
    } else {
        if (!reader.Has(kVersion1HeaderBytes)) {
            result.code = TCswResult::UnexpectedEnd;
            return result;
        }
        result.samplingRate = *reader.U16();
        compression = *reader.U8();
        result.levelHigh = (*reader.U8() & kLevelHighFlag) != 0;
        reader.Skip(3);
        // Version 1 allows plain RLE only.
        if (compression != cswRle) {
            result.code = TCswResult::IllegalCompression;
            return result;
        }
    }
    if (file) file->AddItem(btSetSignalLevel, false, {result.levelHigh ? "high" : "low"});

    // Every byte after the header is pulse data.
    auto remaining = static_cast<std::int64_t>(reader.Remaining());
    TCswUnpacked unpacked = UnpackCSW(reader, remaining, compression, expected,
                                      file ? file->Source() : TBlockBytes());
    if (unpacked.code != TCswResult::Ok) {
        result.code = unpacked.code;
        return result;
    }
    result.pulses = unpacked.pulses;
    // A stated count matches either the number of entries or the RLE byte count. For example,
    // header 1010 with 998 entries in 1010 bytes matches by bytes; header 1000 does not match.
    if (expected >= 0 && !CswPulseCountMatches(unpacked, expected)) {
        if (!showMessages || !prompt) {
            result.code = TCswResult::PulseCountMismatch;
            return result;
        }
        // Any answer but Yes, including Cancel, gives Declined, whose message is empty.
        if (prompt->Ask(CswPulseCountQuestion(unpacked.pulses, expected),
                        TPromptButtons::YesNoCancel) != TPromptAnswer::Yes) {
            result.code = TCswResult::Declined;
            return result;
        }
    }
    if (file) {
        int length = static_cast<int>(unpacked.rle.Size());
        file->AddSharedBlock(-1, btCswRecording, false, length, std::move(unpacked.rle), -1,
                             {result.samplingRate, result.pulses});
    } else {
        // Without a block file, the recording is returned in result.rle through Copy.
        result.rle = unpacked.rle.Copy();
    }
    return result;
}

TCswSaveResult SaveCSW(const TSpectrumFile& file, TByteBuffer& out) {
    TCswSaveResult result;
    // Computed first, so it is reported even when the save fails later.
    result.unconverted = HasUnconvertible(file);

    TFirstItem level = FirstItem(file, btSetSignalLevel);
    if (level.index < 0) {
        result.code = TCswResult::MissingSignalLevel;
        return result;
    }
    // values[0] of the first level item must be exactly "low" or "high", as LoadCSW writes them;
    // anything else, or no value, gives BadSignalLevel.
    std::string levelText = level.ok && !level.values.empty() ? level.values[0] : std::string();
    if (levelText != "low" && levelText != "high") {
        result.code = TCswResult::BadSignalLevel;
        return result;
    }
    TFirstItem recording = FirstItem(file, btCswRecording);
    // values[0] of the recording is read below as its sampling rate, so a recording without values
    // counts as missing.
    if (recording.index < 0 || !recording.ok || recording.values.empty()) {
        result.code = TCswResult::MissingRecording;
        return result;
    }
    // Packed before the rate is checked, so a bad stream reports its own code first. A Z-RLE
    // recording that is loaded and not changed gives back its original packed bytes.
    TCswPacked packed = PackCSW(file.GetBlockBytes(recording.index));
    if (packed.code != TCswResult::Ok) {
        result.code = packed.code;
        return result;
    }
    // A rate of 0 would make every pulse endless to a player.
    auto rate = ParseDecimal(recording.values[0]);
    // The rate must fit the header's unsigned 32-bit field: 1 to 4294967295.
    if (!rate || *rate <= 0 || *rate > 0xFFFFFFFF) {
        result.code = TCswResult::BadSamplingRate;
        return result;
    }
    // The pulse count field is 32 bits as well.
    if (packed.pulses > 0xFFFFFFFF) {
        result.code = TCswResult::BadPulseData;
        return result;
    }

    // Used when no description item has a value. resize cuts longer text to 16 bytes and pads
    // shorter text with zeros.
    std::string description(kCswDefaultDescription);
    TFirstItem described = FirstItem(file, btDescription);
    if (described.ok && !described.values.empty()) description = described.values[0];
    description.resize(kDescriptionBytes, '\0');

    TByteWriter writer(out);
    // 52 header bytes: 25 for the signature and version plus 27 for the version 2 header with no
    // extension.
    out.reserve(out.size() + 52 + packed.bytes.Size());
    writer.Text(kCswSignature);
    writer.U8(kCswSignatureEnd);
    // Always written as version 2.0, whatever version was loaded.
    writer.U8(2);
    writer.U8(0);
    writer.U32(static_cast<std::uint32_t>(*rate));
    writer.U32(static_cast<std::uint32_t>(packed.pulses));
    writer.U8(static_cast<std::uint8_t>(packed.compression));
    writer.U8(levelText == "high" ? kLevelHighFlag : 0);
    // Extension length 0, so no extension bytes follow.
    writer.U8(0);
    writer.Text(description);
    writer.Bytes(packed.bytes.Span());
    return result;
}

namespace {

// Looked up by result code; Ok and Declined map to empty text, so callers show nothing for them.
constexpr TCodeMessages<TCswResult> kCswMessages({
    {TCswResult::Ok, ""},
    {TCswResult::Declined, ""},
    {TCswResult::BadPulseData, "Bad pulse data!"},
    {TCswResult::UnexpectedEnd, "Unexpected end of file!"},
    {TCswResult::UncompressError, "Uncompressing error!"},
    {TCswResult::ReadError, "File read error!"},
    {TCswResult::IllegalCompression, "Illegal compression type!"},
    {TCswResult::PulseCountMismatch, "Count of pulses does not match to header info!"},
    {TCswResult::MissingPulses, "Missing pulses!"},
    {TCswResult::BadSignature, "Bad signature!"},
    {TCswResult::WriteError, "File write error!"},
    {TCswResult::BadSamplingRate, "Bad sampling rate!"},
    {TCswResult::BadSignalLevel, "Bad signal level!"},
    {TCswResult::MissingRecording, "Missing CSW recording block!"},
    {TCswResult::MissingSignalLevel, "Missing set signal level datablock!"},
});

} // namespace

std::string CswMessage(TCswResult code) {
    return std::string(kCswMessages[code]);
}

TFormatResult ReadCswFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TUpdateGuard guard(file);
    // Without a prompt a pulse count that differs from the header fails the
    // load instead of asking.
    TCswLoadResult loaded = LoadCSW(&file, request.bytes, request.crcText,
                                    request.options.showMessages, request.prompt, request.fileSize);
    result.code = loaded.code;
    result.ok = loaded.code == TCswResult::Ok;
    result.message = CswMessage(loaded.code);
    return result;
}

TFormatResult WriteCswFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    TFormatResult result;
    TCswSaveResult saved = SaveCSW(file, out);
    result.code = saved.code;
    result.ok = saved.code == TCswResult::Ok;
    result.message = CswMessage(saved.code);
    // Set on success as well, so the caller can report that blocks were left out of the file.
    result.notConvertible = saved.unconverted;
    return result;
}
