// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting until the X server shows a window, so that a grab sees its pixels.

class QWidget;

// Processes events until widget's window is exposed (at most ten seconds),
// then lets pending paints run.
void WaitForExposed(QWidget& widget);
