// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands: list a file's blocks, convert a file to another format.

#include "batchcommands.h"
#include "blockinfo.h"
#include "cliargs.h"
#include "cliprompt.h"
#include "clicommands.h"
#include "clicommandset.h"
#include "commandlist.h"
#include "lossyreport.h"

#include "model/filetypes.h"
#include "model/latin1.h"
#include "model/listcolumns.h"
#include "formats/loadsave.h"
#include "model/textnumbers.h"
#include "shell/fileio.h"
#include "shell/mappedfile.h"
#include "shell/openfile.h"

#include <algorithm>
#include <ostream>

namespace {

// --member NAME picks an archive entry (its full name, else its base name;
// of equal names the first); without it the first readable entry loads.
TArchiveEntryChooser MemberChooser(const TParsedOptions& options) {
    // Without --member, an empty chooser is returned. The wanted name is copied into the lambda so
    // the chooser does not depend on options staying alive.
    const std::string* member = ValueOf(options, "member");
    if (!member) return {};
    std::string wanted = *member;
    return [wanted](const std::vector<TArchiveEntry>& entries) { return FindArchiveMember(entries, wanted); };
}

// In JSON, each row becomes an object: its caption as "no", its image index as "type", and its
// sub-items paired by position with kFields. In text, a header line from kListColumns is followed
// by TAB-separated rows.
void PrintReport(const TSpectrumFile& file, bool json, std::ostream& out) {
    if (json) {
        static const char* const kFields[] = {"name", "info",   "length", "address",
                                              "skip", "expand", "crc",    "pause"};
        out << "[";
        for (int i = 0; i < file.Count(); ++i) {
            TListRow row = file.FillListItem(i);
            out << (i ? ",\n " : "\n ") << "{\"no\":" << JsonString(row.caption)
                << ",\"type\":" << row.imageIndex;
            for (std::size_t f = 0; f < row.subItems.size(); ++f)
                out << ",\"" << kFields[f] << "\":" << JsonString(row.subItems[f]);
            out << "}";
        }
        // An empty list prints as "[]".
        out << (file.Count() ? "\n]\n" : "]\n");
        return;
    }
    for (std::size_t c = 0; c < kListColumns.size(); ++c)
        out << (c ? "\t" : "") << kListColumns[c].caption;
    out << '\n';
    // Rows gather in one text that goes out in large pieces: a stream write
    // per field would cost more than making the row.
    constexpr std::size_t kWriteFrom = 1 << 16;
    std::string report;
    for (int i = 0; i < file.Count(); ++i) {
        TListRow row = file.FillListItem(i);
        AppendReportText(report, row.caption);
        for (const std::string& item : row.subItems) {
            report += '\t';
            AppendReportText(report, item);
        }
        report += '\n';
        // Once the buffer reaches 65536 bytes it is written out and cleared. The rest is written
        // after the loop.
        if (report.size() >= kWriteFrom) {
            out.write(report.data(), static_cast<std::streamsize>(report.size()));
            report.clear();
        }
    }
    out.write(report.data(), static_cast<std::streamsize>(report.size()));
}

} // namespace

int RunListCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // --member takes a value; --json is a plain flag.
    TParsedOptions options = ParseOptions(args, {"member"}, {"json"});
    if (!options.error.empty() || options.positional.size() != 1) {
        err << "tapeloom-cli list: " << (options.error.empty() ? "expects one FILE" : options.error)
            << "\nUsage: tapeloom-cli list FILE [--json] [--member NAME]\n";
        return cliUsageError;
    }
    // Depending on LeaveListsToProcessExit, the list is either freed when the command ends or left
    // for the process exit.
    TCommandList list;
    TSpectrumFile& file = *list;
    TOpenResult opened = OpenFileIntoList(file, options.positional[0], TOptions{}, true, MemberChooser(options));
    if (opened.type == 0) {
        // A cancelled open means the chooser found no entry matching --member.
        err << (opened.cancelled ? "no such archive member" : opened.message) << '\n';
        return cliFileError;
    }
    // What the load left out of a file that loaded (a looping disk directory).
    if (!opened.message.empty()) err << opened.message << '\n';
    PrintReport(file, HasFlag(options, "json"), out);
    return cliSuccess;
}

int RunConvertCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // The batch form is handed off before the single-file options are parsed.
    if (IsBatchConvert(args)) return RunBatchConvertCommand(args, out, err);
    TParsedOptions options = ParseOptions(args, {"type", "member", "rate"}, {"force"});
    const char* usage = "Usage: tapeloom-cli convert IN OUT [--type N] [--rate HZ] [--force]\n";
    if (!options.error.empty() || options.positional.size() != 2) {
        err << "tapeloom-cli convert: "
            << (options.error.empty() ? "expects IN and OUT" : options.error) << '\n'
            << usage;
        return cliUsageError;
    }
    TFileTypeId forcedType = ftNone;
    if (const std::string* text = ValueOf(options, "type")) {
        // Text that DecimalOr cannot read becomes 0. Any number for which FileTypeOfNumber returns
        // ftNone is refused as a usage error.
        forcedType = FileTypeOfNumber(DecimalOr(*text, 0));
        if (forcedType == ftNone) {
            err << "tapeloom-cli convert: --type takes a file type from 1 to " << kFileTypeCount
                << '\n' << usage;
            return cliUsageError;
        }
    }
    std::string rateError;
    // AudioOutputOf reports a bad --rate through rateError, which is checked before anything is
    // opened.
    TAudioOutput audio = AudioOutputOf(ValueOf(options, "rate"), rateError);
    if (!rateError.empty()) {
        err << "tapeloom-cli convert: " << rateError << '\n' << usage;
        return cliUsageError;
    }
    const std::string& input = options.positional[0];
    const std::string& output = options.positional[1];
    TCommandList list;
    TSpectrumFile& file = *list;
    // The mapped-file change count is taken before the load. It is compared after the save,
    // because the save reads block data from where it lies.
    std::uint64_t changes = MappedFileChangeCount();
    // A conversion keeps the blocks as read: exploding is for viewing.
    TOpenResult opened = OpenFileIntoList(file, input, TOptions{}, false, MemberChooser(options),
                                         nullptr, true, nullptr, TFileCrc::NotNeeded);
    if (opened.type == 0) {
        err << (opened.cancelled ? "no such archive member" : opened.message) << '\n';
        return cliFileError;
    }
    // What the load left out is not in the output either.
    if (!opened.message.empty()) err << opened.message << '\n';
    // Without --force, the prompt turns down the writer's question, so a lossy conversion fails
    // instead of writing.
    TConvertPrompt prompt(HasFlag(options, "force"));
    // The file is written at once from the list as it stands: its block
    // data is written from where it lies instead of copied first.
    TSaveOutcome saved = forcedType != ftNone
                             ? SaveAsFileType(file, output, forcedType, prompt, nullptr, audio, true)
                             : SaveToStream(file, output, ftNone, prompt, nullptr, audio, true);
    if (saved.type == 0) {
        // If the writer asked the not-convertible question, the report names the blocks it would
        // drop, and the exit code is 3.
        if (prompt.asked && IsNotConvertibleQuestion(prompt.question)) {
            TFileTypeId type = forcedType != ftNone ? forcedType : SaveTypeOf(output, ftNone);
            err << LossyReport(file, type, output, TypeShortName(type, output), prompt.question) << '\n';
            return cliNotConvertible;
        }
        // Any other question is printed as asked and also exits with 3. A failure without a
        // question exits with the save's message and 1.
        if (prompt.asked) {
            // The question's lines, as the terminal shows lines.
            std::string question = prompt.question;
            // The search starts again at the same position, because erase has moved the next
            // character there.
            for (std::size_t at = question.find('\r'); at != std::string::npos; at = question.find('\r', at))
                question.erase(at, 1);
            err << question << '\n';
            return cliNotConvertible;
        }
        err << saved.message << '\n';
        return cliFileError;
    }
    std::string error;
    // If a mapped input changed during the run, nothing is written and the command fails as a file
    // error.
    if (MappedFileChangedSince(changes)) {
        err << kFileChangedWhileReadMessage << '\n';
        return cliFileError;
    }
    // The saved bytes, with their splices, are handed to WriteFileAtomically as pieces.
    if (!WriteFileAtomically(output, saved.splices.Pieces(saved.bytes), error)) {
        err << error << '\n';
        return cliFileError;
    }
    return cliSuccess;
}

int RunInfoCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    // Takes the same options as list: --member with a value and the --json flag.
    TParsedOptions options = ParseOptions(args, {"member"}, {"json"});
    if (!options.error.empty() || options.positional.size() != 1) {
        err << "tapeloom-cli info: " << (options.error.empty() ? "expects one FILE" : options.error)
            << "\nUsage: tapeloom-cli info FILE --json [--member NAME]\n";
        return cliUsageError;
    }
    TInfoSource source;
    source.path = options.positional[0];
    // The member's name comes with the archive's listing; its size and CRC
    // once it is unpacked.
    TArchiveEntryChooser choose = MemberChooser(options);
    // Wraps the chooser to record the chosen entry's name in source. Without --member, the first
    // entry is chosen and named. The lambda captures by reference and is used only within this
    // call.
    TArchiveEntryChooser noting = [&](const std::vector<TArchiveEntry>& entries) -> std::optional<int> {
        std::optional<int> chosen = choose ? choose(entries) : std::optional<int>();
        if (!choose && !entries.empty()) chosen = entries.front().index;
        for (const TArchiveEntry& entry : entries)
            if (chosen && entry.index == *chosen) source.member = entry.name;
        return chosen;
    };
    TSpectrumFile file;
    TOpenResult opened = OpenFileIntoList(file, source.path, TOptions{}, true, noting);
    if (opened.type == 0) {
        err << (opened.cancelled ? "no such archive member" : opened.message) << '\n';
        return cliFileError;
    }
    source.type = opened.type;
    // For an archive member, the size and CRC come from the unpacked member. Otherwise the file is
    // read again whole, and a failed read gives size -1 and an empty CRC.
    if (opened.fromArchive) {
        source.size = opened.memberSize;
        source.crcText = opened.memberCrcText;
    } else {
        TFileReadResult read = ReadWholeFile(source.path);
        source.size = read.ok ? static_cast<std::int64_t>(read.bytes.Size()) : -1;
        // The CRC is written as 8 hex digits.
        source.crcText = read.ok ? HexText(read.crc, 8) : "";
    }
    out << FileInfoJson(source, file);
    return cliSuccess;
}
