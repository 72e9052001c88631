// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composerdropdowns.h"

#include "formats/disk/mgtfile.h"
#include "formats/tape/tzxtables.h"
#include "model/textnumbers.h"

namespace {

// The last header type offered; entries 4 up to this value are labelled custom, so the list has
// one entry for each value 0 to 255 and an entry's index equals its header type.
constexpr int kLastHeaderType = 255;
// Highest identifier probed for a hardware type; the loop usually stops earlier, at the first name
// the table does not know.
constexpr int kMaxHardwareId = 99;
// Extents 0 to this value follow the "Connected" entry, giving 257 entries in all.
constexpr int kLastExtent = 255;
constexpr int kMgtFileTypeCount = 32;
// Same order as the TRDHEADTYPE list, so index i here is the letter of entry i there.
constexpr char kTrdLetters[] = {'B', 'D', 'C', '#'};

// Entry i of the result holds value firstValue + i. For example, the run ability list passes 1, so
// its entry 0 stores 1 and its entry 3 stores 4.
TDropDown List(std::initializer_list<const char*> texts, int firstValue = 0) {
    TDropDown list;
    for (const char* text : texts)
        list.items.emplace_back(text);
    list.firstValue = firstValue;
    return list;
}

} // namespace

TDropDown DropDownOf(TValueKind kind, int hardwareType) {
    switch (kind) {
    case vkHeadType: {
        TDropDown list =
            List({"0 (program)", "1 (numeric array)", "2 (alphanumeric array)", "3 (bytes)"});
        for (int value = 4; value <= kLastHeaderType; ++value)
            list.items.push_back(DecimalText(value) + " (custom)");
        return list;
    }
    case vkYesNo:
        return List({"No", "Yes"});
    case vkDataEndianess:
        return List({"LS bit first", "MS bit first"});
    case vkBitPlaying:
        return List({"before the byte", "after the byte"});
    case vkArchiveClass:
        return List({"Title", "Publisher", "Software house", "Author", "Year", "Language", "Type",
                     "Price", "Protection", "Loader", "Origin", "Comment"});
    case vkHardwareType:
        return List({"Computer", "External storage", "ROM/RAM type add-on", "Sound device",
                     "Joystick", "Mouse", "Other controller", "Serial port", "Parallel port",
                     "Printer", "Modem", "Digitizer", "Network adapter", "Keyboard/keypad",
                     "AD/DA converter", "EPROM programmer", "Graphics"});
    case vkHardwareId: {
        // The identifiers the TZX table knows for the type, up to the first unknown one.
        TDropDown list;
        for (int id = 0; id <= kMaxHardwareId; ++id) {
            std::string name = TzxHardwareNames(hardwareType, id, true).id;
            // The list ends at the first gap: an empty name, or one starting with '(', stops it,
            // so any identifier after a gap is never listed. Values start at 0, so an entry's
            // index is its identifier.
            if (name.empty() || name.front() == '(') break;
            list.items.push_back(std::move(name));
        }
        return list;
    }
    case vkRunAbility:
        // The first value is 1, so "runs & could use" is stored as 1 and "doesn't run on" as 4.
        return List({"runs & could use", "runs & uses", "runs & doesn't use", "doesn't run on"}, 1);
    case vkPolarity:
        return List({"Opposite as current", "Same as current", "Force low", "Force high"});
    case vkVideoSync:
        return List({"Normal", "High", "Normal", "Low"});
    case vkColour:
        return List({"black", "blue", "red", "magenta", "green", "cyan", "yellow", "white"});
    case vkBetaBasic:
        return List({"3.0", "3.1", "4.0 (128k only)", "4.0 +D (128k tape)", "4.0 +D (128k disk)"});
    case vkDskImageFormat:
        return List({"Select image format...", "Standard DSK", "Extended DSK"});
    case vkTrdHeadType:
        return List(
            {"\"B\" (BASIC program)", "\"D\" (DATA array)", "\"C\" (CODE)", "\"#\" (PRINT)"});
    case vkTrdExtent: {
        // The first value is -1: "Connected" stores -1, and extent n sits at index n + 1 and
        // stores n.
        TDropDown list = List({"Connected"}, -1);
        for (int value = 0; value <= kLastExtent; ++value)
            list.items.push_back(DecimalText(value));
        return list;
    }
    case vkSignalLevel:
        return List({"Low", "High"});
    case vkMCodeType:
        return List({"Bytes as numbers", "Bytes as VAL-numbers", "Byte as smallest number",
                     "Byte(s) as hex string"});
    case vkMsxType:
        // Values start at 1, so "binary data" is 1 and "tokenized BASIC" is 3.
        return List({"binary data", "ASCII text", "tokenized BASIC"}, 1);
    case vkMgtFileType: {
        TDropDown list;
        for (int type = 0; type < kMgtFileTypeCount; ++type)
            list.items.push_back(MgtFileTypeName(type));
        return list;
    }
    case vkMsxBaud:
        return List({"1200 baud", "2400 baud", "custom speed"});
    // Kinds without a list get no items and first value 0.
    default:
        return {};
    }
}

// An exact match is required, so a lowercase letter or any other character gives -1.
int TrdHeadTypeIndex(char letter) {
    for (int i = 0; i < 4; ++i)
        if (kTrdLetters[i] == letter) return i;
    return -1;
}

// Any index outside 0..3, including the -1 from TrdHeadTypeIndex, falls back to 'C', the CODE
// entry.
char TrdHeadTypeLetter(int index) {
    return index >= 0 && index < 4 ? kTrdLetters[index] : 'C';
}
