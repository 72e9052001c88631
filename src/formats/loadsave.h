// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The load and save dispatchers: a file's type from its name (and, when the
// name leads to the wrong reader, from its content), then the reader or
// writer of that type from the format table.

#include "formattable.h"

#include <string>
#include <string_view>
#include <vector>

struct TLoadOutcome {
    TFileTypeId type = ftNone; // the type read, ftNone when the load failed
    TResultCode code;          // the reader's result code
    std::string message; // the reader's message, empty when it has none
    // The load stopped at its memory budget (see model/loadbudget.h); the
    // message names the limit.
    bool overBudget = false;
};

// The types a file is tried as, in this order: the types whose signature the
// file starts with (and whose content check accepts it), the type its name
// gives (as the content and size rules resolve it), then every other type
// whose content check accepts the bytes; only types that can be read.
// Loading a file and keeping the blocks of a damaged one both go by it, so
// that a misnamed file is taken for the same thing wherever it is read.
std::vector<TFileTypeId> LoadTypeCandidates(std::string_view fileName,
                                            std::span<const std::uint8_t> bytes);

// Reads bytes (the whole file) as each of its candidate types (above) until
// a reader takes it. When none does, the message is that of the first type
// tried if the file's signature or name gave it. Blocks are appended inside
// one update bracket; a failed load leaves file as it was. The file ends
// unmodified. The load runs under the budget of the load around it, or else
// a budget of its own; past it the load fails with the budget's message.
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
    // The headers were converted to the type's medium: the file holds other
    // blocks than the list.
    bool listConverted = false;
};

// A writer that produced nothing without a message of its own.
inline constexpr std::string_view kNothingToSaveMessage =
    "None of the blocks can be saved in this file type!";

// Asked when a writer could not represent everything; a reason the writer
// gives (TFormatResult::notConvertibleReason) follows it after an empty line.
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

// Runs the writer of fileType over file, its headers first converted to the
// type's storage medium when they belong to another (see mediaconversion.h).
// nullptr splices in the request when a converted list is written.
// converted, when given, tells whether the list was converted.
TFormatResult WriteAsFileType(const TSpectrumFile& file, TFileTypeId fileType, TByteBuffer& out,
                              TWriteRequest request, bool* converted = nullptr);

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
