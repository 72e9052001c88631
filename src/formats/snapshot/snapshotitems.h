// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block types of the machine-state items that snapshot readers append and
// writers look for again, and the Yes/No texts those items show.

#include "model/blocktypes.h"
#include "model/spectrummemory.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The first of the memory section types 10..18 that snapshot memory is exploded into.
inline constexpr int btMemorySections = btScreenSection;

// The memory image of 4000h-FFFFh that 48K snapshots hold.

inline constexpr std::string_view kNoText = "No";
inline constexpr std::string_view kYesText = "Yes";

inline std::string_view YesNoText(bool yes) {
    return yes ? kYesText : kNoText;
}

// 0 for "No", 1 for "Yes", nothing for any other text.
inline std::optional<int> ParseYesNo(std::string_view text) {
    if (text == kNoText) return 0;
    if (text == kYesText) return 1;
    return std::nullopt;
}
