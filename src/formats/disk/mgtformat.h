// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// +D/DISCiPLE disks read into blocks: MGT images (file type 24) and IMG
// images (25, also an 819200-byte .dsk). Each file becomes an MGT header
// block and its content, snapshots their registers and memory; the image
// stays with the list.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

TFormatResult ReadMgtFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult ReadImgFile(TSpectrumFile& file, const TReadRequest& request);
