// SPDX-License-Identifier: GPL-3.0-or-later
// Headers of the four storage families (tape, +3DOS, TR-DOS, +D/DISCiPLE)
// from the composer's rows, and back.

#include "editors/composer/composerbuilder.h"

#include "formats/builders/mgtheaderbuilders.h"
#include "formats/builders/plus3headerbuilders.h"
#include "formats/builders/tapeheaderbuilders.h"
#include "formats/builders/trdosheaderbuilders.h"

#include <algorithm>

namespace {

// Keeps the low 8 bits of the row's number, so 300 gives 44.
std::uint8_t ByteOf(const TRowValues& v, std::size_t index) {
    return static_cast<std::uint8_t>(v.Number(index));
}

bool ComposeTapeHeader(TSpectrumFile& out, const TComposeInput& in) {
    // Row 0 is the name for every type, and the pause is always the last row of its layout.
    const TRowValues& v = in.rows;
    TPrompt* prompt = &in.prompt;
    switch (in.type) {
    case btProgramHeader:
        // Rows 1 and 2 feed the first two parameters and the pause is row 3, matching
        // LoadTapeHeader's {0, 1, 2, pause}.
        return AddTapeProgramHeader(out, v.Number(1), v.Number(2), v.Pause(3), v.Text(0), prompt);
    case btProgramLineHeader:
        // Row 3 is passed after the name and the pause moves to row 4; LoadTapeHeader puts value 1
        // in row 3 and values 2 and 3 in rows 1 and 2.
        return AddTapeProgramLineHeader(out, v.Number(1), v.Number(2), v.Pause(4), v.Text(0),
                                        v.Number(3), prompt);
    case btNumberArrayHeader:
        return AddTapeNumberArrayHeader(out, v.Text(1), v.Number(2), v.Pause(3), v.Text(0));
    case btCharArrayHeader:
        return AddTapeCharArrayHeader(out, v.Text(1), v.Number(2), v.Pause(3), v.Text(0));
    case btCodeHeader:
        return AddTapeCodeHeader(out, v.Number(1), v.Number(2), v.Pause(3), v.Text(0));
    case btScreenHeader:
        // The screen header has only a name row and a pause row.
        return AddTapeScreenHeader(out, v.Text(0), v.Pause(1));
    case btCustomHeader:
        return AddTapeCustomHeader(out, ByteOf(v, 1), v.Number(2), v.Pause(5), v.Text(0),
                                   v.Number(4), v.Number(3));
    case btBrokenHeader:
        return AddTapeBrokenHeader(out, ByteOf(v, 1), v.Number(2), v.Pause(6), v.Text(0),
                                   ByteOf(v, 5), v.Number(4), v.Number(3));
    default:
        return false;
    }
}

// A tape header's name is taken from its bytes, so that any byte typed into
// it comes back.
bool LoadTapeHeader(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Kept so that the name override after the switch runs for every mapped type.
    bool loaded = false;
    switch (file.GetBlockType(index)) {
    case btProgramHeader:
        loaded = LoadMappedRows(file, index, {0, 1, 2, kRowFromPause}, rows);
        break;
    case btProgramLineHeader:
        loaded = LoadMappedRows(file, index, {0, 2, 3, 1, kRowFromPause}, rows);
        break;
    case btNumberArrayHeader:
    case btCharArrayHeader:
    case btCodeHeader:
        loaded = LoadMappedRows(file, index, {0, 1, 2, kRowFromPause}, rows);
        break;
    case btScreenHeader:
        loaded = LoadMappedRows(file, index, {0, kRowFromPause}, rows);
        break;
    case btCustomHeader:
        loaded = LoadMappedRows(file, index, {0, 1, 2, 3, 4, kRowFromPause}, rows);
        break;
    case btBrokenHeader:
        loaded = LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5, kRowFromPause}, rows);
        break;
    default:
        return false;
    }
    std::span<const std::uint8_t> bytes = file.GetBlockData(index);
    if (loaded && bytes.size() >= kTapeHeaderSize)
        rows.texts[0] = std::string(bytes.begin() + 1, bytes.begin() + 1 + kTapeNameSize);
    return loaded;
}

bool ComposePlus3Header(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    // No layout of this family has a pause row; the last row is passed as the final text argument.
    const std::string name = v.Text(0);
    switch (in.type) {
    case btPlus3ProgramHeader:
        return AddPlus3ProgramHeader(out, v.Number(1), v.Number(2), name, v.Text(3), &in.prompt);
    case btPlus3ProgramLineHeader:
        return AddPlus3ProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(3), name,
                                         v.Text(4), &in.prompt);
    case btPlus3NumberArrayHeader:
        return AddPlus3NumberArrayHeader(out, v.Text(1), v.Number(2), name, v.Text(3));
    case btPlus3CharArrayHeader:
        return AddPlus3CharArrayHeader(out, v.Text(1), v.Number(2), name, v.Text(3));
    case btPlus3CodeHeader:
        return AddPlus3CodeHeader(out, v.Number(1), v.Number(2), name, v.Text(3));
    case btPlus3ScreenHeader:
        return AddPlus3ScreenHeader(out, name, v.Text(1));
    case btPlus3CustomHeader:
        // Row 4 is passed before row 3, and row 5 goes last after the name.
        return AddPlus3CustomHeader(out, ByteOf(v, 1), v.Number(2), v.Number(4), v.Number(3), name,
                                    v.Text(5));
    case btPlus3BrokenHeader:
        return AddPlus3BrokenHeader(out, ByteOf(v, 1), v.Number(2), v.Number(4), v.Number(3),
                                    ByteOf(v, 5), name, v.Text(6));
    case btPlus3Headerless:
        return AddPlus3HeaderlessFile(out, name, v.Text(1));
    default:
        return false;
    }
}

bool LoadPlus3Header(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    switch (file.GetBlockType(index)) {
    case btPlus3ProgramLineHeader:
        // Same reordering as the tape program line: value 1 ends in row 3, values 2 and 3 in rows
        // 1 and 2, and value 4 fills row 4.
        return LoadMappedRows(file, index, {0, 2, 3, 1, 4}, rows);
    case btPlus3ProgramHeader:
    case btPlus3NumberArrayHeader:
    case btPlus3CharArrayHeader:
    case btPlus3CodeHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3}, rows);
    case btPlus3ScreenHeader:
    case btPlus3Headerless:
        return LoadMappedRows(file, index, {0, 1}, rows);
    case btPlus3CustomHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5}, rows);
    case btPlus3BrokenHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5, 6}, rows);
    default:
        return false;
    }
}

bool ComposeTrdosHeader(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    const std::string name = v.Text(0);
    switch (in.type) {
    case btTrDosProgramHeader:
        return AddTrdosProgramHeader(out, v.Number(1), v.Number(2), name, &in.prompt);
    case btTrDosProgramLineHeader:
        return AddTrdosProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(3), name,
                                         &in.prompt);
    case btTrDosNumberArrayHeader:
        return AddTrdosNumberArrayHeader(out, v.Text(1), v.Number(2), name);
    case btTrDosCharArrayHeader:
        return AddTrdosCharArrayHeader(out, v.Text(1), v.Number(2), name);
    case btTrDosCodeHeader:
        return AddTrdosCodeHeader(out, v.Number(1), v.Number(2), name);
    case btTrDosScreenHeader:
        return AddTrdosScreenHeader(out, name);
    case btTrDosCustomHeader: {
        const std::string letter = v.Text(1);
        // An empty letter row gives 'C' and only the first character of a longer one is used; row
        // 4 is read with kTrdosNoAutostart as Number's fallback.
        return AddTrdosCustomHeader(out, letter.empty() ? 'C' : letter.front(), v.Number(2),
                                    v.Number(3), v.Number(4, kTrdosNoAutostart), name);
    }
    case btTrDosPrintHeader:
        // A connected part composed on its own is the file's first part.
        return AddTrdosPrintHeader(out, std::max(v.Number(1), 0), v.Number(2), name);
    default:
        return false;
    }
}

bool LoadTrdosHeader(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    switch (file.GetBlockType(index)) {
    case btTrDosProgramLineHeader:
        // Value 1 goes to row 3, where ComposeTrdosHeader reads it after rows 1 and 2.
        return LoadMappedRows(file, index, {0, 2, 3, 1}, rows);
    case btTrDosProgramHeader:
    case btTrDosNumberArrayHeader:
    case btTrDosCharArrayHeader:
    case btTrDosCodeHeader:
    case btTrDosPrintHeader:
        // The print header shares the three-row layout of the code header.
        return LoadMappedRows(file, index, {0, 1, 2}, rows);
    case btTrDosScreenHeader:
        return LoadMappedRows(file, index, {0}, rows);
    case btTrDosCustomHeader: {
        if (!LoadMappedRows(file, index, {0, 1, 2, 3, 4}, rows)) return false;
        // The letter is kept in the record's extension byte.
        std::span<const std::uint8_t> record = file.GetBlockData(index);
        constexpr std::size_t kExtensionOffset = 8;
        // When the record is too short the letter row keeps value 1 as mapped.
        if (record.size() > kExtensionOffset)
            rows.texts[1] = std::string(1, static_cast<char>(record[kExtensionOffset]));
        return true;
    }
    default:
        return false;
    }
}

bool ComposeMgtHeader(TSpectrumFile& out, const TComposeInput& in) {
    const TRowValues& v = in.rows;
    // The directory row is the last; 0 is the image's root.
    std::string name = v.Name(0), attributes, folder;
    // The lambda writes attributes and folder, captured by reference, and builds the name from
    // them; each call site picks its own attribute and directory rows.
    auto mgtName = [&](std::size_t attributeRow, std::size_t directoryRow) {
        attributes = v.Text(attributeRow);
        // A directory row reading 0 gives an empty folder; any other number keeps the row's text,
        // so "3" stays "3".
        folder = v.Number(directoryRow) == 0 ? std::string() : v.Text(directoryRow);
        return TMgtName{name, attributes, folder};
    };
    switch (in.type) {
    case btMgtProgramHeader:
        return AddMgtProgramHeader(out, v.Number(1), v.Number(2), v.Number(4), mgtName(3, 5),
                                   &in.prompt);
    case btMgtProgramLineHeader:
        return AddMgtProgramLineHeader(out, v.Number(1), v.Number(2), v.Number(5), v.Number(3),
                                       mgtName(4, 6), &in.prompt);
    case btMgtNumberArrayHeader:
        return AddMgtNumberArrayHeader(out, v.Text(1), v.Number(2), v.Number(4), mgtName(3, 5));
    case btMgtCharArrayHeader:
        return AddMgtCharArrayHeader(out, v.Text(1), v.Number(2), v.Number(4), mgtName(3, 5));
    case btMgtCodeHeader:
        // Without autostart the code header gets 0 in that place, and its directory row moves up
        // to 4.
        return AddMgtCodeHeader(out, v.Number(1), v.Number(2), 0, mgtName(3, 4));
    case btMgtAutostartCodeHeader:
        return AddMgtCodeHeader(out, v.Number(1), v.Number(2), v.Number(4), mgtName(3, 5));
    case btMgtScreenHeader:
        // Likewise the plain screen header gets 0, and its directory row is row 2.
        return AddMgtScreenHeader(out, 0, mgtName(1, 2));
    case btMgtAutostartScreenHeader:
        return AddMgtScreenHeader(out, v.Number(2), mgtName(1, 3));
    case btMgtCustomHeader:
        return AddMgtCustomHeader(out, ByteOf(v, 1), ByteOf(v, 2), v.Number(3), v.Number(4),
                                  v.Number(5), v.Number(6), mgtName(7, 8));
    case btMgtOpentypeHeader:
        // Wide reads row 1 as a 64-bit number before it reaches the builder.
        return AddMgtOpentypeHeader(out, v.Wide(1), mgtName(2, 3));
    case btMgtExecuteHeader:
        return AddMgtExecuteHeader(out, mgtName(1, 2));
    case btMgtCreateHeader:
        return AddMgtCreateHeader(out, v.Number(1), mgtName(2, 3));
    case btMgtDirectoryHeader:
        return AddMgtDirectoryHeader(out, v.Number(1), mgtName(2, 3));
    default:
        return false;
    }
}

bool LoadMgtHeader(const TSpectrumFile& file, int index, TLoadedRows& rows) {
    // Every layout ends with the folder row, which ComposeMgtHeader reads as its directory row,
    // and LoadMappedRows strips that folder from value 0.
    constexpr int folder = kRowMgtFolder;
    switch (file.GetBlockType(index)) {
    case btMgtProgramHeader:
    case btMgtNumberArrayHeader:
    case btMgtCharArrayHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3, 4, folder}, rows);
    case btMgtProgramLineHeader:
        // Values 2 and 3 fill rows 1 and 2 and value 1 goes to row 3, where ComposeMgtHeader reads
        // it after the name.
        return LoadMappedRows(file, index, {0, 2, 3, 1, 4, 5, folder}, rows);
    case btMgtCodeHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3, folder}, rows);
    case btMgtAutostartCodeHeader:
        return LoadMappedRows(file, index, {0, 1, 2, 3, 4, folder}, rows);
    case btMgtScreenHeader:
    case btMgtExecuteHeader:
        return LoadMappedRows(file, index, {0, 1, folder}, rows);
    case btMgtAutostartScreenHeader:
    case btMgtOpentypeHeader:
    case btMgtCreateHeader:
    case btMgtDirectoryHeader:
        return LoadMappedRows(file, index, {0, 1, 2, folder}, rows);
    case btMgtCustomHeader: {
        if (!LoadMappedRows(file, index, {0, 1, 2, 3, 4, 5, 6, 7, folder}, rows)) return false;
        // The file type is shown by name; the row holds its number, kept in the record.
        std::span<const std::uint8_t> record = file.GetBlockData(index);
        constexpr std::size_t kFileTypeOffset = 10;
        // Unlike the TR-DOS letter, a record too short to hold the file type fails the whole load.
        if (record.size() <= kFileTypeOffset) return false;
        // Example: a type byte of 5 puts "5" in row 1, which ComposeMgtHeader casts back through
        // ByteOf.
        rows.texts[1] = std::to_string(record[kFileTypeOffset]);
        return true;
    }
    default:
        return false;
    }
}

// The header family's table; FindHeaderBuilder returns the first entry of the asked type.
constexpr TComposerBuilder kBuilders[] = {
    {btProgramHeader, ComposeTapeHeader, LoadTapeHeader},
    {btProgramLineHeader, ComposeTapeHeader, LoadTapeHeader},
    {btNumberArrayHeader, ComposeTapeHeader, LoadTapeHeader},
    {btCharArrayHeader, ComposeTapeHeader, LoadTapeHeader},
    {btCodeHeader, ComposeTapeHeader, LoadTapeHeader},
    {btScreenHeader, ComposeTapeHeader, LoadTapeHeader},
    {btCustomHeader, ComposeTapeHeader, LoadTapeHeader},
    {btBrokenHeader, ComposeTapeHeader, LoadTapeHeader},
    {btPlus3ProgramHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3ProgramLineHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3NumberArrayHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3CharArrayHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3CodeHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3ScreenHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3CustomHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3BrokenHeader, ComposePlus3Header, LoadPlus3Header},
    {btPlus3Headerless, ComposePlus3Header, LoadPlus3Header},
    {btTrDosProgramHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosProgramLineHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosNumberArrayHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosCharArrayHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosCodeHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosScreenHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosCustomHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btTrDosPrintHeader, ComposeTrdosHeader, LoadTrdosHeader},
    {btMgtProgramHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtProgramLineHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtNumberArrayHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtCharArrayHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtCodeHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtAutostartCodeHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtScreenHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtAutostartScreenHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtCustomHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtOpentypeHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtExecuteHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtCreateHeader, ComposeMgtHeader, LoadMgtHeader},
    {btMgtDirectoryHeader, ComposeMgtHeader, LoadMgtHeader},
};

} // namespace

// Linear scan; nullptr for a type outside this family.
const TComposerBuilder* FindHeaderBuilder(TBlockTypeId type) {
    for (const TComposerBuilder& builder : kBuilders)
        if (builder.type == type) return &builder;
    return nullptr;
}
