// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which main window actions are enabled (and visible) for the current file,
// selection, undo list, clipboard and file name.

#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/spectrumfilename.h"

#include <map>
#include <string>

struct TActionState {
    bool enabled = true;
    bool visible = true;
};

struct TActionContext {
    const TSpectrumFile& file;
    const TBlockSelection& selection;
    const TSpectrumFileName& name;
    bool canUndo = false;
    bool canRedo = false;
    bool clipboardHasBlocks = false;
    bool tapePlaying = false;
};

// One state per action of the main window, by action name.
std::map<std::string, TActionState> ComputeActionStates(const TActionContext& context);

// The selection rules the actions use, by the selected (first) row.
bool CanExplode(const TSpectrumFile& file, int row);
bool CanImplode(const TSpectrumFile& file, int row);
bool CanAddTurboData(const TSpectrumFile& file, int row);
bool IsModifiableSelection(const TSpectrumFile& file, const TBlockSelection& selection);
