// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KOT map files of the Kolorist painter: read into the base KOL picture
// block and, per map element, a position list block and the element's KOL
// picture block; written from such blocks again.

#include "kottext.h"
#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

TKotResult ReadKotFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText);
// The KOT text of the list (nothing is appended on failure). The text is read
// back before it is given out, so a map no reader takes is never written.
TKotResult WriteKotFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible);

TFormatResult ReadKotFileRequest(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteKotFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest& request);
