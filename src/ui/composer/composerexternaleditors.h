#pragma once
// The "..." actions of the composer that belong to the palette and pulse
// sequence editors. Each is one function, so that wiring an editor is one
// change here; until then they leave the row as it is and return false.

class QWidget;
class TComposerModel;

// PULSESEQUENCE, PULSESEQUENCE255 and the symbol stream rows.
bool EditPulseSequenceValue(QWidget* parent, TComposerModel& model, int row);
// ULABYTES: the palette editor on the 64 palette bytes.
bool EditUlaPaletteValue(QWidget* parent, TComposerModel& model, int row);
// ULAPALETTE: a ULAplus palette file read into the palette bytes.
bool ReadUlaPaletteFileValue(QWidget* parent, TComposerModel& model, int row);
