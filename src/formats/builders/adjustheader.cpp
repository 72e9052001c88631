// SPDX-License-Identifier: GPL-3.0-or-later
#include "adjustheader.h"

#include "formats/disk/plus3dosheader.h"
#include "model/blocktypes.h"
#include "model/bytereader.h"
#include "model/textnumbers.h"

#include <optional>
#include <string>

namespace {


// Where a header family keeps its words inside the block data.
struct TLengthLayout {
    std::size_t size = 0;      // the block data the layout needs
    std::size_t lengthAt = 0;  // L (program + variables for programs)
    std::size_t programAt = 0; // a program's own length
    bool plus3dos = false;     // the 128-byte header follows a 12-byte name
};

// The tape header: L at 11, P2 (program length) at 15.
constexpr TLengthLayout kTapeLayout{17, 11, 15, false};
// The 9-byte microdrive header: type, length, start, program length, line.
constexpr TLengthLayout kMicrodriveLayout{9, 1, 5, false};
// +3DOS: the header's L at 16 and P2 at 20, behind the 12-byte name.
constexpr TLengthLayout kPlus3Layout{kHeaderBlockSize, kNameRecordSize + 16, kNameRecordSize + 20,
                                     true};
// TR-DOS record: a program's total at 9 and its own length at 11; code: length at 11.
constexpr TLengthLayout kTrdosProgramLayout{15, 9, 11, false};
// Here lengthAt and programAt are the same. Code blocks pass no program length, so only the length
// word is written.
constexpr TLengthLayout kTrdosCodeLayout{15, 11, 11, false};
// MGT record: the tape header's copy from byte 14, L at 15 and P2 at 19.
constexpr TLengthLayout kMgtLayout{59, 15, 19, false};
// The +3DOS file length is a four-byte little-endian value at header byte 11, and the checksum is
// the header's last byte; both offsets sit behind the name record.
constexpr std::size_t kPlus3FileLengthAt = kNameRecordSize + 11;
constexpr std::size_t kPlus3ChecksumAt = kNameRecordSize + kPlus3dosHeaderSize - 1;

// Array, screen and custom headers have no layout, so AdjustHeaderToData leaves them alone.
std::optional<TLengthLayout> LayoutOf(int type) {
    switch (type) {
    case btProgramHeader:
    case btProgramLineHeader:
    case btCodeHeader:
        return kTapeLayout;
    case btMicrodriveProgramHeader:
    case btMicrodriveProgramLineHeader:
    case btMicrodriveCodeHeader:
        return kMicrodriveLayout;
    case btPlus3ProgramHeader:
    case btPlus3ProgramLineHeader:
    case btPlus3CodeHeader:
        return kPlus3Layout;
    case btTrDosProgramHeader:
    case btTrDosProgramLineHeader:
        return kTrdosProgramLayout;
    case btTrDosCodeHeader:
        return kTrdosCodeLayout;
    case btMgtProgramHeader:
    case btMgtProgramLineHeader:
    case btMgtCodeHeader:
    case btMgtAutostartCodeHeader:
        return kMgtLayout;
    default:
        return std::nullopt;
    }
}

// Gives -1 when the value is absent or not decimal, and callers treat any negative value as a
// refusal.
int IntAt(const TBlockValues& values, std::size_t at) {
    if (at >= values.size()) return -1;
    auto number = ParseDecimal(values[at]);
    return number ? static_cast<int>(*number) : -1;
}

// The nearest block before index that is not one of the skipped types.
int HeaderBefore(const TSpectrumFile& file, int index, bool skipProgramData) {
    // Goes back over addition blocks and, when variables are adjusted, over a program section too,
    // since the variables follow the program under the same header. Gives -1 when the start of the
    // list is reached.
    int i = index - 1;
    while (i >= 0) {
        TBlockTypeId type = file.GetBlockType(i);
        if (AdditionTypes().Contains(type) || (skipProgramData && type == btProgramSection)) {
            --i;
            continue;
        }
        break;
    }
    return i;
}

bool Rewrite(TSpectrumFile& file, int header, const TLengthLayout& layout, int length,
             std::optional<int> programLength, TBlockValues values) {
    TByteBuffer bytes = file.GetBlockDataCopy(header);
    // A block shorter than its layout needs is refused before any word is written.
    if (bytes.size() < layout.size) return false;
    PutWord(bytes, layout.lengthAt, length);
    if (programLength) PutWord(bytes, layout.programAt, *programLength);
    // The file length is the new L plus the header size, so L 1000 gives 1000 +
    // kPlus3dosHeaderSize. The checksum is taken last, over the header bytes behind the name, so
    // it covers the words just written.
    if (layout.plus3dos) {
        std::uint32_t fileLength = static_cast<std::uint32_t>(length) + kPlus3dosHeaderSize;
        for (std::size_t i = 0; i < 4; ++i)
            bytes[kPlus3FileLengthAt + i] = static_cast<std::uint8_t>(fileLength >> (8 * i));
        bytes[kPlus3ChecksumAt] = Plus3dosChecksum(
            std::span<const std::uint8_t>(bytes).subspan(kNameRecordSize, kPlus3dosHeaderSize));
    }
    // The formatted text holds the name, then a NUL, then the info. With no NUL the info is left
    // empty.
    TFormattedValues texts = FormatBlockValues(values, BlockTypeFormat(file.GetBlockType(header)));
    if (!texts.ok) return false;
    std::string_view text = texts.text;
    std::size_t split = text.find('\0');
    // The guard spans every setter, so the file sees a single update. The CRC is recomputed only
    // after the new data is in place.
    TUpdateGuard guard(file);
    file.SetBlockData(header, std::move(bytes));
    file.SetBlockName(header, text.substr(0, split));
    file.SetBlockInfo(header, split == std::string_view::npos ? std::string_view{}
                                                              : text.substr(split + 1));
    file.UpdateBlockCRC(header);
    file.SetModified(true);
    return true;
}

} // namespace

bool AdjustHeaderToData(TSpectrumFile& file, int index, int oldLength) {
    if (index < 0 || index >= file.Count()) return false;
    TBlockTypeId type = file.GetBlockType(index);
    int newLength = file.GetBlockLength(index);
    bool variables = type == btVariablesSection;
    bool program = type == btProgramSection;
    // Any type id from btStandardData to btFragmentData counts as code data.
    bool code = type >= btStandardData && type <= btFragmentData;
    if (!program && !variables && !code) return false;

    // Only a variables block skips a program section on its way back to the header.
    int header = HeaderBefore(file, index, variables);
    if (header < 0) return false;
    TBlockTypeId headerType = file.GetBlockType(header);
    std::optional<TLengthLayout> layout = LayoutOf(headerType);
    if (!layout) return false;
    TBlockValuesResult read = file.GetBlockValues(header);
    if (!read.ok) return false;
    TBlockValues values = read.values;

    if (program || variables) {
        bool withLine = ProgramLineHeaderTypes().Contains(headerType);
        if (!withLine && !ProgramHeaderTypes().Contains(headerType)) return false;
        // Program line headers keep the line at value 1, which shifts both lengths one place on,
        // to 2 and 3.
        std::size_t at = withLine ? 2 : 1;
        int programLength = IntAt(values, at), variablesLength = IntAt(values, at + 1);
        if (programLength < 0 || variablesLength < 0) return false;
        if (program) {
            // The header must record exactly oldLength for the changed part. Otherwise it does not
            // describe this block and is left as it is.
            if (programLength != oldLength) return false;
            programLength = newLength;
        } else {
            if (variablesLength != oldLength) return false;
            variablesLength = newLength;
        }
        // The sum must fit a word: a program of 40000 with variables of 30000 makes 70000 and is
        // refused.
        if (programLength + variablesLength > kMaxWord) return false;
        values[at] = std::to_string(programLength);
        values[at + 1] = std::to_string(variablesLength);
        return Rewrite(file, header, *layout, programLength + variablesLength, programLength,
                       values);
    }
    // Code data is adjusted only under a code header, whose length text is value 2.
    if (!CodeHeaderTypes().Contains(headerType)) return false;
    if (newLength > kMaxWord) return false;
    values[2] = std::to_string(newLength);
    return Rewrite(file, header, *layout, newLength, std::nullopt, values);
}
