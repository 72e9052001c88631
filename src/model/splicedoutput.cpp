// SPDX-License-Identifier: GPL-3.0-or-later
#include "splicedoutput.h"

std::size_t TSplicedOutput::SplicedSize() const {
    std::size_t size = 0;
    for (const TSplice& splice : splices_) size += splice.bytes.Size();
    return size;
}

std::vector<std::span<const std::uint8_t>>
TSplicedOutput::Pieces(std::span<const std::uint8_t> buffer) const {
    std::vector<std::span<const std::uint8_t>> pieces;
    // Each splice can add one buffer piece and its own bytes, and one tail piece may follow, hence
    // 2n+1.
    pieces.reserve(2 * splices_.size() + 1);
    std::size_t from = 0;
    for (const TSplice& splice : splices_) {
        // An at beyond the buffer is clamped to its end, and from never moves back. So splices at
        // 4 and 4 over a 10-byte buffer give buffer[0,4), both splices, then buffer[4,10).
        std::size_t at = std::min(splice.at, buffer.size());
        if (at > from) pieces.push_back(buffer.subspan(from, at - from));
        pieces.push_back(splice.bytes.Span());
        from = std::max(from, at);
    }
    if (buffer.size() > from) pieces.push_back(buffer.subspan(from));
    return pieces;
}

TByteBuffer TSplicedOutput::Joined(std::span<const std::uint8_t> buffer) const {
    TByteBuffer joined;
    joined.reserve(buffer.size() + SplicedSize());
    for (std::span<const std::uint8_t> piece : Pieces(buffer))
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

// A splice is recorded at out.size(), so the referenced bytes stand before whatever is appended
// next; data of 100 bytes, or data not lying in owner, is copied instead.
void AppendOrSplice(TByteBuffer& out, TSplicedOutput* splices, const TBlockBytes& owner,
                    std::span<const std::uint8_t> data) {
    if (splices && data.size() >= kSpliceFrom && !owner.Empty() && owner.Holds(data)) {
        splices->Splice(out.size(), owner.Part(data));
        return;
    }
    out.insert(out.end(), data.begin(), data.end());
}
