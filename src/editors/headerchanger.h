// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The header changer without its dialogs: converts the file headers of a
// selection of blocks to the header family of another storage medium (tape,
// +3DOS, TR-DOS, MGT/+D), so that the blocks can be saved into a file of that
// kind. Each header is rebuilt by the target family's builders from the name,
// kind, lengths and parameters read from the old header, as a save onto
// another medium rebuilds it; the data blocks are left as they are. Microdrive headers can be converted from
// but not to, as no microdrive file is ever written.

#include "formats/builders/headerconversion.h"
#include "formats/formattable.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <functional>
#include <optional>
#include <string>

inline constexpr const char* kHeaderChangerCaption = "Header changer...";
inline constexpr const char* kHeaderChangerInstruction =
    "Please select one of the destination file group the headers should be changed to...";
inline constexpr const char* kChangingHeadersCaption = "Changing headers...";
// The dialog's item of each offered family, family 1 first.
const char* HeaderFamilyCaption(int family);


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
// target changes nothing. beforeFirstChange runs once, just before the first
// header is replaced (an undo point is taken there, so that a run that
// changes nothing leaves nothing to undo).
THeaderChangeResult ChangeHeaders(TSpectrumFile& file, const TBlockSelection& selection, int family,
                                  TPrompt& prompt, THeaderChangeMonitor* monitor = nullptr,
                                  const std::function<void()>& beforeFirstChange = {});
