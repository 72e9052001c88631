// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tape that breaks off part-way (a truncated download, a damaged copy):
// the blocks read before the error can still be kept, as a new document, so
// that nothing is written over the damaged original by accident.

#include "options.h"

#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>

struct TRecoveredTape {
    TFileTypeId type = ftNone; // the tape type read, ftNone when nothing can be kept
    int blockCount = 0; // blocks read before the error, file information items not counted
};

// Reads bytes (a file that failed to load) as the tape type its name or
// content gives, keeping in file (cleared first) every block read before the
// reader stopped. Only tape and microdrive types qualify: their blocks stand
// alone, so the ones before the damage are whole.
TRecoveredTape RecoverBlocksBeforeError(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                        const std::string& fileName, const TOptions& options);

// The same for the member at memberIndex of the archive at archivePath,
// unpacked again; its bytes count against the load budget as when the member
// was opened, so that a load that stopped at the budget stops there again.
TRecoveredTape RecoverArchiveMemberBlocks(TSpectrumFile& file, const std::string& archivePath,
                                          int memberIndex, const std::string& memberName,
                                          const TOptions& options);

// "Keep the N blocks read before the error?"
std::string KeepRecoveredBlocksQuestion(int blockCount);
