// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadprogress.h"

#include "progressbarform.h"

#include <utility>

TLoadProgress::TLoadProgress(TProgressbarForm& form, QString caption, qint64 showAfterMilliseconds)
    : form_(form), caption_(std::move(caption)), showAfterMilliseconds_(showAfterMilliseconds) {
    // Started here, so the delay before the window shows counts from the start of the read, not
    // from the first position reported.
    clock_.start();
}

TLoadProgress::~TLoadProgress() {
    if (shown_) form_.Finish();
}

void TLoadProgress::SetMaximum(std::int64_t maximum) {
    maximum_ = maximum;
    // A new maximum makes every step new: -1 matches no step from 0 to kSteps, so the next
    // position always reaches the form.
    shownStep_ = -1;
}

void TLoadProgress::SetPosition(std::int64_t position) {
    if (maximum_ <= 0) return;
    if (!shown_) {
        if (clock_.elapsed() < showAfterMilliseconds_) return;
        form_.Start(kSteps, caption_, true);
        shown_ = true;
    }
    std::int64_t clamped = position < 0 ? 0 : position > maximum_ ? maximum_ : position;
    // Example: position 3 of maximum 7 gives 3/7 × 1000 = 428.57, truncated to step 428.
    int step = static_cast<int>(static_cast<double>(clamped) / static_cast<double>(maximum_) * kSteps);
    // Only a visible move is worth the event processing a step costs.
    if (step == shownStep_) return;
    shownStep_ = step;
    form_.Step(step);
}

bool TLoadProgress::Stopped() const {
    return shown_ && form_.Stopped();
}
