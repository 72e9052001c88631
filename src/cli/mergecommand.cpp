// SPDX-License-Identifier: GPL-3.0-or-later
// merge-takes: several recordings of one tape into one file, each block from
// a take whose checksum holds, else voted byte by byte.

#include "cliargs.h"
#include "clicommands.h"
#include "clicommandset.h"
#include "cliprompt.h"
#include "lossyreport.h"

#include "formats/loadsave.h"
#include "model/textnumbers.h"
#include "shell/fileio.h"
#include "shell/mappedfile.h"
#include "shell/openfile.h"
#include "shell/takefiles.h"

#include <ostream>

namespace {

// Merges two or more takes of one tape into an output file and prints a tab-separated table
// showing where each block came from; kLeastTakes is the fewest takes accepted.
// RunMergeTakesCommand checks the arguments and merges the takes with MergeTakeFiles. SaveToStream
// then builds the output in memory, choosing the type from the output name, and a TConvertPrompt
// answers its question according to --force. The bytes are written atomically only if no mapped
// take changed in the meantime. The file is still written when some block is not sound, but the
// command then ends with cliFileError instead of cliSuccess.
constexpr std::size_t kLeastTakes = 2;

// One row per merged block: its number counted from 1 in four digits, its name, its status, its
// source take, how many bytes were disputed, and whether its checksum holds.
void PrintMergeReport(const TTakeMerge& merge, std::ostream& out) {
    out << "No.\tBlock\tStatus\tSource\tDisputed\tChecksum\n";
    std::string report;
    for (std::size_t i = 0; i < merge.blocks.size(); ++i) {
        const TMergedBlock& block = merge.blocks[i];
        report.clear();
        AppendReportText(report, DecimalText(static_cast<std::int64_t>(i + 1), 4));
        report += '\t';
        AppendReportText(report, MergedBlockName(block));
        report += std::string("\t") + MergedStatusText(block.status) + '\t' +
                  MergedSourceText(block) + '\t' + std::to_string(block.disputed) + '\t' +
                  (block.checksumHolds ? "holds" : "fails") + '\n';
        out << report;
    }
}

} // namespace

int RunMergeTakesCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // No option takes a value and "force" is the only flag; the positional arguments must be OUT
    // plus at least kLeastTakes takes, so fewer than three is a usage error.
    TParsedOptions options = ParseOptions(args, {}, {"force"});
    const char* usage = "Usage: tapeloom-cli merge-takes OUT TAKE1 TAKE2 [TAKE...] [--force]\n";
    if (!options.error.empty() || options.positional.size() < 1 + kLeastTakes) {
        err << "tapeloom-cli merge-takes: "
            << (options.error.empty() ? "expects OUT and at least two takes" : options.error)
            << '\n'
            << usage;
        return cliUsageError;
    }
    const std::string& output = options.positional[0];
    // The change count is taken before any take is read, so the check after saving can tell
    // whether a mapped take changed during the merge.
    std::uint64_t changes = MappedFileChangeCount();
    TMergedTakeFiles merged;
    MergeTakeFiles(
        std::vector<std::string>(options.positional.begin() + 1, options.positional.end()),
        TOptions{}, merged);
    if (!merged.ok) {
        err << (merged.failedPath.empty() ? "" : merged.failedPath + ": ") << merged.message
            << '\n';
        return cliFileError;
    }
    const TTakeMerge& merge = merged.merge;
    TConvertPrompt prompt(HasFlag(options, "force"));
    // Passing ftNone lets the output name decide the type; a result of ftNone means nothing was
    // built.
    TSaveOutcome saved = SaveToStream(merged.list, output, ftNone, prompt, nullptr, {}, true);
    if (saved.type == ftNone) {
        // A not-convertible question gets the full lossy report. Any other question that was asked
        // is printed as one line and also ends with cliNotConvertible. A failure without a
        // question is a file error carrying the save's message.
        if (prompt.asked && IsNotConvertibleQuestion(prompt.question)) {
            TFileTypeId type = SaveTypeOf(output, ftNone);
            err << LossyReport(merged.list, type, output, TypeShortName(type, output),
                               prompt.question)
                << '\n';
            return cliNotConvertible;
        }
        err << (prompt.asked ? ReportLine(prompt.question) : saved.message) << '\n';
        return prompt.asked ? cliNotConvertible : cliFileError;
    }
    // This check comes after the bytes are built and before anything touches the disk, so no file
    // made from changed takes is written.
    if (MappedFileChangedSince(changes)) {
        err << kFileChangedWhileReadMessage << '\n';
        return cliFileError;
    }
    std::string error;
    if (!WriteFileAtomically(output, saved.splices.Pieces(saved.bytes), error)) {
        err << error << '\n';
        return cliFileError;
    }
    PrintMergeReport(merge, out);
    if (merge.AllSound()) return cliSuccess;
    // Written, but not every block can be trusted: as check reports a failing block.
    int doubtful = 0;
    for (const TMergedBlock& block : merge.blocks)
        doubtful += block.status == TMergedStatus::Sound ? 0 : 1;
    err << doubtful << (doubtful == 1 ? " block is" : " blocks are")
        << " not sound in any take (repaired or voted); " << output << " holds them as marked.\n";
    return cliFileError;
}
