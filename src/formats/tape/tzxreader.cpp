// SPDX-License-Identifier: GPL-3.0-or-later
// TZX files: the 10-byte header ("ZXTape!", 0x1A, major and minor version),
// then blocks, each an ID byte and a body whose layout the ID gives. Files
// below version 1.20 know a different block set than newer ones; blocks of
// the other set are kept whole as extension rule blocks.

#include "tzxreader.h"

#include "model/explode.h"
#include "model/filetypes.h"
#include "model/selectionops.h"
#include "model/textnumbers.h"
#include "tzxblocks.h"
#include "tzxreaderblocks.h"
#include "tzxtables.h"

namespace {

// Blocks collected inside a group go to the list; an outermost group whose
// end was seen becomes one META BLOCK first.
void FlushGroup(TSpectrumFile& file, TSpectrumFile& group, bool implode) {
    if (group.Count() == 0) return;
    TBlockBytes source = group.Source();
    // A complete group goes straight to the list as a META BLOCK; anything
    // else (a group cut short by the file's end) is imploded where it can be.
    if (!implode || !AppendListAsMetaBlock(file, group)) {
        if (implode) {
            TBlockSelection selection;
            ImplodeGroupRange(group, selection, group.Count() - 1);
        }
        AppendBlocks(file, group, 0, -1);
    }
    group.Clear();
    group.ShareSource(source);
}

} // namespace

TTzxLoadResult LoadTZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText, TProgress* progress, bool implodeGroups,
                       std::int64_t fileSize) {
    TTzxLoadResult result;
    TUpdateGuard guard(file);
    TByteReader reader(bytes);
    auto header = reader.Bytes(kTzxHeaderSize);
    if (!header) {
        result.code = TTzxResult::UnexpectedEnd;
        return result;
    }
    TByteReader headerReader(*header);
    std::string signature = *headerReader.Text(kTzxSignature.size());
    std::uint8_t signatureEnd = *headerReader.U8();
    int major = *headerReader.U8();
    int minor = *headerReader.U8();
    if (signature != kTzxSignature || signatureEnd != kTzxSignatureEnd) {
        result.code = TTzxResult::BadSignature;
        return result;
    }
    AddFileInfoItems(file, ftTzx, crcText, true, fileSize,
                     DecimalText(major) + "." + DecimalText(minor));
    if (progress) progress->SetMaximum(static_cast<std::int64_t>(bytes.size()));

    // major + minor / 100 compared with 1.2, in whole hundredths.
    bool newGeneration = major * 100 + minor >= 120;
    // Blocks read inside a group refer to the file's bytes as the others do.
    TSpectrumFile group;
    group.ShareSource(file.Source());
    int depth = 0; // open Group Starts
    while (!reader.AtEnd() && result.code == TTzxResult::Ok) {
        std::uint8_t id = *reader.U8();
        if (implodeGroups && id == tzxGroupStart) ++depth;
        bool collecting = implodeGroups && depth > 0;
        if (!collecting) FlushGroup(file, group, false);
        TTzxReadContext context{collecting ? group : file, newGeneration};
        result.code = ReadTzxBlock(context, id, reader);
        result.versionMismatch = result.versionMismatch || context.versionMismatch;
        if (implodeGroups && id == tzxGroupEnd && depth > 0) {
            if (depth == 1 && result.code == TTzxResult::Ok) FlushGroup(file, group, true);
            // A Group End without a start does not open a group for what follows.
            --depth;
        }
        ReportProgress(progress, static_cast<std::int64_t>(reader.Position()));
    }
    // An unterminated group, or one cut short by an error, stays as it is.
    FlushGroup(file, group, false);
    return result;
}

TFormatResult ReadTzxFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    TTzxLoadResult loaded =
        LoadTZX(file, request.bytes, request.crcText, request.progress,
                request.options.implodeTzxGroups, request.fileSize);
    result.code = loaded.code;
    result.ok = loaded.code == TTzxResult::Ok;
    result.message = TzxMessage(loaded.code);
    if (result.ok && loaded.versionMismatch && request.options.showMessages && request.prompt)
        request.prompt->ShowMessage(kTzxVersionMismatchMessage);
    return result;
}
