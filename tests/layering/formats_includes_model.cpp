// Compiles: a format builds on the model.
#include "model/spectrumfile.h"
