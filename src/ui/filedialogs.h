// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file dialogs of the flows: Open starts in the folder last used, and
// every dialog fits the screen. Qt's own dialog (used where the desktop
// offers none) is as wide as its longest filter, and "All supported files"
// lists every pattern: without a limit it outgrows the screen and hides its
// buttons.

#include <QString>

#include <string>

class QFileDialog;
class QWidget;

// Keeps the dialog within its screen: the filter list shows a short text
// (the full entries in its drop-down) and the window is no larger than the
// screen's free area.
void FitFileDialog(QFileDialog& dialog);

// An existing file to open, from a dialog starting in folder; on a choice,
// folder becomes the chosen file's folder. Empty when cancelled.
QString ChooseFileToOpen(QWidget* parent, const std::string& filter, QString& folder);
