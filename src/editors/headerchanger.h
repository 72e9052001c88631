#pragma once
// The header changer without its dialogs: converts the file headers of a
// selection of blocks to the header family of another storage medium (tape,
// +3DOS, TR-DOS, MGT/+D), so that the blocks can be saved into a file of that
// kind. Each header is rebuilt through the datablock composer's builders
// from the name, kind, lengths and parameters read from the old header; the
// data blocks are left as they are. Microdrive headers can be converted from
// but not to, as no microdrive file is ever written.

#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <optional>
#include <string>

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

inline constexpr const char* kHeaderChangerCaption = "Header changer...";
inline constexpr const char* kHeaderChangerInstruction =
    "Please select one of the destination file group the headers should be changed to...";
inline constexpr const char* kChangingHeadersCaption = "Changing headers...";
// The dialog's item of each offered family, family 1 first.
const char* HeaderFamilyCaption(int family);

// The family of a file type; hfNone for the types of no family.
THeaderFamily HeaderFamilyOfFileType(TFileTypeId type);
// Whether headers can be converted to the family (microdrive is a source only).
bool IsHeaderTargetFamily(int family);
// The header type of the same kind in the family; btNone when type is no
// header of the table or the family has no such kind.
TBlockTypeId TranslateHeaderType(TBlockTypeId type, int family);
// The kind of a header type of the table.
std::optional<THeaderKind> HeaderKindOf(TBlockTypeId type);
std::optional<THeaderFamily> HeaderFamilyOf(TBlockTypeId type);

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

// The row values the composer is given for a header of the target type.
// label is a composer row's caption without its ":"; nothing leaves the
// composer's own default.
std::optional<std::string> HeaderRowValue(const THeaderFacts& facts, TBlockTypeId target,
                                          std::string_view label);

// Builds a header of the target type from the facts through the composer;
// out receives the header alone. A refusal shows its message through prompt.
bool RebuildHeader(const THeaderFacts& facts, TBlockTypeId target, TSpectrumFile& out,
                   TPrompt& prompt);

// The progress display of a conversion, with a stop the user may request.
class THeaderChangeMonitor {
  public:
    virtual ~THeaderChangeMonitor() = default;
    virtual void Start(int maximum) = 0;
    virtual void Step(int position) = 0;
    virtual bool Stopped() const = 0;
    virtual void Finish() = 0;
};

struct THeaderChangeResult {
    int changed = 0; // headers replaced
    int failed = 0;  // headers the composer refused
    bool stopped = false;
};

// Converts every header of the selected rows to the family, one block at a
// time: a rebuilt header replaces just its old header, keeping its place and
// block number, so that no block is skipped or doubled. Runs in one update
// bracket; stopping keeps the headers converted so far. A family that is no
// target changes nothing.
THeaderChangeResult ChangeHeaders(TSpectrumFile& file, const TBlockSelection& selection, int family,
                                  TPrompt& prompt, THeaderChangeMonitor* monitor = nullptr);
