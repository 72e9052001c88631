// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch forms of the commands (many inputs, folders, archives, parallel).

#include "cliargs.h"

#include <iosfwd>

// Whether convert's arguments ask for the batch form (-t/-o and friends).
bool IsBatchConvert(const TCliArgs& args);
int RunBatchConvertCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunCheckCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
