// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include "formats/audio/tapeaudioformat.h"
#include "model/textnumbers.h"
#include "settingsstore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// One row of the boolean table: the stored key and the TOptions member it fills, reached through a
// member pointer so that LoadOptions and SaveOptions walk the same rows.
struct TBoolValue {
    const char* name;
    bool TOptions::*field;
};

// Each row is both read and written, so an option added here is stored and restored with no other
// change; values are written as "true" or "false".
constexpr TBoolValue kBoolValues[] = {
    {"AutoExplodeFiles", &TOptions::AutoExplodeFiles},
    {"PZXCompatibilityMode", &TOptions::PZXCompatibilityMode},
    {"ImplodeTZXGroups", &TOptions::ImplodeTZXGroups},
    {"ExplodeMetablocksEnter", &TOptions::ExplodeMetablocksEnter},
    {"ExplodeMetablocksDblClick", &TOptions::ExplodeMetablocksDblClick},
    {"See6912BytesBlocksAsScreen", &TOptions::See6912BytesBlocksAsScreen},
    {"AutoSelectFirstScreen", &TOptions::AutoSelectFirstScreen},
    {"AutoExpand", &TOptions::AutoExpand},
    {"CreateBackupFiles", &TOptions::CreateBackupFiles},
};

// Values outside the range would index past the choices of the Options
// dialog (or, for the undo range, make undo unlimited), so they count as
// malformed.
struct TIntValue {
    const char* name;
    int TOptions::*field;
    // low and high are inclusive bounds checked by ParseInt; a stored value outside them leaves
    // the option at its current value.
    int low;
    int high;
};

// Bounds for values that may be any int, such as window positions.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// The ConfirmOverwriting rows take the TRememberedAnswer values raAsk to raOk, 0 to 3.
// AudioSampleRate only needs to be positive here; AudioOutputIsValid checks it further once the
// whole table is read. LoadBudgetMiB admits 0, the machine's default.
constexpr TIntValue kIntValues[] = {
    {"MovingCursor", &TOptions::MovingCursor, 0, 1},
    {"PressingENTER", &TOptions::PressingENTER, 0, 2},
    {"MouseClick", &TOptions::MouseClick, 0, 1},
    {"MouseDoubleClick", &TOptions::MouseDoubleClick, 0, 2},
    {"ConfirmOverwritingFiles", &TOptions::ConfirmOverwritingFiles, raAsk, raOk},
    {"ConfirmOverwritingBackupFiles", &TOptions::ConfirmOverwritingBackupFiles, raAsk, raOk},
    {"UndoRange", &TOptions::UndoRange, 2, 100},
    {"AudioSampleRate", &TOptions::AudioSampleRate, 1, kIntMax},
    {"AudioBitsPerSample", &TOptions::AudioBitsPerSample, 8, 16},
    {"LoadBudgetMiB", &TOptions::LoadBudgetMiB, 0, kIntMax},
};

// The audio writer takes only the rates and sample sizes it offers.
bool AudioOutputIsValid(const TOptions& options) {
    // Checked on the pair after loading, because each value can be inside its table range yet
    // still be refused here: a rate that passes 1 to kIntMax may still fail IsAudioSampleRate.
    return IsAudioSampleRate(options.AudioSampleRate) &&
           (options.AudioBitsPerSample == 8 || options.AudioBitsPerSample == 16);
}

// Like TIntValue, but the member is an optional, so a parsed value sets it and a missing or
// malformed one leaves it empty or as it was.
struct TPlacementValue {
    const char* name;
    std::optional<int> TWindowPlacement::*field;
    int low;
    int high;
};

// Positions accept any int, negative ones included; width and height must be at least 1; State
// takes 0 to 2.
constexpr TPlacementValue kPlacementValues[] = {
    {"MainWindowState", &TWindowPlacement::State, 0, 2},
    {"MainWindowLeftPos", &TWindowPlacement::LeftPos, kIntMin, kIntMax},
    {"MainWindowTopPos", &TWindowPlacement::TopPos, kIntMin, kIntMax},
    {"MainWindowWidth", &TWindowPlacement::Width, 1, kIntMax},
    {"MainWindowHeight", &TWindowPlacement::Height, 1, kIntMax},
};

// A corrupt count must not make reading walk through millions of keys; the
// program itself never writes more than kMaxLastUsedFiles.
constexpr std::int64_t kMaxLastUsedFileKeys = 100;

// Folds only ASCII A to Z, so "TRUE" equals "true" while other letters must match exactly; unequal
// lengths fail before any character is compared.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Blanks are trimmed first, so " TRUE " gives true; "yes" or an empty text gives nothing, and the
// caller keeps its value.
std::optional<bool> ParseBool(std::string_view text) {
    text = TrimBlanks(text);
    if (text == "1" || EqualIgnoringCase(text, "true")) return true;
    if (text == "0" || EqualIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

// The range is checked on the wider parsed value before the cast, so a text past int's range is
// rejected instead of wrapping; for 0 to 2, "3" and "-1" give nothing.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    auto value = ParseDecimal(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

// Reads keys under the branch's base: in the InHubdeck branch, option "UndoRange" is read from
// "InHubdeck/Settings/UndoRange".
class TBranchReader {
  public:
    TBranchReader(const SettingsStore& store, TSettingsBranch branch)
        : store_(store), base_(SettingsBaseKey(branch)) {}
    std::optional<std::string> Setting(std::string_view name) const {
        return store_.Read(base_ + "Settings/" + std::string(name));
    }
    // The program path sits beside "Settings/", not under it.
    std::optional<std::string> Path() const { return store_.Read(base_ + "Path"); }

  private:
    const SettingsStore& store_;
    std::string base_;
};

// Writes with the same key layout as TBranchReader, so a value saved in one branch is read back
// only in that branch.
class TBranchWriter {
  public:
    TBranchWriter(SettingsStore& store, TSettingsBranch branch)
        : store_(store), base_(SettingsBaseKey(branch)) {}
    void Setting(std::string_view name, std::string_view value) { store_.Write(Key(name), value); }
    void Remove(std::string_view name) { store_.Remove(Key(name)); }
    void Path(std::string_view value) { store_.Write(base_ + "Path", value); }

  private:
    std::string Key(std::string_view name) const { return base_ + "Settings/" + std::string(name); }
    SettingsStore& store_;
    std::string base_;
};

// Each value is taken on its own, so one bad key costs only that value. before holds the values as
// they were on entry, for the audio check below.
void LoadOptions(const TBranchReader& reader, TOptions& options) {
    const TOptions before = options;
    for (const TBoolValue& value : kBoolValues)
        if (auto text = reader.Setting(value.name))
            if (auto flag = ParseBool(*text)) options.*value.field = *flag;
    for (const TIntValue& value : kIntValues)
        if (auto text = reader.Setting(value.name))
            if (auto number = ParseInt(*text, value.low, value.high))
                options.*value.field = *number;
    // These texts are taken as stored, with no check.
    if (auto text = reader.Setting("AutoExpandValues")) options.AutoExpandValues = *text;
    // An unknown text gives small, not the current value.
    if (auto text = reader.Setting("IconScaling")) options.IconScaling = IconScalingFromText(*text);
    if (auto text = reader.Setting("IconTheme")) options.IconTheme = *text;
    // Both audio values go back together, so a stored rate is never paired with a sample size it
    // was not checked against.
    if (!AudioOutputIsValid(options)) {
        options.AudioSampleRate = before.AudioSampleRate;
        options.AudioBitsPerSample = before.AudioBitsPerSample;
    }
}

// Every option is written on each save, changed or not.
void SaveOptions(TBranchWriter& writer, const TOptions& options) {
    for (const TBoolValue& value : kBoolValues)
        writer.Setting(value.name, options.*value.field ? "true" : "false");
    for (const TIntValue& value : kIntValues)
        writer.Setting(value.name, DecimalText(options.*value.field));
    writer.Setting("AutoExpandValues", options.AutoExpandValues);
    writer.Setting("IconScaling", IconScalingText(options.IconScaling));
    writer.Setting("IconTheme", options.IconTheme);
}

// With no count, or a count that is no number or is negative, the list keeps its contents; any
// other count replaces it. The walk stops after kMaxLastUsedFileKeys keys or kMaxLastUsedFiles
// names. Missing or empty entries are skipped: a count of 3 with LastUsedFile2 absent gives two
// names.
void LoadLastUsedFiles(const TBranchReader& reader, std::vector<std::string>& files) {
    auto count = reader.Setting("LastUsedFiles");
    if (!count) return;
    auto entries = ParseDecimal(*count);
    if (!entries || *entries < 0) return;
    files.clear();
    std::int64_t last = std::min(*entries, kMaxLastUsedFileKeys);
    for (std::int64_t number = 1; number <= last && files.size() < kMaxLastUsedFiles; ++number) {
        auto file = reader.Setting("LastUsedFile" + DecimalText(number));
        if (file && !file->empty()) files.push_back(std::move(*file));
    }
}

// Empty names are skipped and the rest numbered from 1 without gaps, at most kMaxLastUsedFiles;
// the count written is the number of keys written. Three names give keys LastUsedFile1 to
// LastUsedFile3, a count of 3, and removal of keys 4 to 10.
void SaveLastUsedFiles(TBranchWriter& writer, const std::vector<std::string>& files) {
    std::size_t count = 0;
    for (const std::string& file : files) {
        if (count == kMaxLastUsedFiles) break;
        if (file.empty()) continue;
        ++count;
        writer.Setting("LastUsedFile" + DecimalText(static_cast<std::int64_t>(count)), file);
    }
    writer.Setting("LastUsedFiles", DecimalText(static_cast<std::int64_t>(count)));
    // Entries of a longer earlier list would otherwise linger unused.
    for (std::size_t stale = count + 1; stale <= kMaxLastUsedFiles; ++stale)
        writer.Remove("LastUsedFile" + DecimalText(static_cast<std::int64_t>(stale)));
}

// Block type numbers joined by "|"; parts that are no block type number are
// dropped, and no more are kept than the composer lists.
constexpr std::size_t kMaxRecentComposerTypes = 16;
constexpr int kLastBlockTypeNumber = 293;

// Parts are split at "|"; a part out of range or not a number is dropped, a repeat keeps only its
// first place, and at most kMaxRecentComposerTypes are kept. "5|x|5|7" gives {5, 7}; an empty text
// gives none. A trailing "|" leaves an empty text, which ends the loop.
std::vector<int> RecentTypesOfText(std::string_view text) {
    std::vector<int> types;
    while (!text.empty() && types.size() < kMaxRecentComposerTypes) {
        std::size_t bar = text.find('|');
        if (auto type = ParseInt(text.substr(0, bar), 0, kLastBlockTypeNumber))
            if (std::find(types.begin(), types.end(), *type) == types.end()) types.push_back(*type);
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return types;
}

// The inverse of RecentTypesOfText; no types give an empty text.
std::string RecentTypesText(const std::vector<int>& types) {
    std::string text;
    for (int type : types) {
        if (!text.empty()) text += '|';
        text += DecimalText(type);
    }
    return text;
}

} // namespace

// Every column starts at the width kListColumns gives it; that table's size also fixes the array's
// size.
TColumnWidths InitialColumnWidths() {
    TColumnWidths widths{};
    for (std::size_t column = 0; column < widths.size(); ++column)
        widths[column] = kListColumns[column].initialWidth;
    return widths;
}

std::string SettingsBaseKey(TSettingsBranch branch) {
    return branch == TSettingsBranch::InHubdeck ? "InHubdeck/" : "";
}

// Options first, then placement, widths, recent files, the composer values and the path; each
// reads only its own keys and keeps the current value when a key is absent.
void LoadSettings(const SettingsStore& store, TSettingsBranch branch, TSettings& settings) {
    TBranchReader reader(store, branch);
    LoadOptions(reader, settings.Options);
    for (const TPlacementValue& value : kPlacementValues)
        if (auto text = reader.Setting(value.name))
            if (auto number = ParseInt(*text, value.low, value.high))
                settings.MainWindow.*value.field = *number;
    if (auto text = reader.Setting("BlockColumnWidths"))
        ApplyColumnWidthsText(*text, settings.BlockColumnWidths);
    LoadLastUsedFiles(reader, settings.LastUsedFiles);
    if (auto text = reader.Setting("DatablockComposerNumberFormat"))
        settings.DatablockComposerNumberFormat = *text;
    if (auto text = reader.Setting("DatablockComposerRecentTypes"))
        settings.DatablockComposerRecentTypes = RecentTypesOfText(*text);
    if (auto text = reader.Path()) settings.Path = *text;
}

// An empty placement value writes nothing, so whatever the store already held for that key stays.
// The path is written only when it is known.
void SaveSettings(SettingsStore& store, TSettingsBranch branch, const TSettings& settings) {
    TBranchWriter writer(store, branch);
    SaveOptions(writer, settings.Options);
    for (const TPlacementValue& value : kPlacementValues)
        if (const std::optional<int>& number = settings.MainWindow.*value.field)
            writer.Setting(value.name, DecimalText(*number));
    writer.Setting("BlockColumnWidths", ColumnWidthsText(settings.BlockColumnWidths));
    SaveLastUsedFiles(writer, settings.LastUsedFiles);
    writer.Setting("DatablockComposerNumberFormat", settings.DatablockComposerNumberFormat);
    writer.Setting("DatablockComposerRecentTypes",
                   RecentTypesText(settings.DatablockComposerRecentTypes));
    if (!settings.Path.empty()) writer.Path(settings.Path);
}

// {120, 0, 80} gives "120|0|80", which ApplyColumnWidthsText reads back.
std::string ColumnWidthsText(const TColumnWidths& widths) {
    std::string text;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        if (column > 0) text += '|';
        text += DecimalText(widths[column]);
    }
    return text;
}

// Parts go to columns by position: a part that fails to parse still advances the column, so
// "100|x|50" sets the first and third widths and leaves the second. Parts past the last column are
// ignored; fewer parts leave the remaining columns unchanged.
void ApplyColumnWidthsText(std::string_view text, TColumnWidths& widths) {
    std::size_t column = 0;
    while (column < widths.size()) {
        std::size_t bar = text.find('|');
        if (auto width = ParseInt(text.substr(0, bar), 0, kIntMax)) widths[column] = *width;
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
        ++column;
    }
}

// Not trimmed, unlike ParseBool: " Large" gives small.
TIconScaling IconScalingFromText(std::string_view text) {
    if (EqualIgnoringCase(text, "Medium")) return ics_medium;
    if (EqualIgnoringCase(text, "Large")) return ics_large;
    return ics_small;
}

// Any value other than medium or large writes "Small", which reads back as ics_small.
std::string IconScalingText(TIconScaling scaling) {
    switch (scaling) {
    case ics_medium:
        return "Medium";
    case ics_large:
        return "Large";
    default:
        return "Small";
    }
}

int RememberedAnswerBeforeOverwriting(int remembered) {
    return remembered == raNo ? raAsk : remembered;
}

// Cancel and any other answer leave the remembered value as it is even with dontAskAgain set; No
// with the box ticked stores raNo.
int RememberAnswer(int remembered, TPromptAnswer answer, bool dontAskAgain) {
    if (!dontAskAgain) return remembered;
    switch (answer) {
    case TPromptAnswer::No:
        return raNo;
    case TPromptAnswer::Yes:
        return raYes;
    case TPromptAnswer::Ok:
        return raOk;
    default:
        return remembered;
    }
}
