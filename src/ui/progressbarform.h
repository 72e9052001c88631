// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small always-on-top progress window for long operations, with a stop
// button the running procedure polls between its steps.

#include "shell/visualblocks.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QProgressBar;
class QToolButton;

class TProgressbarForm : public QWidget {
    Q_OBJECT
  public:
    explicit TProgressbarForm(QWidget* mainWindow = nullptr);

    // Shows the window with a bar from 0 to maximum. With allowStop the stop
    // button works and every other window is disabled until Finish.
    void Start(int maximum, const QString& caption, bool allowStop);
    // Moves the bar and shows the percentage in the main window's caption;
    // when stopping is allowed, lets a click on the stop button through.
    void Step(int position);
    // Restores captions and windows and hides the progress window.
    void Finish();
    bool Stopped() const { return state_.Stopped(); }
    // Between Start and Finish.
    bool Running() const { return running_; }

    QProgressBar* Bar() const { return bar_; }

  signals:
    // A long operation begins (sent by Start before the window shows).
    void started();
    // Finish has run: what waited for the operation may go on.
    void finished();

  public:
    QToolButton* StopButton() const { return stopButton_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct TDisabledWindow {
        QPointer<QWidget> window;
        bool wasEnabled;
    };

    QPointer<QWidget> mainWindow_;
    QProgressBar* bar_;
    QToolButton* stopButton_;
    TProgressState state_;
    bool running_ = false;
    QString mainCaption_;
    QPointer<QWidget> activeWindow_;
    std::vector<TDisabledWindow> disabled_;
};
