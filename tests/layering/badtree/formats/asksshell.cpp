// SPDX-License-Identifier: GPL-3.0-or-later
// A format reaching up into the application's flows.
#include "shell/documentflows.h"
