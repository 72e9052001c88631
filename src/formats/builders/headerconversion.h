// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Headers across storage media. Spectrum files carry a tape header, a +3DOS
// header, a TR-DOS record, a +D/DISCiPLE directory entry or a microdrive
// header depending on where they are kept; each describes the same kinds of
// file. This reads what a header says whatever its family and builds the
// header of the same kind in another family, for the header changer and for
// saving a list on another medium in one step.

#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <optional>
#include <string>
#include <string_view>

enum THeaderFamily : int {
    hfNone = 0,
    hfTape = 1,
    hfDsk = 2,
    hfTrd = 3,
    hfMgt = 4,
    hfMicrodrive = 5,
};
inline constexpr int kOfferedHeaderFamilies = 4; // tape, DSK, TRD/SCL, MGT/IMG

enum THeaderKind : int {
    hkProgram = 0,
    hkProgramLine = 1,
    hkNumberArray = 2,
    hkCharArray = 3,
    hkCode = 4,
    hkScreen = 5,
    hkCustom = 6,
};
inline constexpr int kHeaderKinds = 7;

// Whether headers can be converted to the family (microdrive is a source only).
bool IsHeaderTargetFamily(int family);
// The header type of the same kind in the family; btNone when type is no
// header of the table or the family has no such kind.
TBlockTypeId TranslateHeaderType(TBlockTypeId type, int family);
// The header type of a kind in a family; btNone where the family has none.
TBlockTypeId HeaderTypeOfKind(THeaderKind kind, int family);
// The kind and family of a header type of the table.
std::optional<THeaderKind> HeaderKindOf(TBlockTypeId type);
std::optional<THeaderFamily> HeaderFamilyOf(TBlockTypeId type);

// A +D name without the sub-directories in front of it.
std::string WithoutFolder(std::string_view name);

// Where the start address of a code file without any header is taken for granted.
inline constexpr int kDefaultCodeAddress = 32768;

// What a header says about its file, whatever its family.
struct THeaderFacts {
    THeaderKind kind = hkCode;
    THeaderFamily family = hfNone;
    std::string name;
    int programLength = 0;
    int variablesLength = 0;
    int line = 0;
    std::string variableName; // "A()" or "A$()"
    int start = 0;
    int length = 0;
    // Custom headers: the tape header's type byte and parameter words.
    int typeByte = 0;
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
    char trdosLetter = 0;   // from a TR-DOS custom header
    int mgtFileType = -1;   // from an MGT custom header
    int memoryAddress = -1; // from an MGT header
    int pause = -1;         // from a tape header
};
// The facts of the header at index; nothing for a block that is no header of
// the table or whose values cannot be read.
std::optional<THeaderFacts> ReadHeaderFacts(const TSpectrumFile& file, int index);
// A code file of the given name, start and length (for data without a header).
THeaderFacts CodeFileFacts(std::string name, int start, int length);

// The type letter a TR-DOS header block's record keeps, when it is long enough.
std::optional<char> TrdosRecordLetter(const TSpectrumFile& file, int index);

// The TR-DOS type letter a file of these facts gets: B programs, D arrays,
// C code, or a custom header's own letter.
char TrdosLetterOf(const THeaderFacts& facts);

// Appends the header of the target type built from facts, its name taken as
// it is. On a refusal nothing is appended and reason says why.
bool BuildHeader(const THeaderFacts& facts, TBlockTypeId target, TSpectrumFile& out,
                 std::string& reason);
