// SPDX-License-Identifier: GPL-3.0-or-later
#include "waitforexposed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

// The loop runs until the native window exists and is exposed, or until 10000 ms pass. It returns
// quietly on timeout.
void WaitForExposed(QWidget& widget) {
    QElapsedTimer clock;
    clock.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) &&
           clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    // Five more passes let the paints queued by the exposure run.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}
