// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nine columns of the block report, shared by the window and the CLI.

#include <array>

struct TListColumn {
    const char* caption;
    int initialWidth;
    bool rightAligned;
};

inline constexpr std::array<TListColumn, 9> kListColumns = {{
    {"No.:", 60, false},
    {"Block type/name:", 180, false},
    {"Additional info:", 180, false},
    {"Length:", 60, true},
    {"Address:", 60, false},
    {"Skip:", 60, false},
    {"Expand:", 60, false},
    {"CRC:", 90, false},
    {"Pause:", 80, true},
}};
