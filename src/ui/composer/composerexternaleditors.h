// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "..." actions of the composer that open the palette and pulse
// sequence editors: each edits its row (or the palette bytes) and says
// whether anything was taken over.

class QWidget;
class TComposerModel;

// PULSESEQUENCE, PULSESEQUENCE255 and the symbol stream rows.
bool EditPulseSequenceValue(QWidget* parent, TComposerModel& model, int row);
// ULABYTES: the palette editor on the 64 palette bytes.
bool EditUlaPaletteValue(QWidget* parent, TComposerModel& model, int row);
// ULAPALETTE: a ULAplus palette file read into the palette bytes.
bool ReadUlaPaletteFileValue(QWidget* parent, TComposerModel& model, int row);
