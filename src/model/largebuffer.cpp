#include "largebuffer.h"

#include <sys/mman.h>

namespace {
// The size of a transparent huge page on x86-64 and most arm64 systems; a
// buffer smaller than two of them cannot hold one aligned huge page for sure.
constexpr std::uintptr_t kHugePageSize = 2u << 20;
} // namespace

void ReserveLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t capacity) {
    bool fresh = buffer.capacity() < capacity;
    buffer.reserve(capacity);
    if (!fresh || capacity < 2 * kHugePageSize) return;
    // Only the fresh room past what the buffer holds is advised: its pages
    // have not been touched yet, so they come in as huge pages when filled.
    auto begin = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.size());
    auto end = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.capacity());
    std::uintptr_t first = (begin + kHugePageSize - 1) & ~(kHugePageSize - 1);
    std::uintptr_t last = end & ~(kHugePageSize - 1);
#ifdef MADV_HUGEPAGE
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
