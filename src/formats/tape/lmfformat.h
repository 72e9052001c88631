// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LMF, the product family's meta file: a block list with every block's type,
// values, data, pause, address, skip, expand and group membership, written as
// the block list's own text (model/blocklisttext.h).

#include "model/blocklisttext.h"
#include "model/formatcontract.h"
#include "model/progress.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The .lmf file type's reader and writer.
TFormatResult ReadLmfFile(TSpectrumFile& file, const TReadRequest& request);
TFormatResult WriteLmfFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest& request);
