// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockpreview.h"

#include "formats/basic/basicblocks.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basiclister.h"
#include "formats/basic/basicvariables.h"
#include "formats/code/codeblocks.h"
#include "formats/picture/blockpicture.h"

#include <algorithm>

namespace {

// Characters 32 to 126 are shown as themselves in the text column, and every other byte is shown
// as a dot.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kLastPrintable = 126;
constexpr int kMinOffsetDigits = 4;

// Writes exactly digits hex digits, most significant first, and drops any higher bits. For
// example, 0x1A with 4 digits gives "001A".
void AppendHex(std::string& text, std::size_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += kHexDigits[(value >> shift) & 0xF];
}

} // namespace

std::vector<std::string> PreviewBasicLines(const TSpectrumFile& file, int row) {
    std::vector<std::string> lines;
    if (row < 0 || row >= file.Count()) return lines;
    TBasicContent content = BasicContentOfRow(file, row);
    if (!content.ok) return lines;
    // The program and its variables are both listed in the 128 BASIC dialect.
    lines = ListBasicProgram(content.program, bdBasic128);
    std::vector<std::string> variables = ListBasicVariables(content.variables, bdBasic128);
    lines.insert(lines.end(), variables.begin(), variables.end());
    return lines;
}

bool PreviewHasPicture(const TSpectrumFile& file, int row) {
    return row >= 0 && row < file.Count() && BlockPicture(file, row).has_value();
}

// The tests run in this order, so a row holding BASIC never reaches the costlier picture decoding.
TPreviewKind PreviewKindOf(const TSpectrumFile& file, int row) {
    if (row < 0 || row >= file.Count()) return TPreviewKind::Nothing;
    if (!PreviewBasicLines(file, row).empty()) return TPreviewKind::Basic;
    if (PreviewHasPicture(file, row)) return TPreviewKind::Picture;
    if (IsCodeRow(file, row)) return TPreviewKind::Disassembly;
    if (file.HasBlockData(row)) return TPreviewKind::Bytes;
    return TPreviewKind::Values;
}

// Rounds up: 17 bytes take 2 lines, 16 bytes take 1, and 0 bytes take none.
std::size_t DumpLineCount(std::size_t size) {
    return (size + kDumpBytesPerLine - 1) / kDumpBytesPerLine;
}

std::string DumpLine(std::span<const std::uint8_t> data, std::size_t line) {
    std::string text;
    std::size_t start = line * kDumpBytesPerLine;
    if (start >= data.size()) return text;
    std::size_t end = std::min(data.size(), start + kDumpBytesPerLine);
    // The width comes from the data's last offset rather than this line's, so every line aligns.
    // Since start < size, size - 1 cannot wrap. For example, 65536 bytes end at offset FFFF and
    // use 4 digits, while 65537 bytes end at 10000 and use 5.
    int digits = kMinOffsetDigits;
    while (digits < 16 && (data.size() - 1) >> (digits * 4) != 0)
        ++digits;
    AppendHex(text, start, digits);
    text += "  ";
    // A short last line is padded with spaces so its text column lines up with the full lines
    // above.
    for (std::size_t i = start; i < start + kDumpBytesPerLine; ++i) {
        if (i < end)
            AppendHex(text, data[i], 2);
        else
            text += "  ";
        // Two spaces follow the eighth byte, splitting the 16 bytes into two halves.
        text += i + 1 == start + kDumpBytesPerLine / 2 ? "  " : " ";
    }
    text += ' ';
    for (std::size_t i = start; i < end; ++i)
        text += data[i] >= kFirstPrintable && data[i] <= kLastPrintable ? static_cast<char>(data[i])
                                                                        : '.';
    return text;
}

// Lists the name, then the info if any. The values come after a blank line, and only when there
// are two or more of them.
std::vector<std::string> PreviewValueLines(const TSpectrumFile& file, int row) {
    std::vector<std::string> lines;
    if (row < 0 || row >= file.Count()) return lines;
    lines.push_back(file.GetBlockName(row));
    std::string info = file.GetBlockInfo(row);
    if (!info.empty()) lines.push_back(info);
    TBlockValuesResult values = file.GetBlockValues(row);
    if (values.ok && values.values.size() > 1) {
        lines.emplace_back();
        for (const std::string& value : values.values)
            lines.push_back(value);
    }
    return lines;
}
