// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a conversion refused for blocks it cannot write says in a report: how
// many blocks the type cannot hold, which ones, and that --force saves the
// rest, instead of the window's question that nobody on a command line is asked.

#include "model/filetypes.h"
#include "model/spectrumfile.h"

#include <string>
#include <string_view>

// How many dropped blocks the line names before "…".
inline constexpr std::size_t kNamedLossyBlocks = 5;

// Whether a question asked while saving is the not-convertible one (with or
// without the writer's reason after it).
bool IsNotConvertibleQuestion(std::string_view question);

// One line: `lossy: N blocks cannot be saved as TAP (--force saves without
// them): 0005 "name", …`, with the writer's reason from question when it gave
// one. typeName is the type's short name as the user wrote it (the output's
// extension); names are UTF-8.
std::string LossyReport(const TSpectrumFile& file, TFileTypeId type, const std::string& outputName,
                        std::string_view typeName, std::string_view question);

// A message's lines joined with blanks, for a report of one line.
std::string ReportLine(std::string_view text);

// The short name of a type for a report: the output's extension upper-cased
// when it is one of the type's, else the type's first extension.
std::string TypeShortName(TFileTypeId type, const std::string& outputName);
