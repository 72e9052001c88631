// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// +3/CPC DSK files (file type 21) read into blocks: the creator, the
// variant, the geometry group, then per file a +3DOS header block (or a
// HEADERLESS block) and its data block. The image itself stays with the list.

#include "model/formatcontract.h"
#include "model/spectrumfile.h"

TFormatResult ReadDskFile(TSpectrumFile& file, const TReadRequest& request);
