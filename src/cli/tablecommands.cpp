// SPDX-License-Identifier: GPL-3.0-or-later
// The table commands: block types and file types.

#include "clicommands.h"
#include "clicommandset.h"

#include "formats/formattable.h"
#include "model/blocktypes.h"
#include "model/filetypes.h"
#include "model/latin1.h"
#include "model/textnumbers.h"

#include <ostream>

namespace {
// Prints the block-type table and the file-type table as tab-separated lines, one line per type.
// Both commands take no arguments; NoArguments reports the first extra argument and turns it into
// a usage error.
bool NoArguments(const TCliArgs& args, const char* command, std::ostream& err) {
    if (args.empty()) return true;
    err << "tapeloom-cli " << command << ": unexpected argument '" << args[0] << "'\n";
    return false;
}
} // namespace

int RunBlockTypesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    if (!NoArguments(args, "blocktypes", err)) return cliUsageError;
    // Each line holds the type's number, name and info, converted from Latin-1 to UTF-8; a missing
    // name or info prints as an empty column.
    for (int type = 0; type < kBlockTypeCount; ++type) {
        TBlockTypeFormat format = BlockTypeFormatParts(BlockTypeOfNumber(type));
        out << type << '\t' << Latin1ToUtf8(format.name ? format.name : "") << '\t'
            << Latin1ToUtf8(format.info ? format.info : "") << '\n';
    }
    return cliSuccess;
}

int RunTypesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    if (!NoArguments(args, "types", err)) return cliUsageError;
    for (TFileTypeId type : AllFileTypes()) {
        const TFileTypeEntry& entry = FileTypeEntry(type);
        std::string extensions;
        for (const std::string& extension : entry.extensions)
            extensions += (extensions.empty() ? "" : ";") + extension;
        // Columns: id, description, extensions, mask as four hex digits after 0x, whether Open
        // offers the type, and whether it can be written.
        out << int{type} << '\t' << entry.description << '\t' << extensions << "\t0x"
            << HexText(entry.mask, 4) << '\t' << (entry.offeredByOpen ? "yes" : "no") << '\t'
            << (IsWritableFileType(type) ? "yes" : "no") << '\n';
    }
    return cliSuccess;
}
