// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding BASIC in a block list: the body that belongs to a header, the
// values of a program header, and the program and variables a row holds.

#include "basinformat.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The data block after a header (additions between them skipped): the data of
// the header's own block group, or else a block of one of bodyTypes. A run of
// exploded sections is joined.
struct TBlockBody {
    bool found = false;
    int first = -1;
    int last = -1;
    std::vector<std::uint8_t> data;
};
TBlockBody FindHeaderBody(const TSpectrumFile& file, int headerIndex,
                          const TBlockTypeSet& bodyTypes);

// The values of a tape program header (types 1 and 2).
struct TProgramHeaderValues {
    bool ok = false;
    std::string name;
    int autostart = -1; // -1: none
    long programLength = 0;
    long variablesLength = 0;
};
TProgramHeaderValues ReadProgramHeaderValues(const TSpectrumFile& file, int index);

// What a row holds as BASIC: a program header or the data after one (program
// and variables), a program or variables section, or the data of an array
// header (its variable record).
struct TBasicContent {
    bool ok = false;
    std::vector<std::uint8_t> program;
    std::vector<std::uint8_t> variables;
};
TBasicContent BasicContentOfRow(const TSpectrumFile& file, int row);

// The walk of a writer that takes one kind of header: file information items
// are skipped; a data block without its header is an error (bodyWithoutHeader);
// any other header is left out with its data (bodyTypes), which marks the
// list not convertible. take handles a wanted header and may move the index
// past its data; its non-zero result stops the walk.
TBasinResult WalkWriterHeaders(const TSpectrumFile& file,
                               const std::function<bool(int type)>& wanted,
                               const std::function<TBasinResult(int& index)>& take,
                               const TBlockTypeSet& bodyTypes, TBasinResult bodyWithoutHeader,
                               bool& notConvertible);
