#pragma once
// The load and save dispatchers: a file's type from its name (and content),
// then the reader or writer of that type.

#include "formatregistry.h"
#include "userprompt.h"

#include <string>
#include <string_view>

struct TLoadOutcome {
    int type = 0;        // the type read, 0 when the load failed
    std::string message; // the reader's message, empty when it has none
};

// Reads bytes (the whole file) into file as the type found from fileName.
// Blocks are appended inside one update bracket; the file ends unmodified.
TLoadOutcome LoadFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                      std::string_view fileName, const TLoadOptions& options,
                      TProgress* progress = nullptr, bool withFileCrc = true,
                      TPrompt* prompt = nullptr);

struct TSaveOutcome {
    int type = 0; // the type written, 0 when the save failed or was declined
    TByteBuffer bytes;
    std::string message; // why it failed, empty when declined or written
};

// A writer that produced nothing without a message of its own.
inline constexpr std::string_view kNothingToSaveMessage =
    "None of the blocks can be saved in this file type!";

inline constexpr std::string_view kNotConvertibleQuestion =
    "One or more blocks cannot be converted. Saving anyway?";

// Builds the file content for fileName. fileType, when non-zero and one of
// whose extensions the name carries, is the type written (a .dsk name may be
// an MGT/+D image); otherwise the type follows the name. Blocks that cannot
// be converted are reported through the prompt, and only Yes saves them.
TSaveOutcome SaveToStream(const TSpectrumFile& file, std::string_view fileName, int fileType,
                          TPrompt& prompt, TProgress* progress = nullptr);
// The same with the type given outright, whatever the name says.
TSaveOutcome SaveAsFileType(const TSpectrumFile& file, std::string_view fileName, int fileType,
                            TPrompt& prompt, TProgress* progress = nullptr);
