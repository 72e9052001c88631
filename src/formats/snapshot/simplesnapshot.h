// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the read-only snapshot formats with fixed layouts: field
// access at fixed offsets, the memory block, and their common messages.

#include "model/filetypes.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Fields of a fixed-size part of a file, read at offsets from its start.
// An offset outside the part reads as 0; callers check the part's size first.
class TLayoutReader {
  public:
    explicit TLayoutReader(std::span<const std::uint8_t> part) : part_(part) {}
    unsigned Byte(std::size_t offset) const;
    unsigned Word(std::size_t offset) const;   // little-endian
    unsigned WordBE(std::size_t offset) const; // big-endian
    std::uint32_t Long(std::size_t offset) const;

  private:
    std::span<const std::uint8_t> part_;
};

// Appends the "Standard data" block with the memory at address.
void AddMemoryBlock(TSpectrumFile& file, std::span<const std::uint8_t> memory, int address);

// Result codes of the ACH, SIT and SNP readers.
enum class TSimpleSnapshotResult : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    Count,
};
std::string SimpleSnapshotMessage(TSimpleSnapshotResult code);

// ACH, SIT and SNP files are a part of registers and the memory, of fixed
// sizes and in a fixed order. The loader adds the file's items, takes the two
// parts (a shorter file is an unexpected end), lets the format read its
// part, and adds the memory block last.
struct TFixedSnapshotLayout {
    TFileTypeId fileType;
    std::size_t registerPartSize;
    std::size_t memorySize;
    bool registersFirst;
    int memoryAddress;
};
// Adds the register blocks, and whatever else the part holds, to file.
using TRegisterPartReader = void (*)(TSpectrumFile& file, const TLayoutReader& part);
TSimpleSnapshotResult LoadFixedSnapshot(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                        std::string_view crcText, std::int64_t fileSize,
                                        const TFixedSnapshotLayout& layout,
                                        TRegisterPartReader readRegisters);

// A reader result with the message for the code (empty for success).
TFormatResult SnapshotReadResult(TResultCode code, std::string message);
// A reader result for the formats that report only success or failure.
TFormatResult SilentReadResult(bool ok);
