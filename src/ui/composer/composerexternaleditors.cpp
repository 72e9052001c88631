#include "ui/composer/composerexternaleditors.h"

bool EditPulseSequenceValue(QWidget* parent, TComposerModel& model, int row) {
    (void)parent;
    (void)model;
    (void)row;
    return false;
}

bool EditUlaPaletteValue(QWidget* parent, TComposerModel& model, int row) {
    (void)parent;
    (void)model;
    (void)row;
    return false;
}

bool ReadUlaPaletteFileValue(QWidget* parent, TComposerModel& model, int row) {
    (void)parent;
    (void)model;
    (void)row;
    return false;
}
