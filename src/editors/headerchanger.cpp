// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/headerchanger.h"

#include "formats/mediaconversion.h"
#include "model/selectionops.h"

#include <algorithm>
#include <string>
#include <vector>

// Any value that is not one of the four families gives an empty caption.
const char* HeaderFamilyCaption(int family) {
    switch (family) {
    case hfTape:
        return "tape headers";
    case hfDsk:
        return "DSK headers";
    case hfTrd:
        return "TRD/SCL headers";
    case hfMgt:
        return "MGT/IMG headers";
    default:
        return "";
    }
}

namespace {

// How many refused headers the message names one by one.
constexpr std::size_t kNamedRefusals = 10;

// The first ten refusals are named on lines of their own, joined by CRLF. E.g. 13 refusals give
// ten lines and then "... and 3 more".
std::string RefusalMessage(const std::vector<std::string>& refusals) {
    std::string text = "These headers could not be changed:";
    std::size_t named = std::min(refusals.size(), kNamedRefusals);
    for (std::size_t i = 0; i < named; ++i)
        text += "\r\n" + refusals[i];
    if (refusals.size() > named)
        text += "\r\n... and " + std::to_string(refusals.size() - named) + " more";
    return text;
}

} // namespace

THeaderChangeResult ChangeHeaders(TSpectrumFile& file, const TBlockSelection& selection, int family,
                                  TPrompt& prompt, THeaderChangeMonitor* monitor,
                                  const std::function<void()>& beforeFirstChange) {
    THeaderChangeResult result;
    // A family that is no target returns all zero counts without touching the file.
    if (!IsHeaderTargetFamily(family)) return result;
    // The range is taken from a copy, so whatever GetSelectionRange does to the selection stays
    // local.
    TBlockSelection rows = selection;
    TRowRange range = GetSelectionRange(file, rows, true);
    if (!range.ok) return result;
    // The maximum is the number of rows in the range; Step then reports positions 1 to that
    // maximum.
    if (monitor) monitor->Start(range.last - range.first + 1);
    // Names are fitted to the medium as a save onto it fits them, so that
    // two converted files never end up under one disk name.
    TMediumNames names(family);
    // Names already used on the medium are collected before any conversion, so the rebuilt headers
    // do not reuse them.
    KeepMediumNames(file, family, names);
    std::vector<std::string> refusals;
    {
        TUpdateGuard update(file);
        // A header is replaced by exactly one header, so every index keeps
        // naming the block it named when the run began.
        for (int index = range.first; index <= range.last; ++index) {
            if (monitor && monitor->Stopped()) {
                result.stopped = true;
                break;
            }
            const TBlockTypeId type = file.GetBlockType(index);
            const TBlockTypeId target = TranslateHeaderType(type, family);
            // Blocks with no translation, and headers already in the target family, count as
            // neither changed nor failed.
            if (target != btNone && target != type) {
                TSpectrumFile rebuilt;
                std::string reason;
                if (ConvertHeaderBlock(file, index, family, names, rebuilt, reason)) {
                    // changed is 0 only until the first success, so the callback runs at most once
                    // and never for a run without changes.
                    if (result.changed == 0 && beforeFirstChange) beforeFirstChange();
                    // The rebuilt file holds the single new header at index 0.
                    file.ReplaceBlock(index, rebuilt.GetBlockRecord(0),
                                      rebuilt.GetBlockDataCopy(0));
                    ++result.changed;
                } else {
                    ++result.failed;
                    refusals.push_back(file.GetBlockNumberText(index) + "  " +
                                       file.GetBlockName(index) + ": " + reason);
                }
            }
            if (monitor) monitor->Step(index - range.first + 1);
        }
        if (result.changed > 0) file.SetModified(true);
    }
    if (monitor) monitor->Finish();
    // The refusal message comes after Finish, so the progress display is closed first.
    if (!refusals.empty()) prompt.ShowMessage(RefusalMessage(refusals));
    return result;
}
