// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run-length packing of Z80 snapshot pages (EDh EDh count byte), shared
// by the Z80 and SLT readers.

#include "model/spectrumfile.h"

#include <cstdint>
#include <optional>
#include <span>

// Decodes packed. With endMarker, decoding stops at 00h EDh EDh 00h. The
// output never grows past limit: a stream that would give more yields
// nothing, so a lying stream cannot make the reader allocate more than the
// caller can use.
std::optional<TByteBuffer> DecodeZ80Block(std::span<const std::uint8_t> packed, bool endMarker,
                                          std::size_t limit);
