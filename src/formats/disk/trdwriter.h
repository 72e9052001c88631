// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocks back to TR-DOS files: a TRD image through the shared disk writer
// walk (files laid out one after another from track 1), an SCL archive and a
// single hobeta file from the same collected TR-DOS files.

#include "diskwriter.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

TDiskWriteOutcome WriteTrdImage(const TSpectrumFile& file, TPrompt* prompt);

TFormatResult WriteTrdFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
TFormatResult WriteSclFile(const TSpectrumFile& file, TByteBuffer& out,
                           const TWriteRequest& request);
TFormatResult WriteHobetaFile(const TSpectrumFile& file, TByteBuffer& out,
                              const TWriteRequest& request);
