// SPDX-License-Identifier: GPL-3.0-or-later
// A model file reaching up by a relative path.
#include "../formats/format.h"
