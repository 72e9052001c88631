// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's bytes as written, with large stretches of block data taken by
// reference instead of copied: a writer appends its own bytes to a buffer and
// marks where block data stands between them. The file is then written from
// the pieces in order, so a conversion needs no second copy of the data.

#include "spectrumfile.h"

#include <cstddef>
#include <span>
#include <vector>

// Block data shorter than this is copied: below it a reference (a counted
// owner and one more piece for the gathered write) costs about what the copy does.
inline constexpr std::size_t kSpliceFrom = 256;

class TSplicedOutput {
public:
    struct TSplice {
        std::size_t at; // where in the buffer the bytes stand (before buffer[at])
        TBlockBytes bytes;
    };
    // bytes stand at the buffer's offset at; splices come in order of at.
    void Splice(std::size_t at, TBlockBytes bytes) { splices_.push_back({at, std::move(bytes)}); }
    bool Empty() const { return splices_.empty(); }
    std::size_t SplicedSize() const;
    // The buffer and the spliced bytes, in file order.
    std::vector<std::span<const std::uint8_t>> Pieces(std::span<const std::uint8_t> buffer) const;
    // The whole file as one buffer.
    TByteBuffer Joined(std::span<const std::uint8_t> buffer) const;

private:
    std::vector<TSplice> splices_;
};

// Appends data to out, or splices it where it lies within owner, is long
// enough and splices are wanted.
void AppendOrSplice(TByteBuffer& out, TSplicedOutput* splices, const TBlockBytes& owner,
                    std::span<const std::uint8_t> data);
