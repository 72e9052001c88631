// SPDX-License-Identifier: GPL-3.0-or-later
// The shell reaching up into a dialog's model.
#include "editors/executionoptions.h"
