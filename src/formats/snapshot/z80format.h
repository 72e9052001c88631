// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Z80 snapshots: a 30-byte register header, then either the packed or plain
// 48 KB (version 1) or an extension naming the hardware followed by 16 KB
// pages, each packed or stored (versions 2 and 3). Read only.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TByteReader;

enum class TZ80Result : int {
    Ok = 0,
    ReadError = 1,
    UnexpectedEnd = 2,
    UnpackError = 3,
    DecodeError = 4,
    Count,
};

inline constexpr std::size_t kZ80HeaderSize = 30;
// Where the first header keeps PC; 0 there means a later version's header follows.
inline constexpr std::size_t kZ80ProgramCounterOffset = 6;
// The lengths of the later versions' header extensions.
inline constexpr std::size_t kZ80Version2Extension = 23;
inline constexpr std::size_t kZ80Version3Extension = 54;
inline constexpr std::size_t kZ80Version3ExtensionWith1FFD = 55;

// The readers of each version, from the reader's position. With earlyStop the
// pages end as soon as the machine's set of pages was seen (an SLT file's
// level data follow). Blocks appended before a failure stay.
TZ80Result ReadZ80Version3(TSpectrumFile& file, TByteReader& reader, bool earlyStop);
TZ80Result ReadZ80Version2(TSpectrumFile& file, TByteReader& reader, bool earlyStop);
TZ80Result ReadZ80Version1(TSpectrumFile& file, TByteReader& reader);

// Appends the file information items and the snapshot, trying version 3,
// then 2, then 1; the result is that of the last one tried.
TZ80Result ReadZ80Snapshot(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                           std::string_view crcText, std::int64_t fileSize);

std::string Z80Message(TZ80Result code);

TFormatResult ReadZ80File(TSpectrumFile& file, const TReadRequest& request);
