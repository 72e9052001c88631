// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 16 KB RAM page blocks of snapshots, and the combined memory block built
// from the pages a machine currently shows.

#include "machinemodels.h"
#include "model/spectrumfile.h"
#include "model/spectrummemory.h"

#include <cstdint>
#include <optional>

class TByteReader;


// Appends page's block (type 0 for a page number outside 0..63) holding data.
void AddRamPage(TSpectrumFile& file, int page, TByteBuffer data);
// Reads the next 16384 bytes as page; false, reading nothing, when fewer remain.
bool ReadRamPage(TSpectrumFile& file, TByteReader& reader, int page);
// The first block of page's type; -1 when there is none.
int FindRamPage(const TSpectrumFile& file, int page);
// Gives the first block of page oldPage the type of page newPage (< 64).
void RetypeRamPage(TSpectrumFile& file, int oldPage, int newPage);

// Joins the pages shown at 4000h, 8000h and C000h into a type 18 block at
// 16384 and gives the page blocks their addresses; with deletePages the page
// blocks go. Returns the 49152 bytes, or nothing (changing nothing) when a
// page block is missing or does not hold exactly 16384 bytes.
std::optional<TByteBuffer> CombineThreePages(TSpectrumFile& file, int page4000, int page8000,
                                             int pageC000, bool deletePages);
// The same for four pages from 0000h: 65536 bytes at address 0.
std::optional<TByteBuffer> CombineFourPages(TSpectrumFile& file, int page0000, int page4000,
                                            int page8000, int pageC000, bool deletePages);

// Appends the combined memory of the slots (three pages behind ROM, or four
// RAM pages) and a "Paged RAM banks" item; the item is appended even when a
// page is missing. Returns the combined memory when it could be built.
std::optional<TByteBuffer> AddPagedMemory(TSpectrumFile& file, const TPagingSlots& slots);

// The first run of consecutive memory blocks (types 10..18, with data) among
// blocks first..last whose lengths add up to exactly 49152, joined: a 48K
// memory block the user split into sections still counts.
std::optional<TByteBuffer> Find48kMemory(const TSpectrumFile& file, int first, int last);
