// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery journal files are read back after a crash and are untrusted like
// any file. Their checksums stop almost every mutation at once, so the input
// is a payload that is given a whole header and valid checksums here: the
// first byte chooses a base (even) or a step (odd), the next two the block
// count the file claims, the rest is the payload. A step applies to a state
// of three blocks.

#include "shell/journalcodec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    TJournalHeader header;
    header.kind = (data[0] & 1) ? TJournalFileKind::Step : TJournalFileKind::Base;
    header.generation = 1;
    header.sequence = header.kind == TJournalFileKind::Step ? 1 : 0;
    header.blocksBefore = header.kind == TJournalFileKind::Step ? 3 : 0;
    header.blocksAfter = data[1] | (std::uint32_t{data[2]} << 8);
    header.document = {"/tapes/fuzz.tap", ftTap, false, 0};
    TByteBuffer file;
    if (!EncodeJournalFile(header, std::span(data + 3, size - 3), file)) __builtin_trap();
    TBlockBytes bytes(std::move(file));
    TJournalFileRead read = ReadJournalFile(bytes.Span());
    if (!read.ok) __builtin_trap(); // framed here, so it must read
    TBlockListImage state;
    std::string error;
    if (header.kind == TJournalFileKind::Base) {
        ApplyJournalBase(bytes, read, state, error);
    } else {
        TSpectrumFile list;
        list.AddDataBlock(btStandardData, false, TByteBuffer{1, 2, 3}, -1);
        list.AddBlock(-1, btInstructions, false, 0, {}, -1, {});
        list.AddDataBlock(btCustomData, true, TByteBuffer(40, 7), 1000, {9});
        state = *list.TakeImage();
        ApplyJournalStep(bytes, read, state, error);
    }
    // Whatever was applied forms a list that can be shown.
    TSpectrumFile shown;
    shown.RestoreImage(state);
    for (int i = 0; i < shown.Count(); ++i) shown.FillListItem(i);
    return 0;
}
