#pragma once
// Helpers shared by the read-only snapshot formats with fixed layouts: field
// access at fixed offsets, the memory block, and their common messages.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>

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
enum TSimpleSnapshotResult : int {
    ssOk = 0,
    ssReadError = 1,
    ssUnexpectedEnd = 2,
};
std::string SimpleSnapshotMessage(int code);

// A reader result with the message for the code (empty for success).
TFormatResult SnapshotReadResult(int code, std::string message);
// A reader result for the formats that report only success or failure.
TFormatResult SilentReadResult(bool ok);
