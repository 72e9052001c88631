// SPDX-License-Identifier: GPL-3.0-or-later
#include "appinfo.h"

#include <algorithm>

// Keeps the window list in step with the platform in two phases. Update gives each window a state;
// FinishUpdate drops the gone windows. Between the two calls, callers can still see windows that
// have just vanished. A snapshot matches a listed window on id, process id and class name
// together. A matched window is unchanged only when its caption is the same and it was not marked;
// otherwise it is changed. Mark is how a caller gets a window offered again as changed at the next
// Update.
void TAppInfo::Update(const std::vector<TWindowSnapshot>& windows) {
    // Every unmarked window starts out as gone and only the matches below give it another state,
    // so windows missing from the snapshot stay gone. Marked windows keep their mark so that a
    // match can turn them into changed.
    for (TWindowItem& item : items_)
        if (item.state != wsMarked) item.state = wsGone;
    for (const TWindowSnapshot& window : windows) {
        auto found = std::find_if(items_.begin(), items_.end(), [&](const TWindowItem& item) {
            return item.info.window == window.window && item.info.processId == window.processId &&
                   item.info.className == window.className;
        });
        // A snapshot with no listed match is appended as new.
        if (found == items_.end()) {
            items_.push_back({window, wsNew});
            continue;
        }
        found->state = found->info.caption == window.caption && found->state != wsMarked
                           ? wsUnchanged
                           : wsChanged;
        // The stored snapshot is replaced whole, so the next caption comparison is against this
        // tick's caption.
        found->info = window;
    }
    // A marked window that was not among them has gone meanwhile.
    for (TWindowItem& item : items_)
        if (item.state == wsMarked) item.state = wsGone;
}

void TAppInfo::FinishUpdate() {
    // Windows that were gone with siblings, a state set by the monitor's React, are removed here
    // as well.
    std::erase_if(items_, [](const TWindowItem& item) {
        return item.state == wsGone || item.state == wsGoneWithSiblings;
    });
}

TWindowItem* TAppInfo::Find(TWindowId window) {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const TWindowItem& item) { return item.info.window == window; });
    return found == items_.end() ? nullptr : &*found;
}

void TAppInfo::Mark(TWindowId window) {
    if (TWindowItem* item = Find(window)) item->state = wsMarked;
}

bool TAppInfo::ProcessHasOtherWindow(std::int64_t processId, TWindowId except) const {
    return std::any_of(items_.begin(), items_.end(), [&](const TWindowItem& item) {
        // Gone windows are excluded, so while an update is running, a window that just vanished
        // does not count as a sibling.
        return item.info.processId == processId && item.info.window != except &&
               item.state != wsGone && item.state != wsGoneWithSiblings;
    });
}
