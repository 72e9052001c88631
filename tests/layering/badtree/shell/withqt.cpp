// SPDX-License-Identifier: GPL-3.0-or-later
// The core with a Qt header.
#include <QString>
