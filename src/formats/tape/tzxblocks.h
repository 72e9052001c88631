// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/spectrummemory.h"
#pragma once
// TZX block IDs and the block types the TZX reader and writer turn them
// into and back, with the standard timing a block without its own gets.

#include "model/blocktypes.h"

#include <cstdint>
#include <string_view>

inline constexpr std::string_view kTzxSignature = "ZXTape!";
inline constexpr std::uint8_t kTzxSignatureEnd = 0x1A;
inline constexpr std::size_t kTzxHeaderSize = 10;
inline constexpr int kTzxMajorVersion = 1;
inline constexpr int kTzxMinorOld = 13; // the 1.13 block set
inline constexpr int kTzxMinor120 = 20;
inline constexpr int kTzxMinor121 = 21;

enum TTzxBlockId : std::uint8_t {
    tzxStandardData = 0x10,
    tzxTurboData = 0x11,
    tzxPureTone = 0x12,
    tzxPulseSequence = 0x13,
    tzxPureData = 0x14,
    tzxDirectRecording = 0x15,
    tzxC64RomData = 0x16,
    tzxC64TurboData = 0x17,
    tzxCswRecording = 0x18,
    tzxGeneralizedData = 0x19,
    tzxPause = 0x20,
    tzxGroupStart = 0x21,
    tzxGroupEnd = 0x22,
    tzxJump = 0x23,
    tzxLoopStart = 0x24,
    tzxLoopEnd = 0x25,
    tzxCallSequence = 0x26,
    tzxReturn = 0x27,
    tzxSelect = 0x28,
    tzxStopIf48k = 0x2A,
    tzxSignalLevel = 0x2B,
    tzxText = 0x30,
    tzxMessage = 0x31,
    tzxArchiveInfo = 0x32,
    tzxHardwareType = 0x33,
    tzxEmulationInfo = 0x34,
    tzxCustomInfo = 0x35,
    tzxSnapshot = 0x40,
    tzxKansasCity = 0x4B,
    tzxGlue = 0x5A,
};

// Standard timing in T-states at 3.5 MHz.
inline constexpr int kStdPilotPulse = 2168;
inline constexpr int kStdHeaderPilotCount = 8063;
inline constexpr int kStdDataPilotCount = 3223;
inline constexpr int kStdSync1 = 667;
inline constexpr int kStdSync2 = 735;
inline constexpr int kStdZeroPulse = 855;
inline constexpr int kStdOnePulse = 1710;
inline constexpr int kStdUsedBits = 8;
inline constexpr int kStdPause = 1000;

// Custom info identifications the older block set gives a meaning.
inline constexpr std::string_view kCustomPokes = "POKEs";
inline constexpr std::string_view kCustomInstructions = "Instructions";
inline constexpr std::string_view kCustomQuilpad = "Quilpad document";
inline constexpr std::string_view kCustomPicture = "Picture";
inline constexpr std::string_view kCustomScreen = "Spectrum Screen";
inline constexpr std::size_t kCustomIdSize = 16;
