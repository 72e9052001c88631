#pragma once
// The load and save dispatchers: a file's type from its name (and, when the
// name leads to the wrong reader, from its content), then the reader or
// writer of that type from the format table.

#include "formattable.h"

#include <string>
#include <string_view>

struct TLoadOutcome {
    TFileTypeId type = ftNone; // the type read, ftNone when the load failed
    TResultCode code;          // the reader's result code
    std::string message; // the reader's message, empty when it has none
};

// Reads bytes (the whole file) into file as the type found from fileName; a
// file the name's reader refuses is tried as every type whose content check
// accepts it. Blocks are appended inside one update bracket; a failed load
// leaves file as it was. The file ends unmodified.
TLoadOutcome LoadFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view fileName, const TLoadOptions& options,
                      TProgress* progress = nullptr, bool withFileCrc = true,
                      TPrompt* prompt = nullptr);

struct TSaveOutcome {
    TFileTypeId type = ftNone; // the type written, ftNone when the save failed or was declined
    TResultCode code;          // the writer's result code
    TByteBuffer bytes;
    // Block data the writer took by reference, standing between the bytes
    // (only when asked for; see splicedoutput.h).
    TSplicedOutput splices;
    std::string message; // why it failed, empty when declined or written
    // A disk image as written: the list keeps it once the bytes are on disk.
    std::unique_ptr<TDiskImage> writtenImage;
};

// A writer that produced nothing without a message of its own.
inline constexpr std::string_view kNothingToSaveMessage =
    "None of the blocks can be saved in this file type!";

inline constexpr std::string_view kNotConvertibleQuestion =
    "One or more blocks cannot be converted. Saving anyway?";

// How tape audio is written: 0 for the writer's defaults.
struct TAudioOutput {
    std::int64_t sampleRate = 0;
    int bitsPerSample = 0;
};

// The type a save under fileName writes: fileType when the name carries one
// of its extensions (a .dsk name may be an MGT/+D image), else the name's type.
TFileTypeId SaveTypeOf(std::string_view fileName, TFileTypeId fileType);

// Builds the file content for fileName. fileType, when non-zero and one of
// whose extensions the name carries, is the type written (a .dsk name may be
// an MGT/+D image); otherwise the type follows the name. Blocks that cannot
// be converted are reported through the prompt, and only Yes saves them.
// With spliceBlockData the outcome may take block data by reference (its
// splices): for a caller that writes the file at once while the list stands.
TSaveOutcome SaveToStream(const TSpectrumFile& file, std::string_view fileName,
                          TFileTypeId fileType, TPrompt& prompt, TProgress* progress = nullptr,
                          const TAudioOutput& audio = {}, bool spliceBlockData = false);
// The same with the type given outright, whatever the name says.
TSaveOutcome SaveAsFileType(const TSpectrumFile& file, std::string_view fileName,
                            TFileTypeId fileType, TPrompt& prompt, TProgress* progress = nullptr,
                            const TAudioOutput& audio = {}, bool spliceBlockData = false);
