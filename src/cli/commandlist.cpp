// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlist.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> leaveToExit{false};

// Never destroyed: what it holds stays reachable until the process ends.
struct TLeftLists {
    std::mutex lock;
    std::vector<std::unique_ptr<TSpectrumFile>> lists;
};
TLeftLists& LeftLists() {
    static TLeftLists* left = new TLeftLists;
    return *left;
}

} // namespace

void TCommandList::LeaveListsToProcessExit() { leaveToExit = true; }

TCommandList::~TCommandList() {
    if (!leaveToExit) return;
    TLeftLists& left = LeftLists();
    std::lock_guard<std::mutex> guard(left.lock);
    left.lists.push_back(std::move(list_));
}
