// SPDX-License-Identifier: GPL-3.0-or-later
// A block a hosted sibling program sends back is untrusted: it is checked and
// may then replace a block, with the header in front adjusted to it.

#include "editors/hostedblock.h"
#include "formats/builders/tapeheaderbuilders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TTransferMessage message;
    message.command = tcFirstBlock;
    message.kind = tkBlock;
    message.payload.assign(data, data + size);
    TReturnedBlock block = CheckReturnedBlock(message);
    if (!block.ok) return 0;
    TSpectrumFile file;
    AddTapeProgramLineHeader(file, 100, 0, -1, "prog", 10);
    file.AddDataBlock(btProgramSection, true, TByteBuffer(100, 1), -1);
    ReplaceWithReturnedBlock(file, 1, block);
    (void)file.GetBlockRecord(1);
    return 0;
}
