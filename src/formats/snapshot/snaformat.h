#pragma once
// SNA snapshots: a 27-byte register header and the 48 KB of RAM from 4000h;
// the 128K variant adds PC, the port 7FFDh value, the TR-DOS flag and the
// RAM banks not paged in. A 48K file keeps its PC on the stack.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum TSnaResult : int {
    snaOk = 0,
    snaReadError = 1,
    snaUnexpectedEnd = 2,
    snaNo48kBlock = 3,
    snaInvalidStackPointer = 4,
    snaInvalidPageCount = 5,
    snaInvalidFileSize = 6,
    snaPageReadError = 7,
    snaMissingStandardRegisters = 8,
    snaMissingSpecialRegisters = 9,
    sna48kAreaMissing = 10,
    snaCannotPushPc = 11,
    snaInternalError = 12,
    snaWriteError = 13,
    snaMissingBank = 14,
    snaBankSize = 15,
    snaSpecialPaging = 16,
};

inline constexpr std::size_t kSnaHeaderSize = 27;
inline constexpr std::size_t kSna48kFileSize = 49179;
inline constexpr std::string_view kTrDosCaption = "TR-DOS paged?";

// Appends the file information items, the machine-state items and the
// memory. Blocks appended before a failure stay.
int LoadSNA(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
            std::int64_t fileSize);
// Rebuilds a 48K or 128K SNA from the items of the whole list; the list is
// never changed. A +2A/+3 list in normal paging is written as a 128K file;
// notKept, when given, then tells what the file loses (the port 1FFDh state),
// and stays empty otherwise.
int SaveSNA(const TSpectrumFile& file, TByteBuffer& out, std::string* notKept = nullptr);

std::string SnaMessage(int code);

TFormatResult ReadSnaFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteSnaFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
