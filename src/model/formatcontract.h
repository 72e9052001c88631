#pragma once
// What a format reader or writer is given and what it gives back. The formats
// implement this contract; the format table ties file types to them.

#include "diskimage.h"
#include "progress.h"
#include "spectrumfile.h"
#include "userprompt.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
    int fileType = 0;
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
    int fileType = 0;
    TProgress* progress = nullptr;
    // Where a writer may ask the user (a disk writer whose kept image no
    // longer fits the blocks); none: the writer decides without asking.
    TPrompt* prompt = nullptr;
};

// The outcome of every read and write: the format's own code and message,
// kept by the dispatchers so that callers can tell one failure from another.
struct TFormatResult {
    bool ok = false;
    int code = 0;        // the format's own result code, 0 on success
    std::string message; // the format's message for the code, empty when it has none
    std::string detail;  // more about a failure, such as the system's error text
    bool notConvertible = false; // writers: some blocks could not be represented
    // Disk writers: the image as written, which the list keeps once the file
    // is safely on disk (the list itself is read-only while it is written).
    std::unique_ptr<TDiskImage> writtenImage;
};

using TFileReader = TFormatResult (*)(TSpectrumFile& file, const TReadRequest& request);
using TFileWriter = TFormatResult (*)(const TSpectrumFile& file, TByteBuffer& out,
                                      const TWriteRequest& request);
// Whether bytes look like a file of a format, whatever the file is called.
using TContentCheck = bool (*)(std::span<const std::uint8_t> bytes);
