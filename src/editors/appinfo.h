// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of the desktop's windows that the hosting dialog follows, updated
// once per tick from a fresh look at the windows. Each update gives every
// window a state (new, changed, unchanged, gone), which the application
// monitor reacts to. The windows themselves are the platform's; here they are
// plain records, so the decisions can be replayed over recorded states.

#include <cstdint>
#include <string>
#include <vector>

using TWindowId = std::uint64_t;
inline constexpr TWindowId kNoWindow = 0;

// One window as the platform reports it.
struct TWindowSnapshot {
    TWindowId window = kNoWindow;
    std::int64_t processId = 0;
    std::string className;
    std::string caption;
    std::string executablePath; // the process's executable, symbolic links resolved
    int width = 0;
    int height = 0;
    bool visible = true;
    bool enabled = true;
    bool toolWindow = false; // a transient, utility or toolbar window of its program
};

enum TWindowState : int {
    wsUnchanged = 0,
    wsChanged = 1,
    wsNew = 2,
    wsGone = 3,
    wsMarked = 4,          // to be treated as changed at the next update
    wsGoneWithSiblings = 5 // gone while its process still owns other listed windows
};

struct TWindowItem {
    TWindowSnapshot info;
    TWindowState state = wsNew;
};

class TAppInfo {
  public:
    // Gives every listed window its state from the windows there are now;
    // gone windows stay listed until FinishUpdate.
    void Update(const std::vector<TWindowSnapshot>& windows);
    // Drops the windows that are gone.
    void FinishUpdate();

    std::vector<TWindowItem>& Items() { return items_; }
    const std::vector<TWindowItem>& Items() const { return items_; }
    TWindowItem* Find(TWindowId window);
    // Looks at the window again at the next update.
    void Mark(TWindowId window);
    // Whether the process owns a listed window other than this one that is not gone.
    bool ProcessHasOtherWindow(std::int64_t processId, TWindowId except) const;

  private:
    std::vector<TWindowItem> items_;
};
