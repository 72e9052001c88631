// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocks back to a +3/CPC DSK file: the shared disk writer walk with +3DOS
// header handlers and a CP/M layout that leaves the units of unchanged files
// where they were.

#include "diskwriter.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

// The file content and the laid-out image; prompt answers the question about
// a kept image that no longer fits the blocks (none: the blocks win).
TDiskWriteOutcome WriteDskImage(const TSpectrumFile& file, TPrompt* prompt);
// The same, and on success the block list keeps the image as written.
TDiskWriteOutcome SaveDskImage(TSpectrumFile& file, TPrompt* prompt);

TFormatResult WriteDskFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request);
