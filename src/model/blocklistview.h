// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a block file needs from the list control that shows it. The GUI's table
// model implements it; the core only notifies.

class TBlockListView {
public:
    virtual ~TBlockListView() = default;
    // The outermost update bracket opened: hold repaints.
    virtual void SuspendUpdates() = 0;
    // The number of rows, set on every bracket and after every change outside one.
    virtual void SetItemCount(int count) = 0;
    // The outermost bracket closed, or a change outside any bracket: repaint.
    virtual void ResumeUpdates() = 0;
};
