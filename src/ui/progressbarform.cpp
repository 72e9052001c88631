// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressbarform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TProgressbarForm::TProgressbarForm(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("progressbarform"));
    auto* layout = new QHBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setMinimumWidth(280);
    stopButton_ = new QToolButton(this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    stopButton_->setToolTip(QStringLiteral("click here to break the current procedure..."));
    layout->addWidget(bar_);
    layout->addWidget(stopButton_);
    connect(stopButton_, &QToolButton::clicked, this, [this] { state_.RequestStop(); });
}

void TProgressbarForm::Start(int maximum, const QString& caption, bool allowStop) {
    emit started();
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    setWindowTitle(caption);
    mainCaption_ = mainWindow_ ? mainWindow_->windowTitle() : QString();
    state_.Start(maximum, allowStop);
    running_ = true;
    stopButton_->setEnabled(allowStop);
    activeWindow_ = QApplication::activeWindow();
    disabled_.clear();
    if (allowStop) {
        // A window's own switch, not what it inherits: a menu of the main
        // window reads as disabled once the main window is, and kept so it
        // would stay disabled after Finish.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isWindow())
                disabled_.push_back({window, !window->testAttribute(Qt::WA_ForceDisabled)});
        for (const TDisabledWindow& entry : disabled_)
            entry.window->setEnabled(false);
    }
    adjustSize();
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void TProgressbarForm::Step(int position) {
    bar_->setValue(position);
    // The main window's title carries the percentage: it is what the taskbar
    // shows (the desktop has no separate application title).
    if (mainWindow_)
        mainWindow_->setWindowTitle(
            QString::fromStdString(state_.Caption(mainCaption_.toStdString(), position)));
    if (stopButton_->isEnabled()) QApplication::processEvents();
}

void TProgressbarForm::Finish() {
    running_ = false;
    if (mainWindow_) mainWindow_->setWindowTitle(mainCaption_);
    if (state_.StopAllowed())
        for (const TDisabledWindow& entry : disabled_)
            if (entry.window) entry.window->setEnabled(entry.wasEnabled);
    disabled_.clear();
    hide();
    if (activeWindow_) {
        activeWindow_->raise();
        activeWindow_->activateWindow();
    }
    emit finished();
}

void TProgressbarForm::closeEvent(QCloseEvent* event) {
    // Closing is a request to stop; the procedure hides the window when it ends.
    state_.RequestStop();
    event->ignore();
}
