// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block list's column widths for the room the window gives: every column
// as wide as its caption and values want, and the two text columns (block
// type/name and additional info) sharing what the others leave, names first,
// so that no name is cut while there is room for it.

#include "model/listcolumns.h"

#include <array>

using TListColumnWidths = std::array<int, kListColumns.size()>;

inline constexpr int kNameColumn = 1;
inline constexpr int kInfoColumn = 2;

// wanted: per column the width its caption and values ask for; 0 for a
// hidden column, which stays 0. minimum: the least a text column is given
// when room is short (its caption). room: the list's width.
TListColumnWidths FitListColumns(const TListColumnWidths& wanted, const TListColumnWidths& minimum,
                                 int room);
