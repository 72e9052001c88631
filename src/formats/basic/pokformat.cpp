// SPDX-License-Identifier: GPL-3.0-or-later
// POK trainer files.

#include "pokformat.h"

#include "model/filetypes.h"
#include "model/textnumbers.h"

#include <string_view>
#include <vector>

namespace {

// The file's lines with every byte outside 32..126 dropped. Any of CR LF,
// LF and CR ends a line, so files from every system read alike.
std::vector<std::string> PokLines(std::span<const std::uint8_t> bytes) {
    // Starts with one empty line, so an empty file gives one empty line, and a final line end
    // gives an empty last line; the reader skips both. "A\n\rB" gives "A", "" and "B": LF then CR
    // is two ends.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else if (c >= 32 && c <= 126) {
            lines.back() += static_cast<char>(c);
        }
    }
    return lines;
}

// Splits on spaces only; runs of spaces make no empty fields.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

std::string FieldText(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? std::string(fields[index]) : std::string();
}

// Fields are page, address, value and old value. A line without a readable address adds nothing. A
// page above 7, a value of 256 or more, and an old value of "0" each become "?".
void AddPoke(TSpectrumFile& file, std::string_view rest) {
    std::vector<std::string_view> fields = Fields(rest);
    std::optional<std::int64_t> address = ParseDecimal(FieldText(fields, 1));
    if (!address) return;
    std::string page = FieldText(fields, 0);
    std::optional<std::int64_t> pageNumber = ParseDecimal(page);
    if (!pageNumber || *pageNumber > 7) page = "?";
    std::string value = FieldText(fields, 2);
    std::optional<std::int64_t> valueNumber = ParseDecimal(value);
    if (!valueNumber || *valueNumber >= 256) value = "?";
    std::string old = FieldText(fields, 3);
    if (old == "0") old = "?";
    file.AddItem(btTrainerPoke, true, {*address, value, page, old});
}

} // namespace

// Lines starting with N add trainers numbered from 1, and M and Z lines add pokes. A Y line ends
// the reading, other lines are ignored, and the result is always ok.
TFormatResult ReadPokFile(TSpectrumFile& file, const TReadRequest& request) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftPok, request.crcText, true, request.fileSize);
    file.AddItem(btPokeTrainerList, false, {"Poke file"});
    int trainers = 0;
    for (const std::string& line : PokLines(request.bytes)) {
        std::string_view text = TrimBlanks(line);
        if (text.empty()) continue;
        char kind = text.front();
        if (kind == 'N') {
            // The trainer's name is the rest of the trimmed line after the N.
            file.AddItem(btTrainer, true, {++trainers, std::string(text.substr(1))});
        } else if (kind == 'M' || kind == 'Z') {
            AddPoke(file, text.substr(1));
        } else if (kind == 'Y') {
            break;
        }
    }
    TFormatResult result;
    result.ok = true;
    return result;
}
