// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/fileattributes.h"

// Each letter may stand anywhere in the text and is matched case-sensitively. Note the parameter
// order: archive comes before hidden.
TFileAttributes FileAttributesOf(std::string_view text, bool readOnlyEnabled, bool archiveEnabled,
                                 bool hiddenEnabled) {
    auto has = [text](char letter) { return text.find(letter) != std::string_view::npos; };
    TFileAttributes boxes;
    boxes.readOnly = {has('R'), readOnlyEnabled};
    boxes.hidden = {has('H'), hiddenEnabled};
    boxes.archive = {has('A'), archiveEnabled};
    return boxes;
}

std::string FileAttributesText(const TFileAttributes& boxes) {
    std::string text;
    // A box that is disabled adds nothing even when it is ticked.
    if (boxes.readOnly.enabled && boxes.readOnly.ticked) text += 'R';
    if (boxes.hidden.enabled && boxes.hidden.ticked) text += 'H';
    if (boxes.archive.enabled && boxes.archive.ticked) text += 'A';
    return text;
}
