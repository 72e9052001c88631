// SPDX-License-Identifier: GPL-3.0-or-later
// The commands over whole collections: check many files, convert many files
// into an output folder. Inputs are files, folders (recursively) and archive
// members; they are worked on in parallel, and a broken one is reported
// while the rest go on.

#include "batchcommands.h"

#include "batchinputs.h"
#include "batchoutputs.h"
#include "batchrun.h"
#include "cliargs.h"
#include "clicommands.h"
#include "cliprompt.h"
#include "filecheck.h"
#include "lossyreport.h"
#include "formats/loadsave.h"
#include "model/textnumbers.h"
#include "shell/fileio.h"
#include "shell/mappedfile.h"
#include "shell/openfile.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Progress is drawn only when err is a terminal, so that redirected error output carries no
// progress lines.
TBatchSettings BatchSettingsOf(const TParsedOptions& options, int jobs, const std::ostream& err) {
    TBatchSettings settings;
    settings.jobs = jobs;
    settings.quiet = HasFlag(options, "quiet");
    settings.showProgress = IsTerminalStream(err);
    return settings;
}

// Checks run cheapest first, and each failure returns at once with a tab-separated line of "FAIL",
// the input's name and the reason; only a written file gives an "OK" line naming the output.
TBatchOutcome ConvertOne(const TBatchInput& input, const TBatchOutput& planned, TFileTypeId type, bool force,
                         const TAudioOutput& audio) {
    auto failed = [&input](const std::string& why) {
        return TBatchOutcome{false, "FAIL\t" + input.DisplayName() + '\t' + why};
    };
    // An input whose collection already failed is reported without being opened.
    if (!input.error.empty()) return failed(input.error);
    const fs::path& output = planned.path;
    // Only what was there before the run is "existing": no output of this run is.
    if (planned.existed && !force) return failed("exists: " + output.string() + " (--force overwrites)");
    TSpectrumFile file;
    // Taken before the read, so that a mapped input that changes while it is read or converted is
    // caught below and nothing is written.
    std::uint64_t changes = MappedFileChangeCount();
    // Blocks as read: the post-load steps are for viewing.
    TOpenResult opened = OpenBatchInput(file, input, false, TFileCrc::NotNeeded);
    if (opened.type == ftNone)
        return failed(opened.message.empty() ? std::string("File could not be opened!") : opened.message);
    TConvertPrompt prompt(force);
    TSaveOutcome saved = SaveAsFileType(file, output.string(), type, prompt, nullptr, audio, true);
    if (saved.type == ftNone) {
        // No question was asked, so the save failed on its own and its message is the reason; a
        // question that makes the conversion lossy gets a full loss report instead.
        if (!prompt.asked) return failed(saved.message);
        if (IsNotConvertibleQuestion(prompt.question))
            return failed(LossyReport(file, type, output.string(), TypeShortName(type, output.string()), prompt.question));
        return failed(ReportLine(prompt.question));
    }
    std::error_code made;
    // The output's folder, with any parents, is made first; if that fails, the job stops before
    // writing.
    fs::create_directories(output.parent_path(), made);
    std::string error;
    if (made) return failed(made.message());
    if (MappedFileChangedSince(changes)) return failed(std::string(kFileChangedWhileReadMessage));
    // A file that was there before is replaced only with --force; any other
    // is made new, never in place of another job's output.
    if (planned.existed) {
        if (!WriteFileAtomically(output.string(), saved.splices.Pieces(saved.bytes), error)) return failed(error);
    } else {
        // Set when the file already exists, which here means another program made it after the
        // outputs were planned.
        bool existed = false;
        if (!WriteFileExclusively(output.string(), saved.splices.Pieces(saved.bytes), error, existed))
            return failed(existed ? "made by another program during the run: " + output.string() : error);
    }
    return TBatchOutcome{true, "OK\t" + input.DisplayName() + '\t' + output.string()};
}

} // namespace

// Any batch option, matched by exact text anywhere in the arguments, picks the batch form of
// convert.
bool IsBatchConvert(const TCliArgs& args) {
    for (const std::string& arg : args)
        if (arg == "-o" || arg == "--output" || arg == "-t" || arg == "--to" || arg == "--jobs" || arg == "--quiet")
            return true;
    return false;
}

int RunBatchConvertCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // to, output, jobs and rate take values, force and quiet are flags, and -t and -o are short
    // for to and output.
    TParsedOptions options =
        ParseOptions(args, {"to", "output", "jobs", "rate"}, {"force", "quiet"}, {{"-t", "to"}, {"-o", "output"}});
    const char* usage =
        "Usage: tapeloom-cli convert -t EXT -o OUTDIR [--jobs N] [--rate HZ] [--force] [--quiet] FILES...|DIR\n";
    const std::string* extension = ValueOf(options, "to");
    const std::string* folder = ValueOf(options, "output");
    std::string error = options.error;
    // Only the first error is kept: every later step runs only while error is still empty.
    if (error.empty() && (!extension || !folder || options.positional.empty()))
        error = "expects -t EXT, -o OUTDIR and at least one input";
    // The type comes from a made-up name, so -t tzx asks for the type of "output.tzx".
    TFileTypeId type = extension ? FileTypeOfName("output." + *extension) : ftNone;
    // When error is empty here, extension is set, so the message only dereferences it when it
    // holds a value.
    if (error.empty() && (type == ftNone || !IsWritableFileType(type)))
        error = "no file type that can be written has the extension '" + *extension + "'";
    int jobs = error.empty() ? JobsFromOption(ValueOf(options, "jobs"), error) : 0;
    TAudioOutput audio = error.empty() ? AudioOutputOf(ValueOf(options, "rate"), error) : TAudioOutput{};
    if (!error.empty()) {
        err << "tapeloom-cli convert: " << error << '\n' << usage;
        return cliUsageError;
    }
    std::vector<TBatchInput> inputs = CollectBatchInputs(options.positional);
    bool force = HasFlag(options, "force");
    // Every output is named before any job runs, so that names do not depend on which job comes first.
    std::vector<TBatchOutput> outputs = PlanBatchOutputs(inputs, fs::path(*folder), *extension);
    // Each job gets its own input and planned output by index, so jobs share only type, force and
    // audio.
    std::vector<TBatchOutcome> outcomes = RunBatch(
        inputs.size(), [&](std::size_t i) { return ConvertOne(inputs[i], outputs[i], type, force, audio); },
        BatchSettingsOf(options, jobs, err), err);
    // Every report is printed even after a failure; one failed input makes the exit code a file
    // error.
    bool allOk = true;
    for (const TBatchOutcome& outcome : outcomes) {
        out << outcome.report << '\n';
        allOk = allOk && outcome.ok;
    }
    return allOk ? cliSuccess : cliFileError;
}

int RunCheckCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    TParsedOptions options = ParseOptions(args, {"jobs"}, {"json", "quiet"});
    std::string error = options.error;
    if (error.empty() && options.positional.empty()) error = "expects FILES or a folder";
    int jobs = error.empty() ? JobsFromOption(ValueOf(options, "jobs"), error) : 0;
    if (!error.empty()) {
        err << "tapeloom-cli check: " << error << "\nUsage: tapeloom-cli check FILES...|DIR [--json] [--jobs N] [--quiet]\n";
        return cliUsageError;
    }
    std::vector<TBatchInput> inputs = CollectBatchInputs(options.positional);
    bool json = HasFlag(options, "json");
    std::vector<TBatchOutcome> outcomes = RunBatch(
        inputs.size(),
        [&](std::size_t i) {
            // An input counts as passed only when its check is sound; the record is JSON or text
            // according to --json.
            TFileCheck check = CheckInput(inputs[i]);
            return TBatchOutcome{check.Sound(),
                                 json ? CheckRecordJson(inputs[i], check) : CheckRecordText(inputs[i], check)};
        },
        BatchSettingsOf(options, jobs, err), err);
    bool allSound = true;
    // With --json the records form one array, one per line: two records give "[", "\n A", ",\n B"
    // and "\n]\n", and none gives "[]\n".
    if (json) out << '[';
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (json) out << (i ? ",\n " : "\n ");
        out << outcomes[i].report;
        if (!json) out << '\n';
        allSound = allSound && outcomes[i].ok;
    }
    if (json) out << (outcomes.empty() ? "]\n" : "\n]\n");
    return allSound ? cliSuccess : cliFileError;
}
