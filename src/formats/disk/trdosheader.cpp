// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdosheader.h"

#include "diskgeometry.h"
#include "diskmessages.h"
#include "diskwriter.h"
#include "model/bytereader.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// A code file with exactly this start and this length is shown as a screen header rather than a
// code header, and a screen header writes both values back unchanged.
constexpr int kScreenStart = 16384;
constexpr int kScreenLength = 6912;
// A number array's name byte is at least kNumberArrayBase and a character array's at least
// kCharArrayBase, with the letter in the low five bits; kPartFlag goes in the second Param1 byte
// of a "#" part.
constexpr std::uint8_t kNumberArrayBase = 0x80;
constexpr std::uint8_t kCharArrayBase = 0xC0;
constexpr std::uint8_t kPartFlag = 0x20;
// These are the text values of the print header's extent field and the custom header's autostart
// field that stand for a joined file and for no autostart.
constexpr const char* kConnected = "Connected";
constexpr const char* kNoAutostart = "none";

// The array name byte names a letter a-z; an unsigned test, so that 0 is no letter.
bool IsLetterArrayName(std::uint8_t nameByte) {
    // For example, 0xC1 masks to 1 and passes, and 0x9B masks to 27 and fails. 0x80 masks to 0,
    // and 0 - 1 wraps to the largest unsigned value, so it fails too.
    return (static_cast<unsigned>(nameByte & 0x1F) - 1u) < 26u;
}

// Reads a custom header's type value back to a byte, the inverse of TrDosTypeText. Exactly one
// character in double quotes, as "B", gives that character. "#" followed by a decimal 0 to 255, as
// "#200", gives that number. Anything else, including "#256" or a lone "#", gives no value.
std::optional<std::uint8_t> TypeOfText(const std::string& text) {
    if (text.size() == 3 && text.front() == '"' && text.back() == '"')
        return static_cast<std::uint8_t>(text[1]);
    if (text.size() >= 2 && text.front() == '#') {
        auto code = ParseDecimal(text.substr(1));
        if (code && *code >= 0 && *code <= 255) return static_cast<std::uint8_t>(*code);
    }
    return std::nullopt;
}

// Picks the message code for a header whose record or values are refused; any type not listed, the
// custom header included, gets BadCustomHeader.
TDiskCode BadHeaderCode(int type) {
    switch (type) {
    case btTrDosProgramHeader:
    case btTrDosProgramLineHeader:
        return TDiskCode::BadProgramHeader;
    case btTrDosNumberArrayHeader:
        return TDiskCode::BadNumberArrayHeader;
    case btTrDosCharArrayHeader:
        return TDiskCode::BadCharArrayHeader;
    case btTrDosCodeHeader:
    case btTrDosScreenHeader:
        return TDiskCode::BadBytesHeader;
    case btTrDosPrintHeader:
        return TDiskCode::BadPrintHeader;
    default:
        return TDiskCode::BadCustomHeader;
    }
}

// Decides which block types may follow each header as its body. Plain and fragment data are always
// allowed. Program and variables sections may follow a program header, and a screen section a
// screen header. Any section or extended data may follow a print header. Code and custom headers
// fall to the default and take any section.
bool BodyAllowed(int headerType, int bodyType) {
    bool common = bodyType == btStandardData || bodyType == btFragmentData;
    bool sections = bodyType >= btFirstSection && bodyType <= btLastSection;
    switch (headerType) {
    case btTrDosProgramHeader:
    case btTrDosProgramLineHeader:
        return common || bodyType == btProgramSection || bodyType == btVariablesSection;
    case btTrDosNumberArrayHeader:
    case btTrDosCharArrayHeader:
        return common;
    case btTrDosScreenHeader:
        return common || bodyType == btScreenSection;
    case btTrDosPrintHeader:
        return common || sections || bodyType == btExtendedData ||
               bodyType == btExtendedFragmentData;
    default:
        return common || sections;
    }
}

// Turns an array header's name value into the record's name byte: a letter followed by "()" for
// numbers or "$()" for characters, case ignored. "A()" gives 0x80 | 1 = 0x81, and "z$()" gives
// 0xC0 | 26 = 0xDA. "ab()", "1()" or a missing suffix give false before anything in the record is
// changed.
bool SetArrayName(TTrDosRecord& record, const std::string& text, bool characters) {
    std::string suffix = characters ? "$()" : "()";
    if (text.size() != 1 + suffix.size() || text.substr(1) != suffix) return false;
    auto letter = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'z') return false;
    record[troAutostart] = 0;
    record[troArrayName] = static_cast<std::uint8_t>(
        (characters ? kCharArrayBase : kNumberArrayBase) | (letter & 0x1F));
    return true;
}

// Writes the block's values into the record; the body length the header
// announces, or nothing when a value is bad. marker tells whether the file
// is followed by 80h AAh and the record's word: a program with an autostart
// line (0 included), an array (the word holds its name) and a custom header
// with an autostart value.
std::optional<std::int64_t> ApplyValues(int type, const TBlockValues& v, TTrDosRecord& record,
                                        bool& marker, std::int64_t maxJoinedLength) {
    marker = false;
    switch (type) {
    case btTrDosProgramHeader:
    case btTrDosProgramLineHeader: {
        std::size_t at = type == btTrDosProgramLineHeader ? 2 : 1;
        std::optional<std::int64_t> line = 0;
        if (type == btTrDosProgramLineHeader) line = NumberValueInRange(v, 1, 0, kMaxWord);
        auto program = NumberValueInRange(v, at, 0, kMaxWord);
        auto variables = NumberValueInRange(v, at + 1, 0, kMaxWord);
        // Both lengths must fit together in one word. Program 1000 and variables 200 give Param1
        // 1200, Param2 1000 and a body of 1200 bytes, while 65000 and 1000 are refused.
        if (!line || !program || !variables || *program + *variables > kMaxWord)
            return std::nullopt;
        record[troType] = 'B';
        PutWord(record, troParam1, static_cast<int>(*program + *variables));
        PutWord(record, troParam2, static_cast<int>(*program));
        PutWord(record, troAutostart, static_cast<int>(*line));
        marker = type == btTrDosProgramLineHeader;
        return *program + *variables;
    }
    case btTrDosNumberArrayHeader:
    case btTrDosCharArrayHeader: {
        // v[1] is the array name, as "a()" or "a$()", and v[2] is the body length. Only Param2 is
        // written, so Param1 keeps whatever the copied record held.
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        if (v.size() < 2 || !length || !SetArrayName(record, v[1], type == btTrDosCharArrayHeader))
            return std::nullopt;
        record[troType] = 'D';
        PutWord(record, troParam2, static_cast<int>(*length));
        marker = true;
        return *length;
    }
    case btTrDosCodeHeader: {
        // v[1] is the load address and v[2] the length, each one word; autostart is cleared and no
        // marker follows.
        auto start = NumberValueInRange(v, 1, 0, kMaxWord);
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        if (!start || !length) return std::nullopt;
        record[troType] = 'C';
        PutWord(record, troParam1, static_cast<int>(*start));
        PutWord(record, troParam2, static_cast<int>(*length));
        PutWord(record, troAutostart, 0);
        return *length;
    }
    case btTrDosScreenHeader:
        // A screen header reads no values past the name: start, length and body length are all
        // fixed.
        record[troType] = 'C';
        PutWord(record, troParam1, kScreenStart);
        PutWord(record, troParam2, kScreenLength);
        PutWord(record, troAutostart, 0);
        return kScreenLength;
    case btTrDosCustomHeader: {
        // Custom header values: v[1] is the type as TrDosTypeText writes it, v[2] the length for
        // Param2, v[3] the value for Param1, and v[4] an autostart word or "none". Only a numeric
        // autostart sets the marker.
        auto letter = v.size() > 1 ? TypeOfText(v[1]) : std::nullopt;
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        auto param1 = NumberValueInRange(v, 3, 0, kMaxWord);
        if (!letter || !length || !param1 || v.size() < 5) return std::nullopt;
        std::optional<std::int64_t> autostart = 0;
        if (v[4] != kNoAutostart) autostart = NumberValueInRange(v, 4, 0, kMaxWord);
        if (!autostart) return std::nullopt;
        record[troType] = *letter;
        PutWord(record, troParam1, static_cast<int>(*param1));
        PutWord(record, troParam2, static_cast<int>(*length));
        PutWord(record, troAutostart, static_cast<int>(*autostart));
        marker = v[4] != kNoAutostart;
        return *length;
    }
    case btTrDosPrintHeader: {
        // A print header needs the extent at v[1] and the length at v[2]; its type letter is
        // always "#".
        if (v.size() < 3) return std::nullopt;
        record[troType] = '#';
        if (v[1] == kConnected) {
            // A joined file may be longer than one word, up to maxJoinedLength. If it fits in
            // kTrDosPartSize it is stored as a single part: extent 0, kPartFlag in the second
            // Param1 byte and a word length. A longer one gets a zero Param1 and its length as
            // four little-endian bytes from Param2; 100000 gives A0 86 01 00.
            auto length = NumberValueInRange(v, 2, 0, maxJoinedLength);
            if (!length) return std::nullopt;
            if (*length <= static_cast<std::int64_t>(kTrDosPartSize)) {
                record[troParam1] = 0;
                record[troParam1 + 1] = kPartFlag;
                PutWord(record, troParam2, static_cast<int>(*length));
                PutWord(record, troAutostart, 0);
            } else {
                record[troParam1] = 0;
                record[troParam1 + 1] = 0;
                for (std::size_t b = 0; b < 4; ++b)
                    record[troParam2 + b] = static_cast<std::uint8_t>(*length >> (8 * b));
            }
            return *length;
        }
        // An unjoined part puts its extent number, 0 to 255, in the first Param1 byte. The second
        // byte keeps a non-zero value from the record and is otherwise set to kPartFlag.
        auto extent = NumberValueInRange(v, 1, 0, 255);
        auto length = NumberValueInRange(v, 2, 0, kMaxWord);
        if (!extent || !length) return std::nullopt;
        record[troParam1] = static_cast<std::uint8_t>(*extent);
        if (record[troParam1 + 1] == 0) record[troParam1 + 1] = kPartFlag;
        PutWord(record, troParam2, static_cast<int>(*length));
        PutWord(record, troAutostart, 0);
        return *length;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Only "#", digits and capital letters are quoted. Every other byte, lower case included, is
// written as its decimal code, so 'b' gives "#98" and byte 0 gives "#0". TypeOfText reads both
// forms back.
std::string TrDosTypeText(char letter) {
    auto c = static_cast<unsigned char>(letter);
    if (letter == '#' || std::isdigit(c) || (c >= 'A' && c <= 'Z'))
        return std::string("\"") + letter + "\"";
    return "#" + std::to_string(c);
}


// Relies on the TR-DOS header types forming one contiguous range from the program header to the
// print header.
bool IsTrDosHeaderType(int type) {
    return type >= btTrDosProgramHeader && type <= btTrDosPrintHeader;
}

// Turns one catalogue file into a header block carrying the record and a body block carrying the
// content. The header type and its values are chosen from the type letter, in the order
// ApplyValues reads them back.
void AddTrDosFileBlocks(TSpectrumFile& file, const TTRDFile& trdFile) {
    if (trdFile.IsDeleted()) return;
    std::string name = SanitizeText(trdFile.DisplayName());
    TByteBuffer record(trdFile.record.begin(), trdFile.record.end());
    int param1 = trdFile.Param1();
    int param2 = trdFile.Param2();
    std::uint8_t arrayName = trdFile.record[troArrayName];
    switch (trdFile.TypeLetter()) {
    // A program's Param1 is its whole length and Param2 its program part, so the variables length
    // is the difference, held at 0 if Param2 is larger. Param1 300 and Param2 200 give 200 and
    // 100. The autostart line is shown only when a marker followed the file.
    case 'B':
        if (trdFile.marker)
            file.AddDataBlock(btTrDosProgramLineHeader, false, std::move(record), -1,
                              {name, trdFile.Autostart(), param2, std::max(0, param1 - param2)});
        else
            file.AddDataBlock(btTrDosProgramHeader, false, std::move(record), -1,
                              {name, param2, std::max(0, param1 - param2)});
        break;
    case 'C':
        if (param1 == kScreenStart && param2 == kScreenLength)
            file.AddDataBlock(btTrDosScreenHeader, false, std::move(record), -1, {name});
        else
            file.AddDataBlock(btTrDosCodeHeader, false, std::move(record), -1,
                              {name, param1, param2});
        break;
    // A joined "#" file shows "Connected" and its joined length; a part shows its extent byte and
    // its Param2 length.
    case '#': {
        std::string extent = trdFile.IsJoined() ? std::string(kConnected)
                                                : std::to_string(trdFile.record[troParam1]);
        auto length = static_cast<std::int64_t>(trdFile.IsJoined() ? trdFile.JoinedLength()
                                                                   : static_cast<unsigned>(param2));
        file.AddDataBlock(btTrDosPrintHeader, false, std::move(record), -1, {name, extent, length});
        break;
    }
    default:
        // A "D" file is an array only when its name byte is at least kNumberArrayBase and names a
        // letter. "D" files that fail this, and every other letter, become custom headers.
        if (trdFile.TypeLetter() == 'D' && IsLetterArrayName(arrayName) &&
            arrayName >= kNumberArrayBase) {
            bool characters = arrayName >= kCharArrayBase;
            file.AddDataBlock(characters ? btTrDosCharArrayHeader : btTrDosNumberArrayHeader, false,
                              std::move(record), -1,
                              {name, ArrayVariableName(arrayName, characters), param2});
        } else {
            int autostart = trdFile.Autostart();
            file.AddDataBlock(
                btTrDosCustomHeader, false, std::move(record), -1,
                {name, TrDosTypeText(trdFile.TypeLetter()), param2, param1,
                 trdFile.marker ? std::to_string(autostart) : std::string(kNoAutostart)});
        }
    }
    // The body block's type comes from the file's state and content size, with a sector mismatch
    // shown as a fragment.
    file.AddDataBlock(
        DiskDataBlockType(trdFile.state == tfsSectorMismatch ? std::uint8_t{dfsFragment}
                                                             : std::uint8_t{trdFile.state},
                          trdFile.content.size()),
        true, trdFile.content, -1);
}

// The header block must hold exactly one record. Its bytes seed collected.record, then the values
// overwrite the name and the fields of its type. The next block must be a body that BodyAllowed
// admits, and unless it is a fragment its size must equal the announced length. nextIndex moves
// past the body only on success.
TDiskCode CollectTrDosFile(const TSpectrumFile& file, int headerIndex, TTRDFile& collected,
                           int& nextIndex, std::int64_t maxJoinedLength) {
    TBlockTypeId type = file.GetBlockType(headerIndex);
    TDiskCode badCode = BadHeaderCode(type);
    std::span<const std::uint8_t> data = file.GetBlockData(headerIndex);
    if (data.size() != kTrDosRecordSize) return TDiskCode::LengthMismatch;
    TBlockValuesResult values = file.GetBlockValues(headerIndex);
    if (!values.ok || values.values.empty()) return badCode;
    std::copy(data.begin(), data.end(), collected.record.begin());
    // The name comes from the block, padded to eight characters.
    std::string name = values.values.front().substr(0, kTrDosNameSize);
    name.resize(kTrDosNameSize, ' ');
    // A record whose first byte is the deleted mark keeps its whole stored name, so the mark is
    // not overwritten by the name from the values.
    if (collected.record[0] != kTrDosDeletedMark)
        std::copy(name.begin(), name.end(), collected.record.begin());
    auto length =
        ApplyValues(type, values.values, collected.record, collected.marker, maxJoinedLength);
    if (!length) return badCode;

    int bodyIndex = headerIndex + 1;
    if (bodyIndex >= file.Count() || !BodyAllowed(type, file.GetBlockType(bodyIndex)))
        return TDiskCode::HeaderWithoutBody;
    TBlockTypeId bodyType = file.GetBlockType(bodyIndex);
    std::span<const std::uint8_t> body = file.GetBlockData(bodyIndex);
    bool fragment = IsFragmentDataType(bodyType);
    if (!fragment && static_cast<std::int64_t>(body.size()) != *length)
        return TDiskCode::LengthMismatch;
    collected.state = fragment ? dfsFragment : dfsComplete;
    collected.content.assign(body.begin(), body.end());
    nextIndex = bodyIndex + 1;
    return TDiskCode::Ok;
}

// Name "REPORT", type "#" and extent 3 give "REPORT  #:3". A joined "#" file, or any other type,
// gets no suffix.
std::string TrDosDiskName(const TTRDFile& file) {
    std::string name(file.record.begin(), file.record.begin() + kTrDosNameSize);
    name += static_cast<char>(file.record[troType]);
    if (file.TypeLetter() == '#' && !file.IsJoined())
        name += ":" + std::to_string(file.record[troParam1]);
    return name;
}
