// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The selected rows of the block report, held apart from any list control so
// that the window, the command-line tool and the tests share the operations.

#include <algorithm>
#include <vector>

class TBlockSelection {
public:
    TBlockSelection() = default;
    TBlockSelection(std::initializer_list<int> rows) { for (int row : rows) Select(row); }

    // Sorted, without repeats.
    const std::vector<int>& Rows() const { return rows_; }
    bool Empty() const { return rows_.empty(); }
    int Count() const { return static_cast<int>(rows_.size()); }
    bool IsSelected(int row) const { return std::binary_search(rows_.begin(), rows_.end(), row); }
    // The selected block: the first selected row, -1 when none.
    int First() const { return rows_.empty() ? -1 : rows_.front(); }
    int Last() const { return rows_.empty() ? -1 : rows_.back(); }
    bool IsContiguous() const { return !rows_.empty() && Last() - First() + 1 == Count(); }

    void Select(int row) {
        if (row < 0) return;
        auto at = std::lower_bound(rows_.begin(), rows_.end(), row);
        if (at == rows_.end() || *at != row) rows_.insert(at, row);
    }
    void Deselect(int row) {
        auto at = std::lower_bound(rows_.begin(), rows_.end(), row);
        if (at != rows_.end() && *at == row) rows_.erase(at);
    }
    void Clear() {
        rows_.clear();
        focused = -1;
    }

    // The focused row, -1 when none.
    int focused = -1;

private:
    std::vector<int> rows_;
};
