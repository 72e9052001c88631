// SPDX-License-Identifier: GPL-3.0-or-later
// Finding BASIC in a block list.

#include "basicblocks.h"

#include "basinformat.h"

#include "model/groupops.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

bool IsProgramHeader(TBlockTypeId type) {
    return ProgramHeaderTypes().Contains(type) || ProgramLineHeaderTypes().Contains(type);
}

// The header a data block belongs to: the nearest block before it that is not an addition.
int HeaderBefore(const TSpectrumFile& file, int index) {
    // Returns -1 when the index is 0 or only additions lie before it; callers treat a negative
    // result as having no header.
    int i = index - 1;
    while (i >= 0 && AdditionTypes().Contains(file.GetBlockType(i)))
        --i;
    return i;
}

void SplitProgram(const TSpectrumFile& file, int header, const std::vector<std::uint8_t>& data,
                  TBasicContent& content) {
    TProgramHeaderValues values = ReadProgramHeaderValues(file, header);
    // The header's program length splits the joined data, clamped to 0..data size. A header of 300
    // over 250 bytes gives a 250-byte program and no variables. Unreadable header values give
    // length 0, so every byte goes to the variables.
    auto program = static_cast<std::size_t>(
        std::clamp<long>(values.ok ? values.programLength : 0, 0, static_cast<long>(data.size())));
    content.program.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(program));
    content.variables.assign(data.begin() + static_cast<std::ptrdiff_t>(program), data.end());
    content.ok = true;
}

// An array header's data as the variable record it was saved from.
void ArrayRecord(const TSpectrumFile& file, int header, std::span<const std::uint8_t> data,
                 TBasicContent& content) {
    TBlockValues values = file.GetBlockValues(header).values;
    // The record's length field is two bytes, so data over 65535 bytes leaves content.ok false, as
    // does a missing or empty name value.
    if (values.size() < 2 || values[1].empty() || data.size() > 65535) return;
    // The first name character, folded to lower case by setting bit 5, numbers the letter from 1.
    // Both 'B' and 'b' give 2; anything outside a..z is rejected below.
    int letter = (values[1][0] | 0x20) - 'a' + 1;
    if (letter < 1 || letter > 26) return;
    // The record is one byte of kind plus letter, then the data length low byte first, then the
    // data. A character array named b holding 10 bytes becomes 0xC2, 10, 0.
    int kind = file.GetBlockType(header) == btNumberArrayHeader ? 0x80 : 0xC0;
    content.variables.push_back(static_cast<std::uint8_t>(kind + letter));
    content.variables.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
    content.variables.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    content.variables.insert(content.variables.end(), data.begin(), data.end());
    content.ok = true;
}

} // namespace

TBlockBody FindHeaderBody(const TSpectrumFile& file, int headerIndex,
                          const TBlockTypeSet& bodyTypes) {
    TBlockBody body;
    int j = headerIndex + 1;
    while (j < file.Count() && AdditionTypes().Contains(file.GetBlockType(j)))
        ++j;
    if (j >= file.Count()) return body;
    // A following block with the header's own block number and with data counts as the body
    // whatever its type. Other blocks must have a type in bodyTypes.
    bool ownGroup =
        file.GetBlockNumber(j) == file.GetBlockNumber(headerIndex) && file.HasBlockData(j);
    if (!ownGroup && !bodyTypes.Contains(file.GetBlockType(j))) return body;
    body.found = true;
    body.first = body.last = j;
    TFragmentRun run = GetFragmentRun(file, j);
    // A fragment run is joined only when the body block is the run's first block; otherwise the
    // body is that single block.
    if (run.isRun && run.first == j) body.last = run.last;
    for (int i = body.first; i <= body.last; ++i) {
        std::span<const std::uint8_t> data = file.GetBlockData(i);
        body.data.insert(body.data.end(), data.begin(), data.end());
    }
    return body;
}

TProgramHeaderValues ReadProgramHeaderValues(const TSpectrumFile& file, int index) {
    TProgramHeaderValues result;
    TBlockTypeId type = file.GetBlockType(index);
    bool withLine = ProgramLineHeaderTypes().Contains(type);
    if (!withLine && !ProgramHeaderTypes().Contains(type)) return result;
    TBlockValuesResult values = file.GetBlockValues(index);
    // Values are the name, then the autostart line for headers that carry one, then the program
    // and variables lengths. Too few values leaves ok false.
    std::size_t at = withLine ? 2 : 1;
    if (!values.ok || values.values.size() < at + 2) return result;
    std::optional<std::int64_t> program = ParseDecimal(values.values[at]);
    std::optional<std::int64_t> variables = ParseDecimal(values.values[at + 1]);
    // Headers without a line value get -1 here, so the check below passes and autostart reads as
    // none.
    std::optional<std::int64_t> line = withLine ? ParseDecimal(values.values[1]) : std::int64_t{-1};
    if (!program || !variables || !line) return result;
    // Parsed numbers are bounded to -1..1048576 before they become long and int. For example, -5
    // becomes -1 and 70000 is kept.
    auto clamp = [](std::int64_t value) {
        return static_cast<long>(std::clamp<std::int64_t>(value, -1, 1 << 20));
    };
    result.name = values.values[0];
    result.programLength = clamp(*program);
    result.variablesLength = clamp(*variables);
    result.autostart = static_cast<int>(clamp(*line));
    result.ok = true;
    return result;
}

TBasicContent BasicContentOfRow(const TSpectrumFile& file, int row) {
    TBasicContent content;
    if (row < 0 || row >= file.Count()) return content;
    TBlockTypeId type = file.GetBlockType(row);
    std::span<const std::uint8_t> data = file.GetBlockData(row);
    if (type == btProgramSection) {
        content.program.assign(data.begin(), data.end());
        content.ok = true;
        return content;
    }
    if (type == btVariablesSection) {
        content.variables.assign(data.begin(), data.end());
        content.ok = true;
        return content;
    }
    int header = row;
    // A row that is neither a program nor an array header is taken as data and resolved to the
    // nearest non-addition block before it.
    if (!IsProgramHeader(type) && type != btNumberArrayHeader && type != btCharArrayHeader)
        header = HeaderBefore(file, row);
    if (header < 0) return content;
    TBlockTypeId headerType = file.GetBlockType(header);
    bool program = IsProgramHeader(headerType);
    if (!program && headerType != btNumberArrayHeader && headerType != btCharArrayHeader)
        return content;
    TBlockBody body = FindHeaderBody(file, header, DataBodyTypes());
    // A data row must lie inside the header's body range. A header row itself is accepted whatever
    // the span of its body.
    if (!body.found || (header != row && (row < body.first || row > body.last))) return content;
    if (program)
        SplitProgram(file, header, body.data, content);
    else
        ArrayRecord(file, header, body.data, content);
    return content;
}

TBasinResult WalkWriterHeaders(const TSpectrumFile& file,
                               const std::function<bool(int type)>& wanted,
                               const std::function<TBasinResult(int& index)>& take,
                               const TBlockTypeSet& bodyTypes, TBasinResult bodyWithoutHeader,
                               bool& notConvertible) {
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        if (FileInformationTypes().Contains(type)) continue;
        if (wanted(type)) {
            TBasinResult code = take(i);
            if (code != TBasinResult::Ok) return code;
        } else if (type >= btStandardData && type <= btFragmentData) {
            return bodyWithoutHeader;
        } else {
            notConvertible = true;
            // The data of a header left out goes with it.
            if (IsTapeFileHeaderType(type)) {
                TBlockBody body = FindHeaderBody(file, i, bodyTypes);
                // The loop's increment then moves on to the block after the skipped body.
                if (body.found) i = body.last;
            }
        }
    }
    return TBasinResult::Ok;
}
