// SPDX-License-Identifier: GPL-3.0-or-later
#include "appmonitor.h"

#include "knownapps.h"

#include <algorithm>

// Follows programs started by the hosting dialog: each entry waits for a window of its process or
// program and becomes hosted once the host adopts that window. Tick runs the window list's Update,
// then React, then FinishUpdate, so React still sees vanished windows before they are dropped.
// After that, Tick counts waiting seconds and removes entries whose process was missing for
// kMissesUntilRemoved checks in a row. React first removes waiting entries whose window went. It
// then offers new or changed windows to waiting entries, and lets a hosted entry take a new window
// when its old one went while its process kept other windows. Entry ids come from a counter that
// starts at 1 and rises by one per entry.
int TApplicationMonitor::AddEntry(const std::string& executablePath, std::int64_t processId,
                                  int knownAppIndex) {
    TApplicationItem entry;
    entry.id = nextId_++;
    entry.executablePath = executablePath;
    entry.processId = processId;
    entry.knownAppIndex = knownAppIndex;
    entries_.push_back(entry);
    return entry.id;
}

TApplicationItem* TApplicationMonitor::FindEntry(int id) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const TApplicationItem& entry) { return entry.id == id; });
    return found == entries_.end() ? nullptr : &*found;
}

void TApplicationMonitor::RemoveEntry(int id) {
    TApplicationItem* entry = FindEntry(id);
    if (!entry) return;
    // The entry is erased by id after the callback rather than through the earlier pointer; an id
    // that is not found leaves everything as it is.
    TApplicationItem copy = *entry; // the host may look at the entries meanwhile
    host_.EntryRemoved(copy);
    std::erase_if(entries_, [&](const TApplicationItem& item) { return item.id == id; });
}

bool TApplicationMonitor::Tick(const std::vector<TWindowSnapshot>& windows) {
    windows_.Update(windows);
    React();
    windows_.FinishUpdate();
    // Seconds are counted once per tick (kMonitorTickMs), only for waiting, unadopted entries that
    // have a panel and a known program; the count starts at 1.
    for (TApplicationItem& entry : entries_)
        if (entry.hasPanel && !entry.adopted && entry.kind == ekWaiting && entry.knownAppIndex >= 0)
            ++entry.secondsWaited;
    // Ids are collected first and removed afterwards, because RemoveEntry erases from entries_,
    // which this loop walks.
    std::vector<int> ended;
    for (TApplicationItem& entry : entries_) {
        if (host_.ProcessRunning(entry.processId)) {
            entry.misses = 0;
            continue;
        }
        // With kMissesUntilRemoved at 2, a process missing at one tick gives misses 1 and is kept;
        // missing again at the next tick gives 2, and the entry is removed. Any check that finds
        // the process running resets the count to 0.
        if (++entry.misses >= kMissesUntilRemoved) ended.push_back(entry.id);
    }
    for (int id : ended)
        RemoveEntry(id);
    // False once no entries remain, so the timer can stop.
    return !entries_.empty();
}

bool TApplicationMonitor::ProcessOwnedByAdoptedEntry(std::int64_t processId) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const TApplicationItem& entry) {
        return entry.adopted && entry.processId == processId;
    });
}

TApplicationItem* TApplicationMonitor::FindWaitingEntry(const TWindowItem& window) {
    const TWindowSnapshot& info = window.info;
    // Tool windows, never-adopted windows, and windows of a process that already has an adopted
    // entry are offered to no entry.
    if (info.toolWindow || IsNeverAdopted(info.executablePath, info.caption, info.className))
        return nullptr;
    if (ProcessOwnedByAdoptedEntry(info.processId)) return nullptr;
    TApplicationItem* best = nullptr;
    for (TApplicationItem& entry : entries_) {
        if (entry.kind != ekWaiting) continue;
        // An entry already bound to a window matches only that window.
        if (entry.window != kNoWindow && entry.window != info.window) continue;
        bool sameProcess = entry.processId == info.processId;
        // A program may hand its window to another process of itself.
        bool sameProgram =
            !info.executablePath.empty() && entry.executablePath == info.executablePath;
        // A same-process entry wins at once. Otherwise the first entry of the same program is
        // used, which needs a non-empty executable path so that two unknown paths never match.
        if (sameProcess) return &entry;
        if (sameProgram && !best) best = &entry;
    }
    return best;
}

void TApplicationMonitor::TryAdopt(TApplicationItem& entry, TWindowItem& window) {
    // The window's details are copied only into an unbound entry or one already bound to this
    // window.
    if (entry.window == kNoWindow || entry.window == window.info.window) {
        entry.processId = window.info.processId;
        entry.className = window.info.className;
        entry.caption = window.info.caption;
        entry.window = window.info.window;
        entry.width = window.info.width;
        entry.height = window.info.height;
    }
    const TWindowSnapshot& info = window.info;
    // For example, a window that is still 0 pixels wide is not adopted yet; it is marked and comes
    // back at the next tick.
    bool adoptable = entry.hasPanel && !entry.adopted && entry.knownAppIndex >= 0 && info.visible &&
                     info.enabled && info.width > 0 && info.height > 0;
    if (adoptable && host_.Adopt(entry, window)) {
        entry.adopted = true;
        entry.kind = ekHosted;
        host_.Hosted(entry);
        return;
    }
    // Marking makes Update turn the window into changed, so React offers it again at the next
    // tick.
    windows_.Mark(info.window); // another look at the next tick
}

void TApplicationMonitor::React() {
    std::vector<TWindowItem>& items = windows_.Items();
    // Windows that went away.
    std::vector<int> removals;
    for (TWindowItem& item : items) {
        if (item.state != wsGone) continue;
        // If the process still has other windows listed, no entry is removed; the state records
        // this so the replacement check below can recognise the old window.
        if (windows_.ProcessHasOtherWindow(item.info.processId, item.info.window)) {
            item.state = wsGoneWithSiblings;
            continue;
        }
        // Only the first waiting entry of that process that is unbound or bound to this window is
        // removed.
        for (const TApplicationItem& entry : entries_) {
            if (entry.kind == ekWaiting && entry.processId == item.info.processId &&
                (entry.window == kNoWindow || entry.window == item.info.window)) {
                removals.push_back(entry.id);
                break;
            }
        }
    }
    for (int id : removals)
        RemoveEntry(id);
    // Windows that came or changed. Adoption may mark windows, which is only
    // looked at in the next update, so indices stay valid here.
    for (std::size_t i = 0; i < items.size(); ++i) {
        TWindowItem& item = items[i];
        if (item.state != wsNew && item.state != wsChanged) continue;
        if (TApplicationItem* entry = FindWaitingEntry(item)) {
            TryAdopt(*entry, item);
            continue;
        }
        // A changed window that no waiting entry took is left alone; only new windows can replace
        // a hosted entry's window.
        if (item.state != wsNew) continue;
        // The hosted program replaced its main window by another one.
        for (TApplicationItem& entry : entries_) {
            if (entry.kind != ekHosted || entry.processId != item.info.processId) continue;
            TWindowItem* old = windows_.Find(entry.window);
            // The old window is still listed because FinishUpdate has not run, and it must have
            // gone in this very update while its process kept other windows.
            if (!old || old->state != wsGoneWithSiblings) continue;
            if (item.info.toolWindow ||
                IsNeverAdopted(item.info.executablePath, item.info.caption, item.info.className))
                continue;
            // Clearing the binding lets TryAdopt copy in the new window's details before the host
            // is asked to adopt it.
            entry.window = kNoWindow;
            entry.adopted = false;
            TryAdopt(entry, item);
            // Only the first matching hosted entry takes the new window.
            break;
        }
    }
}

std::string StripText(const TApplicationItem& entry) {
    const Tknownapplist& apps = KnownApps();
    // An index outside the known-program list gives no text.
    if (entry.knownAppIndex < 0 || entry.knownAppIndex >= static_cast<int>(apps.size())) return {};
    const std::string& name = apps[static_cast<std::size_t>(entry.knownAppIndex)].name;
    // Once adopted, the strip shows the caption, or the program's name when the caption is empty;
    // while waiting it reads, for example, "Loading NAME (3 sec.) ...".
    if (entry.adopted) return entry.caption.empty() ? name : entry.caption;
    return "Loading " + name + " (" + std::to_string(entry.secondsWaited) + " sec.) ...";
}
