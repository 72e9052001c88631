// SPDX-License-Identifier: GPL-3.0-or-later
#include "mappedfile.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A mapped file's address range while it is mapped.
struct TMappedRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};

// Mappings alive at once (one per job of a batch run); a read finding no
// free slot copies the file instead, so a fault never meets an unknown range.
constexpr std::size_t kMostMappings = 64;
std::array<TMappedRange, kMostMappings> liveRanges;
std::atomic<std::uint64_t> changeCount{0};
std::atomic<bool> mappedReading{false};
std::atomic<bool> pagesReadAtOnce{true};
struct sigaction previousBusAction {};
// Known before the handler can run: sysconf is not safe to call in it.
std::uintptr_t pageSize = 4096;
std::once_flag handlerInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TMappedRange& range : liveRanges) {
        std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        std::uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end) continue;
        // Zeros from the lost page to the end of the mapping; the faulting
        // read then goes on and the change is counted for the reader.
        std::uintptr_t from = address & ~(pageSize - 1);
        void* replaced = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (replaced != MAP_FAILED) {
            changeCount.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        break;
    }
    // Not ours: whatever was there before decides.
    if ((previousBusAction.sa_flags & SA_SIGINFO) && previousBusAction.sa_sigaction) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void InstallBusHandler() {
    if (long size = ::sysconf(_SC_PAGESIZE); size > 0) pageSize = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
}

// Owns one mapping and its slot in the live ranges.
class TMapping {
public:
    TMapping(void* address, std::size_t size, TMappedRange* slot)
        : address_(address), size_(size), slot_(slot) {}
    ~TMapping() {
        slot_->begin.store(0, std::memory_order_release);
        slot_->end.store(0, std::memory_order_release);
        ::munmap(address_, size_);
    }
    TMapping(const TMapping&) = delete;
    TMapping& operator=(const TMapping&) = delete;

private:
    void* address_;
    std::size_t size_;
    TMappedRange* slot_;
};

TMappedRange* ClaimSlot(std::uintptr_t begin, std::uintptr_t end) {
    for (TMappedRange& range : liveRanges) {
        std::uintptr_t expected = 0;
        if (range.begin.compare_exchange_strong(expected, begin, std::memory_order_acq_rel)) {
            range.end.store(end, std::memory_order_release);
            return &range;
        }
    }
    return nullptr;
}

} // namespace

std::optional<TBlockBytes> MapWholeFile(int descriptor, std::size_t size) {
    if (size == 0) return std::nullopt;
    std::call_once(handlerInstalled, InstallBusHandler);
    const int populate = pagesReadAtOnce.load() ? MAP_POPULATE : 0;
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, descriptor, 0);
    if (address == MAP_FAILED) return std::nullopt;
    auto begin = reinterpret_cast<std::uintptr_t>(address);
    // The slot's end is stored after its begin; until then a fault in the
    // range cannot happen, as nothing has read the mapping yet.
    TMappedRange* slot = ClaimSlot(begin, begin + size);
    if (!slot) {
        ::munmap(address, size);
        return std::nullopt;
    }
    auto mapping = std::make_shared<const TMapping>(address, size, slot);
    return TBlockBytes(mapping, {static_cast<const std::uint8_t*>(address), size});
}

std::uint64_t MappedFileChangeCount() { return changeCount.load(std::memory_order_relaxed); }

void SetMappedReading(bool enabled) { mappedReading.store(enabled); }
bool MappedReading() { return mappedReading.load(); }
void SetMappedPagesReadAtOnce(bool atOnce) { pagesReadAtOnce.store(atOnce); }
