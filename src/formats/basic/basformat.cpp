// SPDX-License-Identifier: GPL-3.0-or-later
// BAS files: BASin's text form of a BASIC program and its variables.

#include "basformat.h"

#include "bascompiler.h"
#include "basicblocks.h"
#include "basickeywords.h"
#include "basiclister.h"
#include "basictokenizer.h"
#include "basicvariables.h"
#include "basinformat.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "textlines.h"

#include <filesystem>
#include <new>

namespace {

// The step between line numbers when a BAS file uses labels.
constexpr int kLabelStep = 10;
// Program and variables share one data block, whose length has to fit in 16 bits.
constexpr std::size_t kMaxBlockLength = 65535;
// The autostart word put in the header when the text has no "auto" line.
constexpr int kNoAutostart = 32768;

// Low byte first.
void AddWord(TByteBuffer& bytes, std::size_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

TFormatResult Failure(std::string message) {
    TFormatResult result;
    result.code = TPlainResult::Failed;
    result.message = std::move(message);
    return result;
}

// The block types accepted as the body of a program header.
const TBlockTypeSet& ProgramBodyTypes() {
    static const TBlockTypeSet types{btProgramSection, btVariablesSection, btStandardData,
                                     btFragmentData};
    return types;
}

struct TBasWriter {
    explicit TBasWriter(const TSpectrumFile& blocks) : file(blocks) {}

    const TSpectrumFile& file;
    bool found = false;
    bool notConvertible = false;
    std::string name;
    int autostart = -1;
    std::vector<std::uint8_t> program;
    std::vector<std::uint8_t> variables;

    // Program is called for each program or program-line header the walk meets, and notConvertible
    // is passed for the walk to set.
    TBasinResult Collect() {
        return WalkWriterHeaders(
            file, [](int type) { return type == btProgramHeader || type == btProgramLineHeader; },
            [this](int& i) { return Program(i); }, DataBodyTypes(),
            TBasinResult::BodiesWithoutHeaders, notConvertible);
    }

    TBasinResult Program(int& i) {
        // A BAS text holds one program, so a second program header ends the write with an error.
        if (found) return TBasinResult::TooManyPrograms;
        found = true;
        TProgramHeaderValues values = ReadProgramHeaderValues(file, i);
        if (!values.ok) return TBasinResult::InternalError;
        // Both parts go into one body, so their sum is checked as well as each length.
        long total = values.programLength + values.variablesLength;
        if (values.programLength < 0 || values.variablesLength < 0 ||
            total > static_cast<long>(kMaxBlockLength) || values.programLength > 65535 ||
            values.variablesLength > 65535)
            return TBasinResult::ProgramTooBig;
        if (file.GetBlockDataSize(i) != static_cast<std::size_t>(kBasinHeaderSize))
            return TBasinResult::WrongHeaderSize;
        TBlockBody body = FindHeaderBody(file, i, ProgramBodyTypes());
        if (!body.found) return TBasinResult::MissingBody;
        // The body has to hold exactly the program and the variables that the header counts.
        if (body.data.size() != static_cast<std::size_t>(total))
            return TBasinResult::HeaderMismatch;
        name = values.name;
        autostart = values.autostart;
        // The header's program length splits the body, and the rest is the variables.
        auto split = body.data.begin() + values.programLength;
        program.assign(body.data.begin(), split);
        variables.assign(split, body.data.end());
        // Hands the body's last index back through i, so that the walk goes on from there.
        i = body.last;
        return TBasinResult::Ok;
    }
};

} // namespace

std::string BasProgramName(std::string_view fileName) {
    // The file name without its folder and extension, padded with spaces or cut to 10 characters:
    // "game.bas" gives "game" and six spaces.
    std::string name = std::filesystem::path(std::string(fileName)).stem().string();
    name.resize(10, ' ');
    return name;
}

TBasProgram CompileBasFile(std::span<const std::uint8_t> text) {
    TBasProgram result;
    TBasCompileResult compiled = CompileBasText(SplitTextLines(text), kLabelStep);
    if (!compiled.ok) {
        result.message = compiled.error;
        return result;
    }
    // The compiler's numbered lines are tokenized, and a tokenizer error keeps its own message
    // ahead of the general one.
    TBasicProgramResult program = BasicTextToProgram(compiled.programLines, bdBasic128);
    if (!program.ok) {
        result.message = program.message + "\n" + "Error generating BASIC block!";
        return result;
    }
    // Checked after tokenizing, since only then is the program's size known.
    if (program.bytes.size() + compiled.variables.size() > kMaxBlockLength) {
        result.message = "BASIC/variables Data too big!";
        return result;
    }
    result.ok = true;
    result.program = std::move(program.bytes);
    result.variables = std::move(compiled.variables);
    result.autostart = compiled.autostart;
    return result;
}

std::vector<std::string> BasFileLines(std::string_view name, std::span<const std::uint8_t> program,
                                      std::span<const std::uint8_t> variables, int autostart) {
    std::string shownName(name);
    // A CR or LF would split the comment line and read back as program text, so each one is
    // replaced by "?".
    for (char& c : shownName)
        if (c == '\r' || c == '\n') c = '?';
    std::vector<std::string> lines = {"", "# BAS file \"" + shownName + "\" created by Loom-Works",
                                      ""};
    if (autostart >= 0) {
        lines.push_back("auto " + std::to_string(autostart));
        lines.emplace_back();
    }
    if (!variables.empty()) {
        lines.push_back("# Run-time Variables");
        lines.emplace_back();
        for (std::string& line : ListBasicVariableLines(variables, true).lines)
            lines.push_back(std::move(line));
        lines.emplace_back();
        lines.push_back("# End Run-time Variables");
        lines.emplace_back();
    }
    for (std::string& line :
         ListBasicProgramLines(program, bdBasic128, TBasicListStyle::BasFile).lines)
        lines.push_back(std::move(line));
    return lines;
}

TFormatResult ReadBasFile(TSpectrumFile& file, const TReadRequest& request) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftBas, request.crcText, true, request.fileSize);
    try {
        TBasProgram compiled = CompileBasFile(request.bytes);
        if (!compiled.ok) return Failure(compiled.message);
        std::string name = BasProgramName(request.fileName);
        // The header is a type byte 0, the 10-character name, the total length, the autostart line
        // or 32768, and the program length: 17 bytes in all.
        TByteBuffer header{0};
        header.insert(header.end(), name.begin(), name.end());
        std::size_t total = compiled.program.size() + compiled.variables.size();
        AddWord(header, total);
        AddWord(header, static_cast<std::size_t>(compiled.autostart >= 0 ? compiled.autostart
                                                                         : kNoAutostart));
        AddWord(header, compiled.program.size());
        TByteBuffer data = std::move(compiled.program);
        data.insert(data.end(), compiled.variables.begin(), compiled.variables.end());
        // A header block with flag 0 comes first, then the data block with flag 255.
        AddStandardTapeBlock(file, StandardTapeBlock(0, header), -1);
        AddStandardTapeBlock(file, StandardTapeBlock(255, data), -1);
    } catch (const std::bad_alloc&) {
        return Failure("Memory error!");
    } catch (const std::exception&) {
        return Failure("BAS reading error!");
    }
    TFormatResult result;
    result.ok = true;
    return result;
}

TFormatResult WriteBasFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    TFormatResult result;
    TBasWriter writer(file);
    TBasinResult code = writer.Collect();
    // A text without a program reads back as no block at all.
    if (code == TBasinResult::Ok && !writer.found) code = TBasinResult::MissingBody;
    // The code and message are set before the check, so a failure still says why.
    result.code = code;
    result.message = BasinMessage(code);
    if (code != TBasinResult::Ok) return result;
    result.ok = true;
    result.notConvertible = writer.notConvertible;

    std::vector<std::string> lines;
    // When out already holds text, a "#" comment line of 64 dashes, with blank lines around it,
    // keeps this program apart from it. The compiler skips that line when it reads the text back.
    if (!out.empty()) lines = {"", "# " + std::string(64, '-'), ""};
    std::vector<std::string> body =
        BasFileLines(writer.name, writer.program, writer.variables, writer.autostart);
    lines.insert(lines.end(), body.begin(), body.end());
    std::string text = JoinTextLines(lines);
    if (writer.found) {
        // What the text cannot hold reads back differently: the user is asked before it is lost.
        std::span<const std::uint8_t> written(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
        // Compiles the whole text just made, separator included, and compares its program,
        // variables and autostart with the blocks.
        TBasProgram again = CompileBasFile(written);
        if (!again.ok || again.program != writer.program || again.variables != writer.variables ||
            again.autostart != writer.autostart)
            result.notConvertible = true;
    }
    out.insert(out.end(), text.begin(), text.end());
    return result;
}
