// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one format table: for every format its file type, reader, writer and
// content check. The load and save dispatch, the file dialogs, the command
// line's type list, the fuzz targets and the tests all read it.

#include "model/filetypes.h"
#include "model/formatcontract.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What sets an archive kind apart: an archive or compressed file the program
// looks into (or says it cannot) instead of reading it as a Spectrum file.
struct TArchiveKind {
    std::string_view name; // as a message names a kind not read: "ARJ", "ZOO"
    bool read = false;     // read through the archive library; else only recognised
    bool singleFile = false; // one file packed alone: "game.tap.gz" holds "game.tap"
    // Names of a kind the file type table has no type for ("7z", "zst"):
    // archives by name all the same, though not listed as file types.
    std::array<std::string_view, 2> extensions{};
    // The desktop's types of its files, which the program is offered for.
    std::array<std::string_view, 2> mimeTypes{};
};

struct TFormatDescriptor {
    TFileTypeId fileType;      // the entry of the file type table: name filter and extensions;
                               // ftNone for an archive kind without a type of its own
    TFileReader reader;        // nullptr: the type cannot be read
    TFileWriter writer;        // nullptr: the type cannot be written
    TContentCheck contentCheck; // nullptr: the type is known by its name only
    // Texts a file of the type starts with, for the desktop's type detection;
    // empty where the format has no signature of its own.
    std::array<std::string_view, 2> signatures{};
    // The medium whose headers the format's files carry (THeaderFamily);
    // a list saved as the type gets its headers converted to them.
    int headerFamily = 0;
    // Of an archive kind (name not empty): it is looked into, not read.
    TArchiveKind archive{};

    bool IsArchiveKind() const { return !archive.name.empty(); }
};

const std::vector<TFormatDescriptor>& FormatTable();
// Whether a type's files are pictures of the desktop's kinds (BMP, GIF,
// JPEG, PNG), which the desktop's image readers decode.
bool IsPictureFileType(TFileTypeId fileType);
// The type's descriptor, or nullptr when no format handles it.
const TFormatDescriptor* FindFormat(TFileTypeId fileType);
TFileReader ReaderOf(TFileTypeId fileType);
// The header family of a file type; hfNone for types of no storage medium.
int HeaderFamilyOfFileType(TFileTypeId fileType);
TFileWriter WriterOf(TFileTypeId fileType);
bool IsWritableFileType(TFileTypeId fileType);
// The types the Save as dialog offers: every type with a writer.
const TFileTypeSet& SaveAsFileTypes();

// The type a name stands for in the load and save dispatch: the type of its
// extension, or for a hobeta name of another type letter than the table's
// ("$" and one character, such as "x.$m"), the hobeta code type, whose reader
// and writer keep any letter.
TFileTypeId DispatchTypeOfName(std::string_view fileName);

// The type a file of the type found from its name is read as, after the
// content and size rules; ftNone when such a file cannot be read.
TFileTypeId ResolveLoadType(TFileTypeId typeFromName, std::span<const std::uint8_t> bytes);
// The readable types whose content check accepts bytes, in table order.
std::vector<TFileTypeId> FileTypesByContent(std::span<const std::uint8_t> bytes);
