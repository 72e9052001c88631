// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MGT files as blocks: a header block (types 257-274) holding the 59-byte
// record, then the content as a data block, or for snapshots the register
// items and memory blocks; and back from those blocks to files.

#include "diskmessages.h"
#include "mgtfile.h"

#include "model/spectrumfile.h"

bool IsMgtHeaderType(int type);
// The file's blocks, and those of every file of a sub-directory after it.
void AddMgtFileBlocks(TSpectrumFile& file, const TMGTFile& mgtFile);
// Takes the header at headerIndex and what belongs to it; 0 or a disk message code.
TDiskCode CollectMgtFile(const TSpectrumFile& file, int headerIndex, TMGTFile& collected,
                         int& nextIndex);
