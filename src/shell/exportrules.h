#pragma once
// Which kinds of file a block can be exported as: its stored bytes written
// unchanged, offered only where the bytes are already such a file.

#include "model/filetypes.h"
#include "model/spectrumfile.h"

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
// picture block of that type.
bool CanExportBlockAs(const TSpectrumFile& file, int row, TFileTypeId fileType);
// The export kind of a file type; nullptr when no export writes it.
const TExportKind* ExportKindOfFileType(TFileTypeId fileType);
