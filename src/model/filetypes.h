// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file types: filter descriptions, extensions, category masks, and the
// file-dialog filter and pattern texts built from them.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Category bits of a file type's mask.
enum TFileCategory : unsigned {
    fcSupportedEntry = 0x0001, // filter builder flag: the "All supported files" entry
    fcSnapshot = 0x0002,
    fcTape = 0x0004,
    fcDisk = 0x0008,
    fcMicrodrive = 0x0010,
    fcPicture = 0x0020,
    fcScreen = 0x0040,
    fcCharacterSet = 0x0080,
    fcBasicProgram = 0x0100,
    fcBasin = 0x0200,
    fcText = 0x0400,
    fcArchive = 0x0800,
    fcSpectrum = 0x1000,
    fcAllFilesEntry = 0x2000, // filter builder flag: "All files (*.*)"
};

// Every file type by name, generated from the file type table.
enum TFileTypeId : int {
    ftNone = 0,
#define FILE_TYPE(number, identifier, ...) ft##identifier = number,
#include "filetypetable.inc"
#undef FILE_TYPE
};

// The types are numbered 1, 2, ... in the order of the table's lines.
inline constexpr int kFileTypeCount = 0
#define FILE_TYPE(...) +1
#include "filetypetable.inc"
#undef FILE_TYPE
    ;

struct TFileTypeEntry {
    TFileTypeId number;
    const char* description;
    std::vector<std::string> extensions; // lower case, without dot
    unsigned mask;
    bool offeredByOpen;
    const char* identifier; // the name after "ft" of the type's constant
};

bool IsValidFileType(int number);
// The type a number read from settings or typed by the user stands for;
// ftNone for a number that is no file type.
TFileTypeId FileTypeOfNumber(int number);
// Every file type, in number order.
const std::vector<TFileTypeId>& AllFileTypes();
// Entry 1..kFileTypeCount; an empty entry (number 0) otherwise.
const TFileTypeEntry& FileTypeEntry(TFileTypeId type);

// The extension of a file name, lower case, without the dot ("" when none).
std::string ExtensionOfName(std::string_view fileName);
// The first type, in number order, whose extensions hold the name's extension; 0 if none.
TFileTypeId FileTypeOfName(std::string_view fileName);
// The OR of the masks of every type holding the name's extension.
unsigned CategoriesOfName(std::string_view fileName);
// Whether the name's extension is one of the type's extensions.
bool NameFitsFileType(std::string_view fileName, TFileTypeId type);

using TFileTypeSet = std::set<TFileTypeId>;

// The filter text of a file dialog: "desc|patterns|desc|patterns...".
std::string BuildFilter(const TFileTypeSet& types, unsigned flags, bool openFlagFilter);
// "*.ext;*.ext..." of every wanted type ("*.*" alone with fcAllFilesEntry).
std::string BuildPatterns(const TFileTypeSet& types, unsigned flags);

// What a file dialog is prepared with.
struct TFileDialogSetup {
    std::string proposedName;
    std::string filter;
    int filterIndex = 1; // 1-based
    std::string defaultExtension;
};

class TSpectrumFileName;
TFileDialogSetup PrepareFileDialog(const TSpectrumFileName& name, const TFileTypeSet& types,
                                   unsigned flags);

// The flags the program's dialogs use.
inline constexpr unsigned kOpenDialogFlags = 0x1801;
inline constexpr unsigned kArchiveMemberFlags = 0x1001;

// The filter description without everything from its first "(" on.
std::string FileTypeShortDescription(TFileTypeId type);

class TSpectrumFile;
// The "FILE TYPE" item, and with withInfo the "FILE INFO" item, for a file type.
void AddFileInfoItems(TSpectrumFile& file, TFileTypeId fileType, std::string_view crcText,
                      bool withInfo, std::int64_t size);
// The same followed by a "  Version" item.
void AddFileInfoItems(TSpectrumFile& file, TFileTypeId fileType, std::string_view crcText,
                      bool withInfo, std::int64_t size, std::string_view versionText);
