// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TR-DOS files as blocks: the header block (types 160-167, carrying the
// 15-byte file record) and the data block of each file, and back from a
// header and its body to a file for the TRD, SCL and hobeta writers.

#include "diskmessages.h"
#include "trdfile.h"

#include "model/spectrumfile.h"

#include <cstdint>
#include <string>

bool IsTrDosHeaderType(int type);
// A record's type letter as the header's type value shows it: "B", "C",
// "#"... in quotes, any other byte as #code.
std::string TrDosTypeText(char letter);
// Nothing for a deleted file.
void AddTrDosFileBlocks(TSpectrumFile& file, const TTRDFile& trdFile);
// Takes the header at headerIndex and its body; 0 or a disk message code.
// maxJoinedLength bounds a joined "#" file.
TDiskCode CollectTrDosFile(const TSpectrumFile& file, int headerIndex, TTRDFile& collected,
                           int& nextIndex, std::int64_t maxJoinedLength);
// Name, type letter and, for "#" parts, the part number: what must be unique.
std::string TrDosDiskName(const TTRDFile& file);
