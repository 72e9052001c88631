// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture files (BMP, GIF, JPEG, PNG and the painter's KOL and KOT files)
// kept whole and unchanged as one "Picture data" block, named by the type.

#include "model/formatcontract.h"

#include <cstdint>
#include <span>
#include <string>

// The type word a picture block of a file type carries ("BMP", "GIF", ...);
// empty for a type that is no picture file.
std::string PictureTypeWord(TFileTypeId fileType);

// Reads the whole file into one picture block after the file information
// items; a type that is no picture file fails with "No picture format!".
TFormatResult ReadPictureFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                              TFileTypeId fileType, std::string_view crcText);
// The format table's entry for BMP, GIF, JPG and PNG files.
TFormatResult ReadPictureFileRequest(TSpectrumFile& file, const TReadRequest& request);
