// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockinfo.h"

#include "cliargs.h"
#include "model/blockorigin.h"
#include "model/blocktypes.h"
#include "model/formatspecifiers.h"
#include "model/textnumbers.h"

#include <optional>

namespace {

// One value of a block type's format: its label ("Type" of "Type:%d", only
// in the info part) and its specifier.
struct TValueSlot {
    std::string label;
    // A default slot has no label and the kind 's'.
    char kind = 's';
};

// Labels come from the literal text just before a specifier when it ends in ':'; e.g.
// "Type:%d;Len: %d" read labelled gives "Type" and "Len".
std::vector<TValueSlot> ValueSlots(const char* format, bool labelled) {
    std::vector<TValueSlot> slots;
    if (!format) return slots;
    for (const TFormatSpecifier& specifier : FormatSpecifiers(format)) {
        TValueSlot slot{"", specifier.kind};
        std::string_view before = specifier.literalBefore;
        // Only the text after the last ';' counts, so an earlier field's text never becomes part
        // of a label.
        std::size_t segment = before.rfind(';');
        if (segment != std::string_view::npos) before.remove_prefix(segment + 1);
        before = TrimBlanks(before);
        // Name-format slots are read unlabelled, so their values always get a null label.
        if (labelled && !before.empty() && before.back() == ':') {
            before.remove_suffix(1);
            slot.label = std::string(TrimBlanks(before));
        }
        slots.push_back(slot);
    }
    return slots;
}

// A value that SpecifierNumber reads becomes a bare JSON number; any other value becomes a JSON
// string.
std::string TypedValue(const TValueSlot& slot, const std::string& text) {
    std::optional<std::int64_t> number = SpecifierNumber(slot.kind, text);
    // A value that does not read as its number stays its text.
    return number ? std::to_string(*number) : JsonString(text);
}

// A column's text as a number, or null when it is empty.
std::string NumberOrNull(const std::string& text) {
    // Any text that ParseDecimal does not read, not only empty text, gives null.
    std::optional<std::int64_t> number = ParseDecimal(text);
    return number ? std::to_string(*number) : "null";
}

std::string TextOrNull(const std::string& text) {
    return text.empty() ? "null" : JsonString(text);
}

std::string BlockJson(const TSpectrumFile& file, int index) {
    // The eight display columns are taken by position: 0 name, 1 info, 2 length, 3 address, 4
    // skip, 5 expand, 6 crc, 7 pause, as the JSON keys below name them.
    TListRow row = file.FillListItem(index);
    TBlockTypeId type = file.GetBlockType(index);
    TBlockGroup group = file.GetBlockGroup(index);
    std::string json = "{\"index\":" + std::to_string(index) + ",\"no\":" + std::to_string(file.GetBlockNumber(index)) +
                       ",\"group\":{\"first\":" + std::to_string(group.first) + ",\"last\":" +
                       std::to_string(group.last) + "}" + ",\"type\":" + std::to_string(static_cast<int>(type)) +
                       ",\"name\":" + JsonString(row.subItems[0]) + ",\"info\":" + JsonString(row.subItems[1]);
    TBlockTypeFormat format = BlockTypeFormatParts(type);
    std::vector<TValueSlot> slots = ValueSlots(format.name, false);
    std::vector<TValueSlot> infoSlots = ValueSlots(format.info, true);
    // Name slots come first, then info slots, and are matched by position with the values
    // GetBlockValues returns.
    slots.insert(slots.end(), infoSlots.begin(), infoSlots.end());
    TBlockValuesResult values = file.GetBlockValues(index);
    json += ",\"values\":[";
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        // Values beyond the slots the formats give use a default slot rather than reading past the
        // vector.
        TValueSlot slot = i < slots.size() ? slots[i] : TValueSlot{};
        json += std::string(i ? "," : "") + "{\"label\":" + (slot.label.empty() ? "null" : JsonString(slot.label)) +
                ",\"value\":" + TypedValue(slot, values.values[i]) + "}";
    }
    json += "],\"length\":" + NumberOrNull(row.subItems[2]) + ",\"address\":" + NumberOrNull(row.subItems[3]) +
            ",\"skip\":" + NumberOrNull(row.subItems[4]) + ",\"expand\":" + NumberOrNull(row.subItems[5]) +
            ",\"crc\":" + TextOrNull(row.subItems[6]) + ",\"pause\":" + NumberOrNull(row.subItems[7]) +
            ",\"checksumOk\":" + (BrokenChecksumTypes().Contains(type) ? "false" : "true") +
            ",\"status\":\"" + std::string(SoundnessName(BlockSoundness(file, index))) + "\",\"repairedBits\":";
    // A block with no origin gets an empty array.
    const TBlockOrigin* origin = file.GetBlockOrigin(index);
    json += RepairedBitsJson(origin ? origin->repairedBits : std::vector<TRepairedBit>{}) + "}";
    return json;
}

} // namespace

// E.g. one flipped bit at byte 3, bit 7 gives [{"byte":3,"bit":7}].
std::string RepairedBitsJson(const std::vector<TRepairedBit>& bits) {
    std::string json = "[";
    for (std::size_t i = 0; i < bits.size(); ++i)
        json += std::string(i ? "," : "") + "{\"byte\":" + std::to_string(bits[i].byte) +
                ",\"bit\":" + std::to_string(bits[i].bit) + "}";
    return json + "]";
}

// The path is UTF-8 already, while the member name and type description go through the Latin-1
// conversion of JsonString.
std::string FileInfoJson(const TInfoSource& source, const TSpectrumFile& file) {
    const TFileTypeEntry& entry = FileTypeEntry(source.type);
    std::string json = "{\"file\":" + JsonUtf8String(source.path) +
                       ",\"member\":" + (source.member.empty() ? "null" : JsonString(source.member)) +
                       ",\"type\":{\"number\":" + std::to_string(static_cast<int>(source.type)) +
                       ",\"description\":" + JsonString(entry.description) + "}" +
                       ",\"size\":" + std::to_string(source.size) + ",\"crc\":" + TextOrNull(source.crcText) +
                       ",\"blocks\":[";
    // Each block stands on its own line indented by two spaces.
    for (int i = 0; i < file.Count(); ++i)
        json += std::string(i ? ",\n  " : "\n  ") + BlockJson(file, i);
    // A file with no blocks gives "blocks":[] with no line break inside the brackets.
    json += file.Count() ? "\n]}\n" : "]}\n";
    return json;
}
