#pragma once
// The one list that ties file types to their readers and writers, and the
// content rules that decide between types sharing an extension.

#include "progress.h"
#include "userprompt.h"
#include "spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

struct TReadResult {
    bool ok = false;
    int code = 0;        // the format's own result code, 0 on success
    std::string message; // the format's message for the code, empty when it has none
};

struct TWriteRequest {
    std::string fileName;
    int fileType = 0;
    TProgress* progress = nullptr;
};

struct TWriteResult {
    bool ok = false;
    int code = 0;
    std::string message;
    bool notConvertible = false; // some blocks could not be represented and were left out
};

using TFileReader = TReadResult (*)(TSpectrumFile& file, const TReadRequest& request);
using TFileWriter = TWriteResult (*)(const TSpectrumFile& file, TByteBuffer& out,
                                     const TWriteRequest& request);

struct TFormatHandlers {
    int fileType;
    TFileReader reader; // nullptr: the type cannot be read
    TFileWriter writer; // nullptr: the type cannot be written
};

const std::vector<TFormatHandlers>& FormatHandlers();
TFileReader ReaderOf(int fileType);
TFileWriter WriterOf(int fileType);

// The type a file of the type found from its name is read as, after the
// content and size rules; 0 when such a file cannot be read.
int ResolveLoadType(int typeFromName, std::span<const std::uint8_t> bytes);
// A Warajevo tape: the first three 32-bit words are two offsets inside the file and -1.
bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes);
