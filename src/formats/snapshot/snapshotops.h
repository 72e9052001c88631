// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared snapshot operations on a block list: machine-state items,
// register items, RAM pages, paging and machine models.

#include "machinemodels.h"
#include "rampages.h"
#include "snapshotitems.h"
#include "snapshotregisters.h"
