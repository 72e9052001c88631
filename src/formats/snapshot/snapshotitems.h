#pragma once
// Block types of the machine-state items that snapshot readers append and
// writers look for again, and the Yes/No texts those items show.

#include <cstddef>
#include <optional>
#include <string_view>

enum TSnapshotBlockType : int {
    btMemorySections = 10, // first of the memory section types 10..18
    btRegisters = 86,      // A, F, BC, DE, HL
    btAltRegisters = 87,   // A', F', BC', DE', HL'
    btIndexRegisters = 88, // I, R, IX, IY, SP
    btProgramCounter = 89,
    btInterruptMode = 90,
    btIff1 = 91,
    btIff2 = 92,
    btBorderColour = 93,
    btPort7FFD = 100,
    btPortFFFD = 101,
    btAyRegisters = 102,
    btHardwareType = 103,
    btPokeItem = 106,       // "  POKE %d , %d"
    btCaptionNumber = 107,  // caption, decimal value
    btCaptionText108 = 108, // caption, text value
    btCaptionText109 = 109,
    btCaptionText110 = 110,
    btCaptionText111 = 111,
    btPort1FFD = 172,
    btPagedRamBanks = 230,
};

// The memory image of 4000h-FFFFh that 48K snapshots hold.
inline constexpr unsigned kRamStart = 16384;
inline constexpr std::size_t k48kMemorySize = 49152;

inline constexpr std::string_view kNoText = "No";
inline constexpr std::string_view kYesText = "Yes";

inline std::string_view YesNoText(bool yes) {
    return yes ? kYesText : kNoText;
}

// 0 for "No", 1 for "Yes", nothing for any other text.
inline std::optional<int> ParseYesNo(std::string_view text) {
    if (text == kNoText) return 0;
    if (text == kYesText) return 1;
    return std::nullopt;
}
