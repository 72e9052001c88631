// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option values that steer loading, screen detection, list interaction,
// saving and undo, and the other values kept between runs (window placement,
// list column widths, last-used files). Loading keeps the current value of
// everything that is missing or malformed, so a damaged store never stops the
// program from starting.

#include "model/listcolumns.h"
#include "model/userprompt.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// Display size: icons of 16, 24 or 32 pixels with matching fonts.
enum TIconScaling { ics_small, ics_medium, ics_large };

// Remembered answers of the confirmation dialog with "Don't ask me again".
enum TRememberedAnswer { raAsk = 0, raNo = 1, raYes = 2, raOk = 3 };

// The values edited in the Options dialog.
struct TOptions {
    bool AutoExplodeFiles = true;
    bool PZXCompatibilityMode = true;
    bool ImplodeTZXGroups = true;
    bool ExplodeMetablocksEnter = true;
    bool ExplodeMetablocksDblClick = true;
    bool See6912BytesBlocksAsScreen = true;
    bool AutoSelectFirstScreen = true;
    bool AutoExpand = true;
    std::string AutoExpandValues = "49152; 6911; 6913";
    int MovingCursor = 0;     // 0 only selects, 1 shows the block in the preview program
    int PressingENTER = 0;    // 0 nothing, 1 modifies the block, 2 shows it in the preview program
    int MouseClick = 1;       // as MovingCursor
    int MouseDoubleClick = 1; // as PressingENTER
    int ConfirmOverwritingFiles = raYes;
    int ConfirmOverwritingBackupFiles = raNo;
    bool CreateBackupFiles = true;
    TIconScaling IconScaling = ics_small;
    // The icon theme: empty follows the desktop's, "-" shows the program's
    // own pictures, any other text names an installed theme.
    std::string IconTheme;
    int UndoRange = 20;
    // How tapes are written as audio: samples per second and bits per sample.
    int AudioSampleRate = 44100;
    int AudioBitsPerSample = 16;
    // The most memory one load may build, in MiB; 0: the machine's default
    // (see loadlimit.h).
    int LoadBudgetMiB = 0;

    bool operator==(const TOptions&) const = default;
};

// Main window placement; an empty value leaves the window as it is.
struct TWindowPlacement {
    std::optional<int> State; // 0 normal, 1 minimized, 2 maximized
    std::optional<int> LeftPos;
    std::optional<int> TopPos;
    std::optional<int> Width;
    std::optional<int> Height;

    bool operator==(const TWindowPlacement&) const = default;
};

inline constexpr std::size_t kMaxLastUsedFiles = 10;

using TColumnWidths = std::array<int, kListColumns.size()>;

TColumnWidths InitialColumnWidths();

// Everything kept between runs.
struct TSettings {
    TOptions Options;
    TWindowPlacement MainWindow;
    // Block list column widths in display order; 0 hides a column.
    TColumnWidths BlockColumnWidths = InitialColumnWidths();
    // Most recent first, at most kMaxLastUsedFiles.
    std::vector<std::string> LastUsedFiles;
    std::string DatablockComposerNumberFormat = "Dec";
    // The composer's recently used block types, newest first.
    std::vector<int> DatablockComposerRecentTypes;
    // The running program's full path, for sibling programs that start it.
    std::string Path;

    bool operator==(const TSettings&) const = default;
};

// When started by the launcher, the program keeps its settings apart from
// those of a normal start.
enum class TSettingsBranch { Normal, InHubdeck };

// "" or "InHubdeck/"; option values live under <base>"Settings/", the program
// path at <base>"Path".
std::string SettingsBaseKey(TSettingsBranch branch);

// Reads every value present in the branch over the current contents of settings.
void LoadSettings(const SettingsStore& store, TSettingsBranch branch, TSettings& settings);
void SaveSettings(SettingsStore& store, TSettingsBranch branch, const TSettings& settings);

// Column widths as stored: the widths joined by "|". On reading, each part that
// is a non-negative number sets its column; other parts leave it unchanged.
std::string ColumnWidthsText(const TColumnWidths& widths);
void ApplyColumnWidthsText(std::string_view text, TColumnWidths& widths);

// "Small", "Medium" or "Large" in any case; anything else is small.
TIconScaling IconScalingFromText(std::string_view text);
std::string IconScalingText(TIconScaling scaling);

// The remembered answer to use before asking about overwriting: a remembered
// No would make every later save stop without a word, so it asks again.
int RememberedAnswerBeforeOverwriting(int remembered);

// The remembered answer after the confirmation dialog: the answer given when
// "Don't ask me again" was ticked, otherwise the old one. Cancel is never kept.
int RememberAnswer(int remembered, TPromptAnswer answer, bool dontAskAgain);
