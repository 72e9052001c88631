// SPDX-License-Identifier: GPL-3.0-or-later
#include "clicommands.h"

#include "clicommandset.h"
#include "shell/aboutinfo.h"
#include "shell/mappedfile.h"

#include <functional>
#include <ostream>
#include <string_view>

namespace {

// One row of the command table: name is matched against the first argument, synopsis and
// description make up the usage text.
struct TCliCommand {
    const char* name;
    const char* synopsis;
    const char* description;
    std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)> run;
};

const std::vector<TCliCommand>& Commands() {
    // Built once on first use; its order is both the usage order and the lookup order, so the
    // second "convert" row, running the same function, only adds its usage lines.
    static const std::vector<TCliCommand> commands = {
        {"list", "list FILE [--json] [--member NAME]",
         "Load FILE as the Open action does and print its block report.", RunListCommand},
        {"convert", "convert IN OUT [--type N] [--rate HZ] [--force]",
         "Load IN and save its blocks to OUT in the type of OUT's name (or file type N);\n"
         "--rate sets the sampling rate of tape audio (22050, 44100, 48000, 96000).",
         RunConvertCommand},
        {"convert", "convert -t EXT -o OUTDIR [--jobs N] [--force] [--quiet] FILES...|DIR",
         "Convert every file, every file of the folders (recursively) and every archive member to "
         "type EXT under OUTDIR, keeping the folder structure; existing outputs are kept unless --force.",
         RunConvertCommand},
        {"check", "check FILES...|DIR [--json] [--jobs N] [--quiet]",
         "Load every file and archive member and report its type, blocks, failing checksums and "
         "what a round trip through its own writer would lose; exit 0 only when all are sound.",
         RunCheckCommand},
        {"merge-takes", "merge-takes OUT TAKE1 TAKE2 [TAKE...] [--force]",
         "Line up the blocks of several recordings of one tape and write OUT with each block from a "
         "take whose checksum holds, else voted byte by byte and marked voted; print where each "
         "block came from; exit 1 when a block is not sound in any take (OUT is written).",
         RunMergeTakesCommand},
        {"info", "info FILE --json [--member NAME]",
         "Print the file and every block with its values as typed JSON fields.", RunInfoCommand},
        {"types", "types", "Print the file type table.", RunTypesCommand},
        {"blocktypes", "blocktypes",
         "Print the block type table: number, name format, info format (TAB separated).",
         RunBlockTypesCommand},
        {"basic", "basic FILE ROW",
         "Load FILE as list does and print the BASIC listing of the block at 0-based ROW.",
         RunBasicCommand},
        {"render", "render FILE ROW OUT.png",
         "Load FILE as list does and write the block at 0-based ROW as a PNG picture.",
         RunRenderCommand},
        {"export", "export FILE ROW OUT",
         "Write the block at 0-based ROW to OUT as the export kind of OUT's extension (bin, "
         "scr, png, gif, jpg, bmp, kol, kot) that the block allows: its stored bytes, or for a "
         "screen block the drawn screen as render draws it (png, gif, bmp, jpg) or KOL text.",
         RunExportCommand},
        {"disasm", "disasm FILE ROW [--org ADDR] [--json]",
         "Load FILE as list does and print the bytes of the block at 0-based ROW as Z80 code: "
         "address, bytes and instruction a line. A CODE file starts at its load address and is "
         "read in step from the entry point a BASIC loader of the file calls it at (RANDOMIZE USR, "
         "PRINT USR); --org ADDR starts at ADDR instead (an address outside the block is taken "
         "as the address of its first byte).",
         RunDisasmCommand},
    };
    return commands;
}

// Each synopsis is indented by two spaces and each description line by six.
void PrintUsage(std::ostream& stream) {
    stream << "Usage: tapeloom-cli COMMAND [ARGS...]\n\nCommands:\n";
    for (const TCliCommand& command : Commands()) {
        stream << "  " << command.synopsis << '\n';
        // Every line of a description indented, so that none reads as a
        // command (or, to help2man, as an option).
        std::string_view rest = command.description;
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            stream << "      " << rest.substr(0, end) << '\n';
            // With no newline left, substr prints the whole rest and rest is cleared; e.g. "a\nb"
            // prints two indented lines "a" and "b".
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    stream << "\nEvery command takes --help; --version prints the program's version.\n";
}

// Looks at every argument, so "--help" given as an option's value also shows the help.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") return true;
    return false;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Without a command the usage goes to err, since the call is an error.
    if (args.empty()) {
        err << "tapeloom-cli: no command given\n";
        PrintUsage(err);
        return cliUsageError;
    }
    // Top-level help and --version are recognised only as the first argument.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(out);
        return cliSuccess;
    }
    if (args[0] == "--version") {
        out << "tapeloom-cli " << ProgramVersion() << '\n';
        return cliSuccess;
    }
    // A command reads its files once and ends: large ones are mapped rather
    // than copied. Should one be changed under it, its report is not trusted.
    SetMappedReading(true);
    // The first row whose name equals the first argument runs; the rest of the table is not
    // searched.
    for (const TCliCommand& command : Commands()) {
        if (args[0] != command.name) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // Help is checked before the command runs, so no file is read for it.
        if (WantsHelp(rest)) {
            out << "Usage: tapeloom-cli " << command.synopsis << "\n" << command.description << '\n';
            return cliSuccess;
        }
        // The change counter is noted before the run; a successful run that saw a mapped file
        // change in the meantime ends as cliFileError, while a failing run keeps its own code.
        std::uint64_t changes = MappedFileChangeCount();
        int code = command.run(rest, out, err);
        if (code == cliSuccess && MappedFileChangedSince(changes)) {
            err << kFileChangedWhileReadMessage << '\n';
            return cliFileError;
        }
        return code;
    }
    // No row matched, so the name and the usage go to err.
    err << "tapeloom-cli: unknown command '" << args[0] << "'\n";
    PrintUsage(err);
    return cliUsageError;
}
