// SPDX-License-Identifier: GPL-3.0-or-later
// Byte sequences are typed or pasted by the user: reading any text in any
// mode must be safe, and what the memo writes must read back unchanged.

#include "editors/bytesequence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto displayMode = static_cast<TByteDisplayMode>(data[0] % 3);
    const auto sequenceMode = static_cast<TSequenceMode>((data[0] / 3) % 3);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (auto bytes = ParseBufferSequence(text, displayMode))
        RepeatSequence(*bytes, 1 + data[0], 1 << 16);
    ParseByteValue(text, displayMode);
    TByteBuffer bytes = ParseSequence(text, sequenceMode);
    if (ParseSequence(FormatSequence(bytes, sequenceMode), sequenceMode) != bytes) std::abort();
    TByteBuffer raw(data + 1, data + size);
    if (ParseSequence(FormatSequence(raw, sequenceMode), sequenceMode) != raw) std::abort();
    return 0;
}
