// SPDX-License-Identifier: GPL-3.0-or-later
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

enum class TSnaResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    No48kBlock = 3,
    InvalidStackPointer = 4,
    InvalidPageCount = 5,
    InvalidFileSize = 6,
    PageReadError = 7,
    MissingStandardRegisters = 8,
    MissingSpecialRegisters = 9,
    Missing48kArea = 10,
    CannotPushPc = 11,
    InternalError = 12,
    WriteError = 13,
    MissingBank = 14,
    BankSize = 15,
    SpecialPaging = 16,
    Count,
};

inline constexpr std::size_t kSnaHeaderSize = 27;
inline constexpr std::size_t kSna48kFileSize = 49179;
// The 48K part, 4 bytes of 128K state and the other five RAM banks; with
// the paged bank repeated when it is not bank 0, 2 or 5, six.
inline constexpr std::size_t kSna128kFileSize = 131103;
inline constexpr std::size_t kSna128kFullFileSize = 147487;
inline constexpr std::string_view kTrDosCaption = "TR-DOS paged?";

// Appends the file information items, the machine-state items and the
// memory. Blocks appended before a failure stay.
TSnaResult LoadSNA(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                   std::string_view crcText, std::int64_t fileSize);
// Rebuilds a 48K or 128K SNA from the items of the whole list; the list is
// never changed. A +2A/+3 list in normal paging is written as a 128K file;
// notKept, when given, then tells what the file loses (the port 1FFDh state),
// and stays empty otherwise.
TSnaResult SaveSNA(const TSpectrumFile& file, TByteBuffer& out, std::string* notKept = nullptr);

std::string SnaMessage(TSnaResult code);

TFormatResult ReadSnaFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteSnaFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
