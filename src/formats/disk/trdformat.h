// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TR-DOS files read into blocks: TRD disk images (file type 22), SCL
// archives (23) and single hobeta files (26-28). Each file becomes a TR-DOS
// header block and its data block; a TRD image stays with the list.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

TFormatResult ReadTrdFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadSclFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadHobetaFile(TSpectrumFile& file, const TReadRequest& request);
