/*
 * Loads a whole file's bytes into a block list through the reader of the type found from the name
 * and the content, and builds a saved file's bytes through the writer of a given type. LoadFile
 * fills a read request with the bytes, name, optional CRC text, options, progress and prompt, then
 * runs the reader inside one update bracket on the file. SaveToStream settles which type to write
 * and hands on to SaveAsFileType, which sizes the output, runs the writer and asks the prompt when
 * blocks could not be converted. Both put the progress back to 0 when the reader or writer
 * returns.
 */
#include "loadsave.h"

#include "crc32.h"
#include "filetypes.h"
#include "textnumbers.h"

#include <algorithm>

TLoadOutcome LoadFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view fileName, const TLoadOptions& options,
                      TProgress* progress, bool withFileCrc, TPrompt* prompt) {
    TLoadOutcome outcome;
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = fileName;
    if (withFileCrc) {
        // The file may already know the CRC of these bytes; only when it does not are they hashed,
        // and the reader gets the CRC as eight hex digits.
        std::optional<std::uint32_t> known = file.SourceCrc(bytes);
        request.crcText = HexText(known ? *known : Crc32(bytes), 8);
    }
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options = options;
    request.progress = progress;
    // Without showMessages the reader gets no prompt at all, so it cannot ask the user anything.
    request.prompt = options.showMessages ? prompt : nullptr;

    TReadResult result;
    {
        TUpdateGuard guard(file);
        int type = ResolveLoadType(FileTypeOfName(fileName), bytes);
        request.fileType = type;
        TFileReader reader = ReaderOf(type);
        if (reader) {
            result = reader(file, request);
            // outcome.type stays 0 unless the reader reports ok, which is how callers tell a
            // failed load.
            if (result.ok) outcome.type = type;
        } else if (type == 0 && FileTypeOfName(fileName) != 0) {
            // A type of 0 while the name alone names a type is reported as a size that does not
            // fit that type.
            result.message = "The file cannot be read: its size does not fit its type.";
        } else {
            result.message = "Files of this type cannot be read.";
        }
    }
    if (progress) progress->SetPosition(0);
    outcome.message = result.message;
    // Runs after the update bracket has closed and whether or not the read succeeded.
    file.SetModified(false);
    return outcome;
}

TSaveOutcome SaveToStream(const TSpectrumFile& file, std::string_view fileName, int fileType,
                          TPrompt& prompt, TProgress* progress) {
    // Re-detecting the type from a shared extension would pick the wrong
    // writer (a .dsk MGT/+D image is not a +3 disk), so a fitting known type wins.
    int type = (fileType != 0 && NameFitsFileType(fileName, fileType)) ? fileType
                                                                       : FileTypeOfName(fileName);
    return SaveAsFileType(file, fileName, type, prompt, progress);
}

TSaveOutcome SaveAsFileType(const TSpectrumFile& file, std::string_view fileName, int type,
                            TPrompt& prompt, TProgress* progress) {
    TSaveOutcome outcome;
    TFileWriter writer = WriterOf(type);
    if (!writer) {
        std::string extension = ExtensionOfName(fileName);
        outcome.message = "*." + extension +
                          "-files cannot be saved directly! Try saving to another file format.";
        return outcome;
    }
    TWriteRequest request{std::string(fileName), type, progress};
    // Most formats take about the blocks' data plus a little per block: the
    // output is sized once for that instead of growing while it is written.
    std::size_t expected = 4096;
    // Worked example: blocks of length 100, 0 and -1 give 4096 + 164 + 64 + 64 = 4388; negative
    // lengths count as 0.
    for (int index = 0; index < file.Count(); ++index)
        expected += static_cast<std::size_t>(std::max(0, file.GetBlockLength(index))) + 64;
    TByteBuffer bytes;
    bytes.reserve(expected);
    TWriteResult result = writer(file, bytes, request);
    if (progress) progress->SetPosition(0);
    // A failed writer leaves type 0 and no bytes, with the writer's own message.
    if (!result.ok) {
        outcome.message = result.message;
        return outcome;
    }
    // Anything but Yes returns type 0, no bytes and an empty message, which is how a declined save
    // differs from a failed one.
    if (result.notConvertible &&
        prompt.Ask(kNotConvertibleQuestion, TPromptButtons::YesCancel) != TPromptAnswer::Yes)
        return outcome;
    outcome.type = type;
    outcome.bytes = std::move(bytes);
    return outcome;
}
