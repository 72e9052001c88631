// SPDX-License-Identifier: GPL-3.0-or-later
// The basic command: the BASIC listing of one row of a file's block list.

#include "clicommands.h"
#include "clicommandset.h"

#include "formats/basic/basicblocks.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basiclister.h"
#include "formats/basic/basicvariables.h"
#include "model/latin1.h"
#include "model/textnumbers.h"
#include "shell/openfile.h"

#include <ostream>

namespace {

constexpr const char* kUsage = "Usage: tapeloom-cli basic FILE ROW\n";

} // namespace

int RunBasicCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // Exactly two arguments are needed, and a first one starting with '-' is taken as a stray
    // option rather than a file name.
    if (args.size() != 2 || (!args[0].empty() && args[0][0] == '-')) {
        err << "tapeloom-cli basic: expects FILE and ROW\n" << kUsage;
        return cliUsageError;
    }
    std::optional<std::int64_t> row = ParseDecimal(args[1]);
    // ParseDecimal gives no value for non-decimal text; "3" gives row 3, while "x" or "-1" end as
    // usage errors.
    if (!row || *row < 0) {
        err << "tapeloom-cli basic: ROW must be a row number from 0 on\n" << kUsage;
        return cliUsageError;
    }
    TSpectrumFile file;
    TOpenResult opened = OpenFileIntoList(file, args[0], TOptions{});
    // A type of 0 means the file was not opened; the opener's message is passed on as a file
    // error.
    if (opened.type == 0) {
        err << opened.message << '\n';
        return cliFileError;
    }
    // Rows count from 0, so the last one is Count() - 1.
    if (*row >= file.Count()) {
        err << "tapeloom-cli basic: row " << *row << " is past the last row (" << file.Count() - 1
            << ")\n"
            << kUsage;
        return cliUsageError;
    }
    TBasicContent content = BasicContentOfRow(file, static_cast<int>(*row));
    if (!content.ok) {
        err << "tapeloom-cli basic: row " << *row << " holds no BASIC program or variables\n"
            << kUsage;
        return cliUsageError;
    }
    // The program is listed before its variables, both in the 128 BASIC dialect, each line
    // converted from Latin-1 to UTF-8 for output.
    for (const std::string& line : ListBasicProgram(content.program, bdBasic128))
        out << Latin1ToUtf8(line) << '\n';
    for (const std::string& line : ListBasicVariables(content.variables, bdBasic128))
        out << Latin1ToUtf8(line) << '\n';
    return cliSuccess;
}
