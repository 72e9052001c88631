// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name a save dialog's answer is written under: a name typed without an
// extension takes the first extension of the "Files of type" entry chosen,
// while an extension the user typed always wins over that entry.

#include "model/filetypes.h"

#include <string>

struct TSaveTarget {
    std::string fileName;
    TFileTypeId typeHint = ftNone; // the chosen entry's type when the name fits it
};

// filter: the dialog's filter text ("description|patterns|..."); filterIndex:
// the 1-based entry chosen, 0 when unknown.
TSaveTarget SaveTargetOf(const std::string& typedName, const std::string& filter, int filterIndex);

// Whether the last path component carries an extension ("name.tap", not "name" or ".hidden").
bool NameHasExtension(const std::string& fileName);
