// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool reaching into a dialog's model.
#include "editors/composermodel.h"
