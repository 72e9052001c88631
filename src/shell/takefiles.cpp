// SPDX-License-Identifier: GPL-3.0-or-later
#include "takefiles.h"

#include "openfile.h"

void MergeTakeFiles(const std::vector<std::string>& paths, const TOptions& options,
                    TMergedTakeFiles& result) {
    // result is fresh: it holds a list, which is not to be copied or replaced.
    std::vector<const TSpectrumFile*> takes;
    std::vector<std::vector<TTakeRecord>> records;
    for (const std::string& path : paths) {
        // The take is stored before it is opened, so a failed take stays in result.takes;
        // unique_ptr keeps each file's address fixed for the pointers in takes.
        result.takes.push_back(std::make_unique<TSpectrumFile>());
        TSpectrumFile& take = *result.takes.back();
        TOpenResult opened = OpenFileIntoList(take, path, options, false, {}, nullptr, false,
                                              nullptr, TFileCrc::NotNeeded);
        // ftNone means the open failed; merging stops at this path, and an empty message gets a
        // generic one.
        if (opened.type == ftNone) {
            result.failedPath = path;
            result.message = opened.message.empty() ? "File could not be opened!" : opened.message;
            return;
        }
        takes.push_back(&take);
        records.push_back(TakeRecords(take));
    }
    // records and takes share indexes, so take t of the merge is takes[t].
    result.merge = MergeTakes(records);
    if (result.merge.blocks.empty()) {
        result.message = kNoTapeBlocksInTakesMessage;
        return;
    }
    AddMergedBlocks(result.list, result.merge, takes);
    result.list.SetModified(false);
    result.ok = true;
}
