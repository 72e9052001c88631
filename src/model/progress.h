// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress display that long loads, saves and comparisons drive.

#include <cstdint>

class TProgress {
public:
    virtual ~TProgress() = default;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    // Whether the user asked a long operation to stop; polled between steps.
    virtual bool Stopped() const { return false; }
};

// Progress only when a display was given.
inline void ReportProgress(TProgress* progress, std::int64_t position) {
    if (progress) progress->SetPosition(position);
}
