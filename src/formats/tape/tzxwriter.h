// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TZX writer: the block list, group by group, as TZX blocks, in the
// lowest version (1.13, 1.20 or 1.21) that the blocks written need.

#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"
#include "tzxtables.h"

struct TTzxSaveResult {
    TTzxResult code = TTzxResult::Ok;
    bool unconverted = false; // some blocks have no TZX form, or lost their meaning
    bool level = false;       // a pause with an initial level was written as a plain pause
    int minorVersion = 13;
};

// Writes the whole list. The list itself is never changed: counts the writer
// corrects are corrected in what it writes only.
// With splices, block data may be taken by reference (see splicedoutput.h).
TTzxSaveResult SaveTZX(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       TSplicedOutput* splices = nullptr);

// The .tzx / .tsx file type's writer.
TFormatResult WriteTzxFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
