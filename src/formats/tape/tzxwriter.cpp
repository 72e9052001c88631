// SPDX-License-Identifier: GPL-3.0-or-later
// Writing TZX files: a 1.13 header, the blocks group by group, and the header's
// minor version raised afterwards to what the written blocks need.

#include "tzxwriter.h"

#include "tzxblocks.h"
#include "tzxtables.h"
#include "tzxwriterblocks.h"

#include "model/blocktypes.h"
#include "model/largebuffer.h"

// Walks the list from index 0, writing each multi-block group through WriteTzxGroup and each lone
// block through WriteTzxBlock, and returns the first code that is not Ok. A group holding only
// file information blocks is skipped whole and writes nothing. Meta blocks call this again on
// their own content, with no progress.
TTzxResult WriteTZXItems(const TSpectrumFile& file, TTzxWriteState& state, TProgress* progress) {
    int i = 0;
    while (i < file.Count()) {
        TBlockGroup group = file.GetBlockGroup(i);
        TTzxResult code = TTzxResult::Ok;
        if (group.isMulti) {
            bool onlyInfo = true;
            // The scan stops at the first block that is not file information, since one such block
            // is enough to write the group.
            for (int k = group.first; k <= group.last && onlyInfo; ++k)
                onlyInfo = FileInformationTypes().Contains(file.GetBlockType(k));
            if (!onlyInfo) code = WriteTzxGroup(file, group, state);
            i = group.last + 1;
        } else {
            code = WriteTzxBlock(file, i, state);
            ++i;
        }
        if (code != TTzxResult::Ok) return code;
        // After a group, i is one past the group's last block, so i - 1 reports the last block
        // handled.
        ReportProgress(progress, i - 1);
    }
    return TTzxResult::Ok;
}

TTzxSaveResult SaveTZX(const TSpectrumFile& file, TByteBuffer& out, TProgress* progress,
                       TSplicedOutput* splices) {
    TTzxSaveResult result;
    if (progress) progress->SetMaximum(file.Count() > 0 ? file.Count() - 1 : 0);
    // Only a size estimate for reserving: the header plus each block's data plus 24 bytes per
    // block. What is written may differ from it.
    std::size_t expected = out.size() + kTzxHeaderSize;
    for (int i = 0; i < file.Count(); ++i) expected += file.GetBlockDataSize(i) + 24;
    ReserveLargeBuffer(out, expected);

    // out may already hold bytes, so the header's place is kept; its last byte, the minor version,
    // is patched at the end.
    std::size_t headerAt = out.size();
    TTzxWriteState state(out);
    state.splices = splices;
    state.writer.Text(kTzxSignature);
    state.writer.U8(kTzxSignatureEnd);
    state.writer.U8(kTzxMajorVersion);
    state.writer.U8(kTzxMinorOld);
    result.code = WriteTZXItems(file, state, progress);
    result.unconverted = state.unconverted;
    result.level = state.level;
    // On failure the header keeps minor 1.13, and the bytes already written stay in out.
    if (result.code != TTzxResult::Ok) return result;
    if (state.versionNeed != tvn113) {
        result.minorVersion = state.versionNeed == tvn120 ? kTzxMinor120 : kTzxMinor121;
        // Example: a CSW block raised versionNeed to tvn120, so the header's last byte becomes
        // kTzxMinor120.
        out[headerAt + kTzxHeaderSize - 1] = static_cast<std::uint8_t>(result.minorVersion);
        // A 1.20 reader no longer knows the older blocks written.
        if (state.oldGeneration) result.unconverted = true;
    }
    return result;
}

TFormatResult WriteTzxFile(const TSpectrumFile& file, TByteBuffer& out,
                          const TWriteRequest& request) {
    TFormatResult result;
    TTzxSaveResult saved = SaveTZX(file, out, request.progress, request.splices);
    result.code = saved.code;
    result.ok = saved.code == TTzxResult::Ok;
    result.message = TzxMessage(saved.code);
    result.notConvertible = saved.unconverted;
    return result;
}
