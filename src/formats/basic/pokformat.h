// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// POK trainer files: lines "N<name>" start a trainer, "M" (or "Z") lines
// "bank address value old-value" are its POKEs, "Y" ends the data. Read into
// a POKE trainer list item with its trainers and POKEs in one block group.

#include "model/formatcontract.h"

// File type 16; always succeeds.
TFormatResult ReadPokFile(TSpectrumFile& file, const TReadRequest& request);
