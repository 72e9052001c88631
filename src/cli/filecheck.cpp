// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecheck.h"

#include "blockinfo.h"
#include "cliargs.h"
#include "cliprompt.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "shell/openfile.h"

namespace {

// Gives the fixed words used in both the text and the JSON records. NoWriter, and any value not
// listed, reads as "no writer".
const char* RoundTripText(TRoundTrip roundTrip) {
    switch (roundTrip) {
    case TRoundTrip::Lossless: return "lossless";
    case TRoundTrip::Lossy: return "lossy";
    case TRoundTrip::WriteError: return "write error";
    default: return "no writer";
    }
}

// A message's lines joined with blanks, for a record of one line.
std::string OneLine(const std::string& text) {
    // Drops each CR and turns each LF into a space, so a message fits in one TAB-separated field:
    // "a\r\nb" becomes "a b".
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

// Saves the list as its own type, named with the type's first extension, through a prompt that
// always refuses. If the save went through, nothing was lost. A failed save where the prompt was
// asked means the writer wanted consent to drop something. A failure without a question is a write
// error.
TRoundTrip RoundTripOf(const TSpectrumFile& file, TFileTypeId type) {
    if (!IsWritableFileType(type)) return TRoundTrip::NoWriter;
    TConvertPrompt refuse(false);
    TSaveOutcome saved = SaveAsFileType(file, "roundtrip." + FileTypeEntry(type).extensions.front(), type, refuse);
    if (saved.type != ftNone) return TRoundTrip::Lossless;
    return refuse.asked ? TRoundTrip::Lossy : TRoundTrip::WriteError;
}

} // namespace

TFileCheck CheckInput(const TBatchInput& input) {
    TFileCheck check;
    // An input that already carries an error is reported as not loaded, without trying to open it.
    if (!input.error.empty()) {
        check.error = input.error;
        return check;
    }
    TSpectrumFile file;
    // Blocks as read: the post-load steps are for viewing.
    TOpenResult opened = OpenBatchInput(file, input, false);
    if (opened.type == ftNone) {
        // Falls back to a fixed message when the opener failed without giving one.
        check.error = opened.message.empty() ? "File could not be opened!" : opened.message;
        return check;
    }
    check.loaded = true;
    check.type = opened.type;
    // A message from an open that succeeded is kept as damage, which makes Sound() false.
    check.damage = opened.message;
    for (int i = 0; i < file.Count(); ++i) {
        TBlockTypeId type = file.GetBlockType(i);
        // File information items do not count as blocks.
        if (!FileInformationTypes().Contains(type)) ++check.blocks;
        // Records the block numbers the list shows, not the row indexes.
        if (BrokenChecksumTypes().Contains(type)) check.badChecksums.push_back(file.GetBlockNumber(i));
        if (const TBlockOrigin* origin = file.GetBlockOrigin(i)) {
            if (origin->status == TBlockSoundness::Repaired)
                check.repaired.emplace_back(file.GetBlockNumber(i), origin->repairedBits);
            else if (origin->status == TBlockSoundness::Voted)
                check.voted.push_back(file.GetBlockNumber(i));
        }
    }
    // The round trip is judged on the blocks as read, through the writer of the type they were
    // read as.
    check.roundTrip = RoundTripOf(file, opened.type);
    return check;
}

std::string CheckRecordJson(const TBatchInput& input, const TFileCheck& check) {
    // The member is JSON null when the input names no archive member.
    std::string json = "{\"file\":" + JsonUtf8String(input.path) +
                       ",\"member\":" + (input.member.empty() ? "null" : JsonString(input.member)) +
                       ",\"sound\":" + (check.Sound() ? "true" : "false");
    // A record of an input that did not load carries only file, member, sound and the load error.
    if (!check.loaded) return json + ",\"error\":" + JsonString(check.error) + "}";
    json += ",\"type\":{\"number\":" + std::to_string(static_cast<int>(check.type)) +
            ",\"description\":" + JsonString(FileTypeEntry(check.type).description) + "}";
    json += ",\"blocks\":" + std::to_string(check.blocks) + ",\"badChecksums\":[";
    for (std::size_t i = 0; i < check.badChecksums.size(); ++i)
        json += (i ? "," : "") + std::to_string(check.badChecksums[i]);
    json += "],\"repaired\":[";
    for (std::size_t i = 0; i < check.repaired.size(); ++i) {
        json += std::string(i ? "," : "") + "{\"no\":" + std::to_string(check.repaired[i].first) +
                ",\"bits\":" + RepairedBitsJson(check.repaired[i].second) + "}";
    }
    json += "],\"voted\":[";
    for (std::size_t i = 0; i < check.voted.size(); ++i)
        json += (i ? "," : "") + std::to_string(check.voted[i]);
    // Here the error field holds the load's damage message, or null when the load reported none.
    json += std::string("],\"roundTrip\":\"") + RoundTripText(check.roundTrip) + "\",\"error\":" +
            (check.damage.empty() ? std::string("null") : JsonString(check.damage)) + "}";
    return json;
}

std::string CheckRecordText(const TBatchInput& input, const TFileCheck& check) {
    // Starts the record with the verdict and the input's display name.
    std::string line = std::string(check.Sound() ? "OK" : "FAIL") + '\t' + input.DisplayName();
    // The five empty fields put the load error in the same column where damage appears in records
    // of loaded inputs.
    if (!check.loaded) return line + "\t\t\t\t\t" + check.error;
    std::string bad;
    for (int number : check.badChecksums)
        bad += (bad.empty() ? "" : ",") + std::to_string(number);
    // Repaired blocks as "3 repaired 12.7,40.0", voted ones as "5 voted", separated by "; ".
    std::string doubtful;
    for (const auto& [number, bits] : check.repaired)
        doubtful += (doubtful.empty() ? "" : "; ") + std::to_string(number) + " repaired " + RepairedBitsText(bits);
    for (int number : check.voted)
        doubtful += (doubtful.empty() ? "" : "; ") + std::to_string(number) + " voted";
    // The repaired and voted column is added only when it is non-empty, so a record without
    // doubtful blocks has seven fields.
    return line + '\t' + std::to_string(static_cast<int>(check.type)) + '\t' + std::to_string(check.blocks) + '\t' +
           bad + '\t' + RoundTripText(check.roundTrip) + '\t' + OneLine(check.damage) +
           (doubtful.empty() ? "" : '\t' + doubtful);
}
