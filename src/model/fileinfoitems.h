#pragma once
// The items that describe the file a list was read from (FILE TYPE, FILE
// INFO, Version) rather than hold any of its content.

#include "model/blocktypes.h"

bool IsFileInformationItem(TBlockTypeId type);
