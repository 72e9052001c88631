// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC programs from the composer's rows: the loader templates and machine
// code put into a REM line or into DATA lines. Their blocks are edited later
// as the program headers and program data they are.

#include "editors/composer/composerbuilder.h"

#include "editors/composermodel.h"
#include "formats/basic/basictokenizer.h"
#include "formats/builders/databuilders.h"
#include "formats/builders/loaderprograms.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxCodeInBasic = 49152;
constexpr std::uint8_t kRemToken = 234;
constexpr std::uint8_t kEndOfLine = 13;
// A line's number, its length word and the REM token and the line end around the code.
constexpr std::size_t kRemLineOverhead = 2 + 2 + 1 + 1;
constexpr std::int64_t kMaxBasicLineNumber = 9999;
// The output types of "Code in DATA lines".
constexpr int kDataAsValNumbers = 1;
constexpr int kDataAsSmallestNumbers = 2;
constexpr int kDataAsHexString = 3;

bool ComposeLoader(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    switch (in.type) {
    case btUnused76:
        return AddSimpleLoader(out, v.Number(0), v.Name(1), v.Name(2));
    case btUnused77:
        return AddScreenLoader(out, v.Number(0), v.Name(1), v.Name(3), v.Name(2));
    case btUnused78:
        return AddTurboLoader(out, v.Number(0), v.Name(1), v.Name(2));
    case btUnused79:
        return AddTurboScreenLoader(out, v.Number(0), v.Name(1), v.Name(3), v.Name(2));
    default:
        return false;
    }
}

// The program behind a program header when asked.
bool AddProgram(TSpectrumFile& out, const TByteBuffer& program, bool withHeader,
                const std::string& name, TPrompt& prompt) {
    const int length = static_cast<int>(program.size());
    if (withHeader && !AddTapeProgramHeader(out, length, 0, -1, name, &prompt)) return false;
    return AddDataBlock(out, btProgramSection, length, false, -1, program);
}

// One BASIC line holding the code after a REM.
bool ComposeCodeInRemLine(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    const TByteBuffer& data = in.data;
    if (data.empty() || data.size() > kMaxCodeInBasic)
        return Refuse(in.prompt, kDataLengthRangeMessage);
    const int line = v.Number(1);
    const std::size_t lineLength = data.size() + 2; // REM token and line end
    TByteBuffer program;
    program.reserve(data.size() + kRemLineOverhead);
    program.push_back(static_cast<std::uint8_t>(line >> 8));
    program.push_back(static_cast<std::uint8_t>(line & 0xFF));
    program.push_back(static_cast<std::uint8_t>(lineLength & 0xFF));
    program.push_back(static_cast<std::uint8_t>(lineLength >> 8));
    program.push_back(kRemToken);
    program.insert(program.end(), data.begin(), data.end());
    program.push_back(kEndOfLine);
    return AddProgram(out, program, v.Number(2) == 1, v.Name(3), in.prompt);
}

// One DATA item of a byte in the chosen output type.
std::string DataItem(std::uint8_t byte, int outputType) {
    const std::string valText = "VAL\"" + DecimalText(byte) + "\"";
    switch (outputType) {
    case kDataAsValNumbers:
        return valText;
    case kDataAsSmallestNumbers:
        // The shortest spellings the ROM evaluates without a five-byte number.
        if (byte == 0) return "PI-PI";
        if (byte == 1) return "SGN PI";
        if (byte == 3) return "INT PI";
        return valText;
    default:
        return DecimalText(byte);
    }
}

// The code as DATA lines of a BASIC program.
bool ComposeCodeInDataLines(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    const TByteBuffer& data = in.data;
    if (data.empty() || data.size() > kMaxCodeInBasic)
        return Refuse(in.prompt, kDataLengthRangeMessage);
    const int outputType = v.Number(1);
    const int startLine = v.Number(2);
    const int step = v.Number(3);
    const int bytesPerLine = v.Number(4);
    if (step <= 0) return Refuse(in.prompt, kStepValueMessage);
    if (bytesPerLine <= 0) return Refuse(in.prompt, kBytesPerLineMessage);
    const std::size_t perLine = static_cast<std::size_t>(bytesPerLine);
    const std::size_t lineCount = (data.size() + perLine - 1) / perLine;
    if (static_cast<std::int64_t>(startLine) + static_cast<std::int64_t>(lineCount - 1) * step >
        kMaxBasicLineNumber)
        return Refuse(in.prompt, kEndLineMessage);
    std::vector<std::string> lines;
    for (std::size_t l = 0; l < lineCount; ++l) {
        std::string text = DecimalText(startLine + static_cast<std::int64_t>(l) * step) + " DATA ";
        const std::size_t first = l * perLine;
        const std::size_t last = std::min(data.size(), first + perLine);
        if (outputType == kDataAsHexString) {
            text += '"';
            for (std::size_t i = first; i < last; ++i)
                text += HexText(data[i], 2);
            text += '"';
        } else {
            for (std::size_t i = first; i < last; ++i) {
                if (i > first) text += ',';
                text += DataItem(data[i], outputType);
            }
        }
        lines.push_back(std::move(text));
    }
    TBasicProgramResult program = BasicTextToProgram(lines, kLoaderBasicDialect);
    if (!program.ok) return Refuse(in.prompt, program.message);
    if (program.bytes.size() > kMaxCodeInBasic) return Refuse(in.prompt, kBasicTooLongMessage);
    return AddProgram(out, program.bytes, v.Number(5) == 1, v.Name(6), in.prompt);
}

constexpr TComposerBuilder kBuilders[] = {
    {btUnused76, ComposeLoader, nullptr},         {btUnused77, ComposeLoader, nullptr},
    {btUnused78, ComposeLoader, nullptr},         {btUnused79, ComposeLoader, nullptr},
    {btUnused275, ComposeCodeInRemLine, nullptr}, {btUnused276, ComposeCodeInDataLines, nullptr},
};

} // namespace

const TComposerBuilder* FindLoaderBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
