// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of tapeloom-cli, each in the file of its own job.

#include <iosfwd>
#include <string>
#include <vector>

#include "cliargs.h"

// Each command has the same shape: it takes the parsed arguments, writes its results to out and
// its messages to err, and returns an exit code. Because a command touches no other stream, a test
// can run it in-process and read both streams back.
int RunBlockTypesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunTypesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunListCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunConvertCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunBasicCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunRenderCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunInfoCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunCheckCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunExportCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunMergeTakesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
int RunDisasmCommand(const TCliArgs& args, std::ostream& out, std::ostream& err);
