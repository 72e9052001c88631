#include "formats/loadsave.h"

#include "model/crc32.h"
#include "model/diskimage.h"
#include "model/filetypes.h"
#include "model/largebuffer.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

// Puts file back to the blocks and disk image it had before a failed read.
void RollBack(TSpectrumFile& file, int blockCount, const TDiskImage* diskImage) {
    while (file.Count() > blockCount) file.DeleteBlock(file.Count() - 1);
    if (file.DiskImage() != diskImage) file.SetDiskImage(nullptr);
}

TFormatResult ReadAs(TSpectrumFile& file, TReadRequest& request, TFileTypeId type) {
    request.fileType = type;
    int blockCount = file.Count();
    const TDiskImage* diskImage = file.DiskImage();
    TFormatResult result = ReaderOf(type)(file, request);
    if (!result.ok) RollBack(file, blockCount, diskImage);
    return result;
}

} // namespace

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
    {
        TUpdateGuard guard(file);
        TFileTypeId typeFromName = FileTypeOfName(fileName);
        TFileTypeId type = ResolveLoadType(typeFromName, bytes);
        if (ReaderOf(type)) {
            result = ReadAs(file, request, type);
            if (result.ok) outcome.type = type;
        } else if (type == ftNone && typeFromName != ftNone) {
            result.message = "The file cannot be read: its size does not fit its type.";
        } else {
            result.message = "Files of this type cannot be read.";
        }
        // A read the user stopped is not tried again as something else.
        bool stopped = progress && progress->Stopped();
        if (!result.ok && !stopped) {
            // Named wrongly: read it as what its content says it is. The
            // first reader's message stands when no other reader takes it.
            for (TFileTypeId candidate : FileTypesByContent(bytes)) {
                if (candidate == type) continue;
                TFormatResult second = ReadAs(file, request, candidate);
                if (!second.ok) continue;
                result = std::move(second);
                outcome.type = candidate;
                break;
            }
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
                                                                        : FileTypeOfName(fileName);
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
    TFormatResult result = writer(file, bytes, request);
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
        prompt.Ask(kNotConvertibleQuestion, TPromptButtons::YesCancel) != TPromptAnswer::Yes)
        return outcome;
    outcome.type = type;
    outcome.bytes = std::move(bytes);
    outcome.writtenImage = std::move(result.writtenImage);
    return outcome;
}
