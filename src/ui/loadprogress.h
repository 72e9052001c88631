// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress of reading a file, shown in the progress window with its stop
// button once the read has taken long enough to be worth showing: a small
// file loads without a window flashing up.

#include "model/progress.h"

#include <QElapsedTimer>
#include <QString>

class TProgressbarForm;

class TLoadProgress : public TProgress {
  public:
    // How long a read runs before the window shows.
    static constexpr qint64 kShowAfterMilliseconds = 400;

    TLoadProgress(TProgressbarForm& form, QString caption,
                  qint64 showAfterMilliseconds = kShowAfterMilliseconds);
    ~TLoadProgress() override;
    TLoadProgress(const TLoadProgress&) = delete;
    TLoadProgress& operator=(const TLoadProgress&) = delete;

    void SetMaximum(std::int64_t maximum) override;
    void SetPosition(std::int64_t position) override;
    bool Stopped() const override;

  private:
    static constexpr int kSteps = 1000; // the bar moves in tenths of a percent

    TProgressbarForm& form_;
    QString caption_;
    QElapsedTimer clock_;
    qint64 showAfterMilliseconds_;
    std::int64_t maximum_ = 0;
    int shownStep_ = -1;
    bool shown_ = false;
};
