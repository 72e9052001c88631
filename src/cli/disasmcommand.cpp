// SPDX-License-Identifier: GPL-3.0-or-later
// The disasm command: one row's bytes as Z80 assembly lines, as the preview
// shows them.

#include "cliargs.h"
#include "clicommands.h"
#include "clicommandset.h"

#include "formats/code/codeblocks.h"
#include "model/textnumbers.h"
#include "shell/openfile.h"

#include <ostream>

namespace {

// This usage text is printed after the reason for every usage error, so the caller sees what was
// wrong and then the expected form of the command.
constexpr const char* kUsage = "Usage: tapeloom-cli disasm FILE ROW [--org ADDR] [--json]\n";
// Wide enough for the bytes of the longest instruction ("DD CB 05 46").
constexpr std::size_t kBytesColumn = 12;

// Builds the whole listing in one string and writes it out once. Each line is the address, two
// spaces, the instruction's bytes padded to kBytesColumn, then the mnemonic.
void PrintText(const TCodeSource& source, const TCodeView& view, std::ostream& out) {
    std::string text;
    for (const TZ80Line& line : view.listing.lines) {
        text += AddressText(line.address);
        text += "  ";
        std::string bytes = LineBytesText(source.bytes, line);
        text += bytes;
        // Pads the bytes to the column. "DD CB 05 46" is 11 characters and gets 1 space. Byte text
        // of 12 or more characters still gets one space, so the bytes never run into the mnemonic.
        text.append(bytes.size() < kBytesColumn ? kBytesColumn - bytes.size() : 1, ' ');
        text += line.mnemonic;
        text += '\n';
    }
    out << text;
}

void PrintJson(const TCodeSource& source, const TCodeView& view, std::ostream& out) {
    // The start address wraps at 16 bits: origin 65530 with start 10 gives 4.
    auto startAddress = static_cast<std::uint16_t>((view.origin + view.start) & 0xFFFF);
    // A negative entry means the source has no entry point, and it is written as JSON null.
    out << "{\"origin\":" << view.origin << ",\"start\":" << startAddress
        << ",\"entry\":" << (source.entry >= 0 ? std::to_string(source.entry) : std::string("null"))
        << ",\"calls\":[";
    for (std::size_t i = 0; i < source.calls.size(); ++i)
        out << (i ? "," : "") << source.calls[i];
    out << "],\"code\":" << (source.code ? "true" : "false")
        << ",\"truncated\":" << (view.listing.truncated ? "true" : "false") << ",\"lines\":[";
    bool first = true;
    for (const TZ80Line& line : view.listing.lines) {
        out << (first ? "\n " : ",\n ") << "{\"address\":" << line.address
            << ",\"bytes\":" << JsonString(LineBytesText(source.bytes, line))
            << ",\"mnemonic\":" << JsonString(line.mnemonic)
            << ",\"data\":" << (line.data ? "true" : "false") << "}";
        first = false;
    }
    // An empty listing closes on the same line as "[]}". Otherwise the closing bracket goes on a
    // line of its own, after the last object.
    out << (first ? "]}\n" : "\n]}\n");
}

} // namespace

int RunDisasmCommand(const TCliArgs& args, std::ostream& out, std::ostream& err) {
    TParsedOptions options = ParseOptions(args, {"org"}, {"json"});
    // A parse error and a wrong count of positional arguments are both usage errors. The parser's
    // own message is shown in preference to the generic one.
    if (!options.error.empty() || options.positional.size() != 2) {
        err << "tapeloom-cli disasm: "
            << (options.error.empty() ? "expects FILE and ROW" : options.error) << '\n'
            << kUsage;
        return cliUsageError;
    }
    std::optional<std::int64_t> row = ParseDecimal(options.positional[1]);
    // A missing parse result and a negative number are both refused before any file is opened.
    if (!row || *row < 0) {
        err << "tapeloom-cli disasm: ROW must be a row number from 0 on\n" << kUsage;
        return cliUsageError;
    }
    // Stays empty without --org and is passed to DisassembleCodeSource as empty.
    std::optional<std::uint16_t> org;
    if (const std::string* text = ValueOf(options, "org")) {
        org = ParseAddressText(*text);
        if (!org) {
            err << "tapeloom-cli disasm: ADDR must be an address from 0 to 65535 (decimal, or hex "
                   "as 0x8000, #8000 or 8000h)\n"
                << kUsage;
            return cliUsageError;
        }
    }
    TSpectrumFile file;
    TOpenResult opened = OpenFileIntoList(file, options.positional[0], TOptions{});
    // A type of 0 means the open failed. The opener's message is reported and the command exits
    // with the file error code.
    if (opened.type == 0) {
        err << opened.message << '\n';
        return cliFileError;
    }
    // The row can only be checked once the file is loaded. In a 5-row file, row 5 is refused and
    // the message names 4 as the last row.
    if (*row >= file.Count()) {
        err << "tapeloom-cli disasm: row " << *row << " is past the last row (" << file.Count() - 1
            << ")\n"
            << kUsage;
        return cliUsageError;
    }
    TCodeSource source = CodeSourceOfRow(file, static_cast<int>(*row));
    // A row that exists but yields no bytes is treated as a usage error, not a file error.
    if (!source.ok) {
        err << "tapeloom-cli disasm: row " << *row << " holds no bytes\n" << kUsage;
        return cliUsageError;
    }
    TCodeView view = DisassembleCodeSource(source, org);
    if (!HasFlag(options, "json"))
        PrintText(source, view, out);
    else
        PrintJson(source, view, out);
    // The truncation notice goes to err, so out holds only the listing or the JSON, and the exit
    // code stays success.
    if (view.listing.truncated)
        err << "tapeloom-cli disasm: only the first 65536 bytes are shown\n";
    return cliSuccess;
}
