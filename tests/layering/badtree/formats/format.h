// SPDX-License-Identifier: GPL-3.0-or-later
// A format that is fine on its own.
