// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a format reader or writer is given and what it gives back. The formats
// implement this contract; the format table ties file types to them.

#include "diskimage.h"
#include "filetypes.h"
#include "progress.h"
#include "spectrumfile.h"
#include "splicedoutput.h"
#include "userprompt.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

struct TLoadOptions {
    bool special = false;
    bool implodeTzxGroups = true;
    bool pzxCompatibility = true;
    bool showMessages = true;
};

// What a reader gets: the whole file, its name and the type it is read as.
struct TReadRequest {
    std::span<const std::uint8_t> bytes;
    std::string fileName;
    TFileTypeId fileType = ftNone;
    std::string crcText; // 8 hex digits, or empty
    std::int64_t fileSize = 0;
    TLoadOptions options;
    TProgress* progress = nullptr;
    // Where a reader may ask the user (for example to load a damaged file
    // anyway); none: the reader decides without asking.
    TPrompt* prompt = nullptr;
};

struct TWriteRequest {
    std::string fileName;
    TFileTypeId fileType = ftNone;
    TProgress* progress = nullptr;
    // Where a writer may ask the user (a disk writer whose kept image no
    // longer fits the blocks); none: the writer decides without asking.
    TPrompt* prompt = nullptr;
    // Samples per second of audio output; 0: the audio writer's default.
    std::int64_t audioSampleRate = 0;
    int audioBitsPerSample = 0; // 8 or 16; 0: the default
    // Where a writer may mark block data it takes by reference instead of
    // copying it (see splicedoutput.h); none: every byte goes to the buffer.
    TSplicedOutput* splices = nullptr;
};

// A format's own result code (0 success). Each format numbers its codes in
// an enumeration of its own; this type takes any of them but not a plain
// number, a block type or a file type, so that one cannot stand for another.
class TResultCode {
  public:
    constexpr TResultCode() = default;
    template <typename Code>
    requires(std::is_enum_v<Code> && !std::is_same_v<Code, TBlockTypeId> &&
             !std::is_same_v<Code, TFileTypeId>) constexpr TResultCode(Code code)
        : number_(static_cast<int>(code)) {}
    // A code that arrives as a number (a stored state, a message).
    static constexpr TResultCode OfNumber(int number) {
        TResultCode code;
        code.number_ = number;
        return code;
    }
    constexpr int Number() const { return number_; }
    friend constexpr bool operator==(TResultCode, TResultCode) = default;

  private:
    int number_ = 0;
};

// The codes of the readers and writers that tell only success or failure
// (their message, when they give one, is their own text).
enum class TPlainResult : int {
    Ok = 0,
    Failed = 1,
};

// The outcome of every read and write: the format's own code and message,
// kept by the dispatchers so that callers can tell one failure from another.
struct TFormatResult {
    bool ok = false;
    TResultCode code;    // the format's own result code, 0 on success
    std::string message; // the format's message for the code, empty when it has none
    std::string detail;  // more about a failure, such as the system's error text
    bool notConvertible = false; // writers: some blocks could not be represented
    // Writers: what else the file cannot keep (machine state the format has
    // no place for), told with the not-convertible question; empty when only
    // blocks are left out.
    std::string notConvertibleReason;
    // Disk writers: the image as written, which the list keeps once the file
    // is safely on disk (the list itself is read-only while it is written).
    std::unique_ptr<TDiskImage> writtenImage;
};

using TFileReader = TFormatResult (*)(TSpectrumFile& file, const TReadRequest& request);
using TFileWriter = TFormatResult (*)(const TSpectrumFile& file, TByteBuffer& out,
                                      const TWriteRequest& request);
// Whether bytes look like a file of a format, whatever the file is called.
using TContentCheck = bool (*)(std::span<const std::uint8_t> bytes);
