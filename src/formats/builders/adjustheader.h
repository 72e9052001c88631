// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// After a block editor changed the length of a program, variables or code
// block, the header that describes it is brought in line with the new length.

#include "model/spectrumfile.h"

// index is the data block whose length changed from oldLength to its current
// length. The header before it (tape, microdrive, +3DOS, TR-DOS or MGT) gets its length
// fields rewritten, its texts re-formatted, its +3DOS checksum and its CRC
// recomputed. Returns true when a header was changed; a header that does not
// describe oldLength, or a total outside 0..65535, is left as it is.
bool AdjustHeaderToData(TSpectrumFile& file, int index, int oldLength);
