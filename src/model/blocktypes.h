// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block type table: 294 display formats indexed by block type, the fixed
// type sets the program tests against, and the RAM page type mapping.

#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr int kBlockTypeCount = 294;
inline constexpr int kMaxBlockType = kBlockTypeCount - 1;

// Every block type by name, generated from the block type table.
enum TBlockTypeId : int {
#define BLOCK_TYPE(number, identifier, ...) bt##identifier = number,
#include "blocktypetable.inc"
#undef BLOCK_TYPE
};

struct TBlockTypeFormat {
    const char* name; // nullptr: the type has no format
    const char* info; // nullptr: no info part
};

bool IsValidBlockType(int number);
// The type a number read from a file or typed by the user stands for, once
// IsValidBlockType has accepted it; btNone for any other number.
TBlockTypeId BlockTypeOfNumber(int number);
// The raw table entry; both parts are nullptr outside 0..293.
TBlockTypeFormat BlockTypeFormatParts(TBlockTypeId type);
// Name format + character 0 + info format (or the name format alone; empty
// for a type without a format).
const std::string& BlockTypeFormat(TBlockTypeId type);
bool BlockTypeHasFormat(TBlockTypeId type);

// A fixed set of block types, tested by value.
class TBlockTypeSet {
public:
    constexpr TBlockTypeSet() = default;
    TBlockTypeSet(std::initializer_list<TBlockTypeId> members);
    // Inclusive range helper for building sets.
    static TBlockTypeSet Range(TBlockTypeId first, TBlockTypeId last);
    TBlockTypeSet operator+(const TBlockTypeSet& other) const;
    bool Contains(TBlockTypeId type) const;

  private:
    unsigned long long bits_[5] = {};
};

// The program's named type sets.
const TBlockTypeSet& ProgramHeaderTypes();
const TBlockTypeSet& ProgramLineHeaderTypes();
const TBlockTypeSet& CodeHeaderTypes();
const TBlockTypeSet& ScreenHeaderTypes();
const TBlockTypeSet& FileHeaderTypes();
const TBlockTypeSet& AdditionTypes();
const TBlockTypeSet& ScreenDataTypes();
const TBlockTypeSet& JoinableTypes();
const TBlockTypeSet& TapeBlockTypes();
// The 17-byte headers among them: program to screen, custom and broken.
const TBlockTypeSet& TapeHeaderTypes();
// Blocks read with a checksum that does not match their bytes.
const TBlockTypeSet& BrokenChecksumTypes();
const TBlockTypeSet& ModifiableTypes();
const TBlockTypeSet& UnusedTypes(); // types without a format
// The blocks a file's bytes can be: sections, standard, fragment and extended data.
const TBlockTypeSet& DataBodyTypes();
// The "FILE TYPE", "FILE INFO" and "  Version" items every reader adds and writers skip.
const TBlockTypeSet& FileInformationTypes();

// Picture file type of a "Picture data" item's type text (compared without
// regard to case): GIF 1, JPG 2, BMP 3, KOL 4, PNG 5, SEV 6, KOT 7, else 0.
int PictureTypeCode(std::string_view text);

// RAM page n (0..63) is type n + 24 below 8 and n + 166 from 8 on.
TBlockTypeId RamPageBlockType(int page);   // btNone outside 0..63
int RamPageOfBlockType(TBlockTypeId type); // -1 for a type that is no RAM page
