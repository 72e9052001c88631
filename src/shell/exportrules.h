// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which kinds of file a block can be exported as, and the bytes written: the
// block's stored bytes where they already are such a file (binary, a 6912-byte
// screen as SCR, a picture block as its own kind), and for a screen block the
// picture of its drawn screen as PNG, GIF, BMP, JPG or KOL.

#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <optional>
#include <string>
#include <vector>

struct TExportKind {
    const char* action; // the main window's action
    TFileTypeId fileType; // the file type whose dialog filter the export uses
};

// The export menu's actions in menu order.
const std::vector<TExportKind>& ExportKinds();
// The type word of a picture block ("PNG", ...), upper case; empty for any other block.
std::string BlockPictureWord(const TSpectrumFile& file, int row);
// Whether the export menu offers fileType for the block at row: binary for
// any block with data, screen for exactly 6912 bytes, a picture file for a
// picture block of that type, and PNG, GIF, BMP, JPG and KOL for a block the
// program draws as a screen.
bool CanExportBlockAs(const TSpectrumFile& file, int row, TFileTypeId fileType);
// Whether that export writes the drawn screen (not the stored bytes).
bool ExportsDrawnScreen(const TSpectrumFile& file, int row, TFileTypeId fileType);
// The export kind of a file type; nullptr when no export writes it.
const TExportKind* ExportKindOfFileType(TFileTypeId fileType);

// The file an export writes; nullopt (with the reason in message) when the
// kind is not offered for the block or the picture cannot be made.
struct TExportOutput {
    std::optional<TByteBuffer> bytes;
    std::string message;
};
TExportOutput ExportBlockBytes(const TSpectrumFile& file, int row, TFileTypeId fileType);
