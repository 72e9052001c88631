// SPDX-License-Identifier: GPL-3.0-or-later
#include "droppedblocks.h"

#include "formats/builders/headerconversion.h"
#include "formats/disk/diskwriter.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/selectionops.h"

#include <algorithm>

namespace {

bool OnlyFileInformation(const TSpectrumFile& file, const TBlockGroup& group) {
    for (int row = group.first; row <= group.last; ++row)
        if (!FileInformationTypes().Contains(file.GetBlockType(row))) return false;
    return true;
}

} // namespace

std::vector<int> DroppedBlocks(const TSpectrumFile& file, TFileTypeId fileType,
                               const std::string& fileName) {
    std::vector<int> dropped;
    if (!WriterOf(fileType)) return dropped;
    // A snapshot is one machine state, not written group by group (a group
    // alone lacks the registers): what it loses is the writer's reason.
    if (FileTypeEntry(fileType).mask & fcSnapshot) return dropped;
    // Without a prompt a writer decides alone and asks nothing while probing.
    TWriteRequest request{fileName, fileType, nullptr, nullptr};
    int row = 0;
    while (row < file.Count()) {
        TBlockGroup group = file.GetBlockGroup(row);
        if (group.first < row || group.last < row) group = {false, row, row};
        // A file header goes with the data after it, as a writer of another
        // medium takes the two together.
        const int after = group.last + 1;
        if (after < file.Count() && HeaderFamilyOf(file.GetBlockType(group.last)) &&
            IsDiskBodyType(file.GetBlockType(after))) {
            TBlockGroup data = file.GetBlockGroup(after);
            group.last = std::max(after, data.last);
        }
        if (!OnlyFileInformation(file, group)) {
            TSpectrumFile alone;
            AppendBlocks(alone, file, group.first, group.last);
            TByteBuffer bytes;
            TFormatResult written = WriteAsFileType(alone, fileType, bytes, request);
            if (!written.ok || written.notConvertible)
                for (int member = group.first; member <= group.last; ++member)
                    if (!FileInformationTypes().Contains(file.GetBlockType(member)))
                        dropped.push_back(member);
        }
        row = group.last + 1;
    }
    return dropped;
}

std::string NotConvertibleQuestionText(const TSpectrumFile& file, const std::vector<int>& dropped) {
    std::string text(kNotConvertibleQuestion);
    if (dropped.empty()) return text;
    text += "\r\n\r\nThese blocks will not be written:";
    std::size_t named = std::min(dropped.size(), kNamedDroppedBlocks);
    for (std::size_t i = 0; i < named; ++i) {
        int row = dropped[i];
        text += "\r\n" + file.GetBlockNumberText(row) + "  " + file.GetBlockName(row);
    }
    if (dropped.size() > named)
        text += "\r\n... and " + std::to_string(dropped.size() - named) + " more";
    return text;
}

TPromptAnswer TDroppedBlocksPrompt::Ask(std::string_view question, TPromptButtons buttons) {
    if (question != kNotConvertibleQuestion) return prompt_.Ask(question, buttons);
    return prompt_.Ask(
        NotConvertibleQuestionText(file_, DroppedBlocks(file_, fileType_, fileName_)), buttons);
}
