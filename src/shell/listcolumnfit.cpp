// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/listcolumnfit.h"

#include <algorithm>
#include <cstdint>

TListColumnWidths FitListColumns(const TListColumnWidths& wanted, const TListColumnWidths& minimum,
                                 int room) {
    TListColumnWidths widths = wanted;
    int fixed = 0;
    for (std::size_t column = 0; column < widths.size(); ++column)
        if (column != kNameColumn && column != kInfoColumn) fixed += std::max(0, widths[column]);
    const int name = std::max(0, wanted[kNameColumn]);
    const int info = std::max(0, wanted[kInfoColumn]);
    const int shared = std::max(0, room - fixed);
    if (name == 0 || info == 0) {
        // One text column alone takes all that is left.
        int& alone = name == 0 ? widths[kInfoColumn] : widths[kNameColumn];
        if (alone > 0) alone = std::max(alone, shared);
        return widths;
    }
    if (shared >= name + info) {
        // Room to spare: both grow, each in proportion to what it holds.
        const std::int64_t extra = shared - name - info;
        widths[kNameColumn] = name + static_cast<int>(extra * name / (name + info));
        widths[kInfoColumn] = shared - widths[kNameColumn];
        return widths;
    }
    // Short of room: names keep their width as long as the info column keeps
    // its least; below that both get their least and the list scrolls.
    const int leastName = std::min(name, std::max(0, minimum[kNameColumn]));
    const int leastInfo = std::min(info, std::max(0, minimum[kInfoColumn]));
    widths[kNameColumn] = std::clamp(shared - leastInfo, leastName, name);
    widths[kInfoColumn] = std::max(leastInfo, shared - widths[kNameColumn]);
    return widths;
}
