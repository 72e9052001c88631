// SPDX-License-Identifier: GPL-3.0-or-later
#include "largebuffer.h"

#include <sys/mman.h>

namespace {
// The size of a transparent huge page on x86-64 and most arm64 systems; a
// buffer smaller than two of them cannot hold one aligned huge page for sure.
constexpr std::uintptr_t kHugePageSize = 2u << 20;

// Asks for huge pages for the whole huge pages between begin and end.
void AdviseHugePages(const std::uint8_t* begin, const std::uint8_t* end) {
    auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kHugePageSize - 1);
#ifdef MADV_HUGEPAGE
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace

void ReserveLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t capacity) {
    bool fresh = buffer.capacity() < capacity;
    buffer.reserve(capacity);
    if (!fresh || capacity < 2 * kHugePageSize) return;
    // Only the fresh room past what the buffer holds is advised: its pages
    // have not been touched yet, so they come in as huge pages when filled.
    AdviseHugePages(buffer.data() + buffer.size(), buffer.data() + buffer.capacity());
}

std::shared_ptr<std::uint8_t[]> NewLargeBuffer(std::size_t size) {
    auto buffer = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    if (size >= 2 * kHugePageSize) AdviseHugePages(buffer.get(), buffer.get() + size);
    return buffer;
}
