// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decisions of the hosting dialog's application monitor: one entry per
// started sibling program, waiting for its window and counting the seconds,
// then hosting the window it caught; entries whose process has gone are
// removed. The platform does the looking, the embedding and the process
// checks behind TMonitorHost; everything here runs over recorded window states.

#include "appinfo.h"

#include <cstdint>
#include <string>
#include <vector>

enum TEntryKind : int { ekWaiting = 0, ekHosted = 1 };

struct TApplicationItem {
    int id = 0;
    std::string executablePath;
    std::string caption;
    std::string className;
    TEntryKind kind = ekWaiting;
    std::int64_t processId = 0;
    TWindowId window = kNoWindow;
    int width = 0;
    int height = 0;
    int knownAppIndex = -1;
    int secondsWaited = 1;
    bool adopted = false;
    bool hasPanel = true;
    int misses = 0;
};

// What the monitor asks of the platform and tells the dialog.
class TMonitorHost {
  public:
    virtual ~TMonitorHost() = default;
    // Moves the entry's window into its panel; false when it cannot be done yet.
    virtual bool Adopt(TApplicationItem& entry, const TWindowItem& window) = 0;
    virtual bool ProcessRunning(std::int64_t processId) = 0;
    virtual void Hosted(TApplicationItem&) {}
    // Raised while the entry still counts as present.
    virtual void EntryRemoved(TApplicationItem&) {}
};

inline constexpr int kMonitorTickMs = 1000;
// A process missing at this many checks in a row has ended.
inline constexpr int kMissesUntilRemoved = 2;

class TApplicationMonitor {
  public:
    explicit TApplicationMonitor(TMonitorHost& host) : host_(host) {}

    // A started program to wait for; returns the entry's id.
    int AddEntry(const std::string& executablePath, std::int64_t processId, int knownAppIndex);
    // One timer tick over the windows there are now. Returns whether the timer
    // should go on (entries remain).
    bool Tick(const std::vector<TWindowSnapshot>& windows);
    void RemoveEntry(int id);

    int Count() const { return static_cast<int>(entries_.size()); }
    std::vector<TApplicationItem>& Entries() { return entries_; }
    TApplicationItem* FindEntry(int id);
    TAppInfo& WindowList() { return windows_; }

  private:
    void React();
    TApplicationItem* FindWaitingEntry(const TWindowItem& window);
    bool ProcessOwnedByAdoptedEntry(std::int64_t processId) const;
    void TryAdopt(TApplicationItem& entry, TWindowItem& window);

    TMonitorHost& host_;
    TAppInfo windows_;
    std::vector<TApplicationItem> entries_;
    int nextId_ = 1;
};

// The text of the strip above the hosted window: the loading text while
// waiting, the window's caption once hosted, nothing without a known program.
std::string StripText(const TApplicationItem& entry);
