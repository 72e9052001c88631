// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's windows as the hosting dialog sees them on X11: found by
// walking the window tree from the root and reading each client's
// _NET_WM_PID, so that no window manager is needed; and the moving of a
// foreign window back to the root when the dialog lets it go.

#include "editors/appinfo.h"

#include <QRect>
#include <QtGlobal>

#include <vector>

// Whether the program runs on an X11 display.
bool X11Available();

// Every client window with a process id: other processes' windows where they
// are, and those inside our own windows (a hosted window is a child there).
std::vector<TWindowSnapshot> ListX11Windows();

// The parent of a window, or 0.
quint64 X11ParentWindow(quint64 window);
// Whether the window still exists.
bool X11WindowExists(quint64 window);
// Gives a window back to the root at the given place.
void X11ReleaseWindow(quint64 window, const QRect& place);
// The executable of a process, links resolved; empty when unknown.
std::string ProcessExecutable(qint64 processId);
