// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocks back to a +D/DISCiPLE disk: the shared disk writer walk with MGT
// header handlers; each file gets the first run of free sectors, chained by
// their last two bytes, and a directory entry with its sector map.

#include "diskwriter.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

// layout: the track order written (MGT or IMG order).
TDiskWriteOutcome WriteMgtImage(const TSpectrumFile& file, int layout, TPrompt* prompt);

TFormatResult WriteMgtFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
TFormatResult WriteImgFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
