// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// After a recording is read from a file on disk: the blocks read from it get
// a shared handle to that file, so that the signal under a block can be shown
// later without the list keeping the samples.

#include "model/spectrumfile.h"

#include <string>

// Whether any block of the list was read from a recording.
bool HasRecordingOrigins(const TSpectrumFile& file);
// Opens path once and hands it to every block with an origin; nothing when
// the list has no such block or the file cannot be opened.
void AttachRecordingSource(TSpectrumFile& file, const std::string& path);
