// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the preview panel shows for a block: a BASIC program's listing with
// its variables, a picture, the bytes as a hex and text dump, or the values
// of an item without data. The window draws it; this decides and words it.

#include "model/spectrumfile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TPreviewKind { Nothing, Basic, Picture, Bytes, Values, Disassembly };

// Bytes per line of the dump.
inline constexpr std::size_t kDumpBytesPerLine = 16;

// The BASIC listing (program lines, then variables) of row, in the core's
// single-byte text; empty when the row holds no BASIC.
std::vector<std::string> PreviewBasicLines(const TSpectrumFile& file, int row);

// Whether the row shows as a picture (a screen or a decodable picture block).
bool PreviewHasPicture(const TSpectrumFile& file, int row);

// The kind shown for row; the picture test is the costly one and comes after BASIC.
TPreviewKind PreviewKindOf(const TSpectrumFile& file, int row);

// The number of dump lines for size bytes.
std::size_t DumpLineCount(std::size_t size);
// One dump line: the offset from start (4 or more hex digits), 16 bytes in
// hex, and the same as text with unprintable bytes shown as ".".
std::string DumpLine(std::span<const std::uint8_t> data, std::size_t line);

// The lines of an item's values: its name and info texts and every value.
std::vector<std::string> PreviewValueLines(const TSpectrumFile& file, int row);
