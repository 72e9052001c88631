// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/loadsave.h"

#include "formats/mediaconversion.h"
#include "model/crc32.h"
#include "model/diskimage.h"
#include "model/filetypes.h"
#include "model/largebuffer.h"
#include "model/loadbudget.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Puts file back to the blocks and disk image it had before a failed read.
void RollBack(TSpectrumFile& file, int blockCount, const TDiskImage* diskImage) {
    while (file.Count() > blockCount) file.DeleteBlock(file.Count() - 1);
    if (file.DiskImage() != diskImage) file.SetDiskImage(nullptr);
}

// The plain question, or when the writer names what else is lost, the
// question followed by that.
std::string NotConvertibleQuestion(const TFormatResult& result) {
    std::string question(kNotConvertibleQuestion);
    if (!result.notConvertibleReason.empty()) question += "\r\n\r\n" + result.notConvertibleReason;
    return question;
}

TFormatResult ReadAs(TSpectrumFile& file, TReadRequest& request, TFileTypeId type) {
    request.fileType = type;
    int blockCount = file.Count();
    const TDiskImage* diskImage = file.DiskImage();
    TFormatResult result = ReaderOf(type)(file, request);
    if (!result.ok) RollBack(file, blockCount, diskImage);
    return result;
}

// Whether bytes start with one of the signatures of type's format.
bool StartsWithSignatureOf(TFileTypeId type, std::span<const std::uint8_t> bytes) {
    const TFormatDescriptor* format = FindFormat(type);
    if (!format) return false;
    for (std::string_view signature : format->signatures)
        if (!signature.empty() && bytes.size() >= signature.size() &&
            std::equal(signature.begin(), signature.end(), bytes.begin(),
                       [](char text, std::uint8_t byte) {
                           return static_cast<std::uint8_t>(text) == byte;
                       }))
            return true;
    return false;
}

// Reads as each of the file's candidate types in turn; readType is the type read.
TFormatResult ReadByNameOrContent(TSpectrumFile& file, TReadRequest& request, TProgress* progress,
                                  TFileTypeId& readType) {
    TFormatResult result;
    TFileTypeId typeFromName = DispatchTypeOfName(request.fileName);
    TFileTypeId type = ResolveLoadType(typeFromName, request.bytes);
    if (!ReaderOf(type))
        result.message = type == ftNone && typeFromName != ftNone
                             ? "The file cannot be read: its size does not fit its type."
                             : "Files of this type cannot be read.";
    bool first = true;
    for (TFileTypeId candidate : LoadTypeCandidates(request.fileName, request.bytes)) {
        TFormatResult read = ReadAs(file, request, candidate);
        if (read.ok) {
            readType = candidate;
            return read;
        }
        // The best witness of what the file is tells what is wrong with it:
        // its signature's type, else its name's; a mere guess from the
        // content leaves the name's message.
        if (first && (candidate == type || StartsWithSignatureOf(candidate, request.bytes)))
            result = std::move(read);
        first = false;
        // A read the user stopped is not tried again as something else.
        if (progress && progress->Stopped()) break;
    }
    return result;
}

} // namespace

std::vector<TFileTypeId> LoadTypeCandidates(std::string_view fileName,
                                            std::span<const std::uint8_t> bytes) {
    std::vector<TFileTypeId> types;
    auto add = [&types](TFileTypeId type) {
        if (ReaderOf(type) && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    };
    const std::vector<TFileTypeId> byContent = FileTypesByContent(bytes);
    // A signature says what a file is, whatever its name says.
    for (TFileTypeId type : byContent)
        if (StartsWithSignatureOf(type, bytes)) add(type);
    add(ResolveLoadType(DispatchTypeOfName(fileName), bytes));
    for (TFileTypeId type : byContent)
        add(type);
    return types;
}

TLoadOutcome LoadFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view fileName, const TLoadOptions& options,
                      TProgress* progress, bool withFileCrc, TPrompt* prompt) {
    TLoadOutcome outcome;
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = fileName;
    if (withFileCrc) {
        std::optional<std::uint32_t> known = file.SourceCrc(bytes);
        request.crcText = HexText(known ? *known : Crc32(bytes), 8);
    }
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options = options;
    request.progress = progress;
    request.prompt = options.showMessages ? prompt : nullptr;

    TFormatResult result;
    TLoadScope budget;
    {
        TUpdateGuard guard(file);
        int blockCount = file.Count();
        const TDiskImage* diskImage = file.DiskImage();
        try {
            result = ReadByNameOrContent(file, request, progress, outcome.type);
        } catch (const TLoadBudgetExceeded& exceeded) {
            RollBack(file, blockCount, diskImage);
            result = {};
            result.message = LoadBudgetMessage(exceeded.capacity, exceeded.blocks);
            outcome.type = ftNone;
            outcome.overBudget = true;
        }
    }
    if (progress) progress->SetPosition(0);
    outcome.code = result.code;
    outcome.message = result.message;
    file.SetModified(false);
    return outcome;
}

TFileTypeId SaveTypeOf(std::string_view fileName, TFileTypeId fileType) {
    // Re-detecting the type from a shared extension would pick the wrong
    // writer (a .dsk MGT/+D image is not a +3 disk), so a fitting known type wins.
    return (fileType != ftNone && NameFitsFileType(fileName, fileType)) ? fileType
                                                                        : DispatchTypeOfName(fileName);
}

TFormatResult WriteAsFileType(const TSpectrumFile& file, TFileTypeId fileType, TByteBuffer& out,
                              TWriteRequest request, bool* converted) {
    TFileWriter writer = WriterOf(fileType);
    if (!writer) return {};
    TMediumConversion conversion = ConvertForMedium(file, HeaderFamilyOfFileType(fileType));
    if (converted) *converted = conversion.list != nullptr;
    if (!conversion.list) {
        TFormatResult result = writer(file, out, request);
        result.notConvertible = result.notConvertible || conversion.leftOut;
        return result;
    }
    // The converted list goes when the write is done: nothing may refer to it.
    request.splices = nullptr;
    TFormatResult result = writer(*conversion.list, out, request);
    result.notConvertible = result.notConvertible || conversion.leftOut;
    return result;
}

TSaveOutcome SaveToStream(const TSpectrumFile& file, std::string_view fileName,
                          TFileTypeId fileType, TPrompt& prompt, TProgress* progress,
                          const TAudioOutput& audio, bool spliceBlockData) {
    return SaveAsFileType(file, fileName, SaveTypeOf(fileName, fileType), prompt, progress, audio,
                          spliceBlockData);
}

TSaveOutcome SaveAsFileType(const TSpectrumFile& file, std::string_view fileName, TFileTypeId type,
                            TPrompt& prompt, TProgress* progress, const TAudioOutput& audio,
                            bool spliceBlockData) {
    TSaveOutcome outcome;
    TFileWriter writer = WriterOf(type);
    if (!writer) {
        std::string extension = ExtensionOfName(fileName);
        outcome.message = "*." + extension +
                          "-files cannot be saved directly! Try saving to another file format.";
        return outcome;
    }
    TWriteRequest request{std::string(fileName), type, progress, &prompt};
    request.audioSampleRate = audio.sampleRate;
    request.audioBitsPerSample = audio.bitsPerSample;
    if (spliceBlockData) request.splices = &outcome.splices;
    // Most formats take about the blocks' data plus a little per block: the
    // output is sized once for that instead of growing while it is written.
    std::size_t expected = 4096;
    for (int index = 0; index < file.Count(); ++index)
        expected += static_cast<std::size_t>(std::max(0, file.GetBlockLength(index))) + 64;
    TByteBuffer bytes;
    ReserveLargeBuffer(bytes, expected);
    bool converted = false;
    TFormatResult result = WriteAsFileType(file, type, bytes, request, &converted);
    if (progress) progress->SetPosition(0);
    // An empty file is no valid file of any type but TAP (a tape of no
    // records): a writer that found nothing to write has failed.
    if (result.ok && bytes.empty() && outcome.splices.Empty() && type != ftTap) {
        result.ok = false;
        if (result.message.empty()) result.message = kNothingToSaveMessage;
    }
    outcome.code = result.code;
    if (!result.ok) {
        outcome.message = result.message;
        return outcome;
    }
    if (result.notConvertible &&
        prompt.Ask(NotConvertibleQuestion(result), TPromptButtons::YesCancel) != TPromptAnswer::Yes)
        return outcome;
    outcome.type = type;
    outcome.bytes = std::move(bytes);
    outcome.writtenImage = std::move(result.writtenImage);
    outcome.listConverted = converted;
    return outcome;
}
