// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadbudget.h"

#include "spectrumfile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>

namespace {

// A block's texts (name, info, length... in one shared string) with the
// allocation they live in, beside the block itself, and the list's slack as
// it grows by doubling.
constexpr std::uint64_t kBlockTextCost = 96;
// Room is taken from a shared budget in slices, so that a load of millions
// of small blocks does not lock it for each.
constexpr std::uint64_t kChargeSlice = 1 << 20;
// Nor more than this share of a small budget at once, so that loads sharing
// it take turns in small steps.
constexpr std::uint64_t kSlicesPerBudget = 64;

std::atomic<std::uint64_t> setBudget{0};

} // namespace

std::uint64_t LoadedBlockOverhead() {
    return sizeof(TSpectrumBlock) * 3 / 2 + kBlockTextCost;
}

std::uint64_t LoadedBlockCost(const TBlockBytes& data, const TBlockBytes& source) {
    std::uint64_t owned = data.Size();
    // Made bytes are charged when made; bytes inside the file are the file's.
    if (data.Deferred() || data.Empty() || (!source.Empty() && source.Holds(data.Span()))) owned = 0;
    return LoadedBlockOverhead() + owned;
}

std::uint64_t LoadBudgetFromEnvironment() {
    const char* text = std::getenv(kLoadBudgetVariable);
    if (!text || !*text) return 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? value : 0;
}

std::uint64_t LoadBudgetBytes() {
    if (std::uint64_t fromEnvironment = LoadBudgetFromEnvironment()) return fromEnvironment;
    std::uint64_t set = setBudget.load();
    return set ? set : kDefaultLoadBudget;
}

void SetLoadBudgetBytes(std::uint64_t bytes) {
    setBudget.store(bytes);
}

std::string BudgetSizeText(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"GiB", "MiB", "KiB"};
    for (int unit = 0; unit < 3; ++unit) {
        std::uint64_t size = std::uint64_t{1} << (10 * (3 - unit));
        if (bytes < size) continue;
        if (bytes % size == 0) return std::to_string(bytes / size) + " " + kUnits[unit];
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / static_cast<double>(size),
                      kUnits[unit]);
        return text;
    }
    return std::to_string(bytes) + " bytes";
}

std::string LoadBudgetMessage(std::uint64_t capacity, std::uint64_t blocks) {
    return "The file needs more than " + BudgetSizeText(capacity) + " of memory to open; " +
           std::to_string(blocks) + (blocks == 1 ? " block" : " blocks") + " read.";
}

TLoadBudget::TTake TLoadBudget::Take(std::uint64_t bytes, std::uint64_t held) {
    std::unique_lock lock(mutex_);
    if (bytes > capacity_ || held > capacity_ - bytes) return TTake::TooLarge;
    while (bytes > capacity_ - used_) {
        int others = holders_ - (held > 0 ? 1 : 0);
        // Every other load holding room waits too: none will give any back
        // unless this one lets its own go.
        if (held > 0 && others - waitingHolders_ <= 0) return TTake::BackOff;
        if (held > 0) ++waitingHolders_;
        changed_.wait(lock);
        if (held > 0) --waitingHolders_;
    }
    used_ += bytes;
    if (held == 0 && bytes > 0) ++holders_;
    return TTake::Taken;
}

void TLoadBudget::Give(std::uint64_t held) {
    if (held == 0) return;
    {
        std::lock_guard lock(mutex_);
        used_ -= held;
        --holders_;
    }
    changed_.notify_all();
}

void TLoadBudget::WaitForRoom(std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return used_ == 0 || bytes <= capacity_ - used_; });
}

std::uint64_t TLoadBudget::InUse() const {
    std::lock_guard lock(mutex_);
    return used_;
}

struct TLoadScope::TCharge {
    TLoadBudget* budget = nullptr;
    std::uint64_t held = 0;  // taken from the budget
    std::uint64_t spare = 0; // of it, not yet charged
    std::uint64_t blocks = 0;
    bool backedOff = false;
    std::uint64_t needed = 0;

    void Charge(std::uint64_t bytes) {
        if (bytes <= spare) {
            spare -= bytes;
            return;
        }
        std::uint64_t need = bytes - spare;
        std::uint64_t ask = std::max(need, std::min(kChargeSlice, budget->Capacity() / kSlicesPerBudget));
        if (ask > budget->Capacity() || held > budget->Capacity() - ask) ask = need;
        TLoadBudget::TTake take = budget->Take(ask, held);
        if (take != TLoadBudget::TTake::Taken) {
            backedOff = take == TLoadBudget::TTake::BackOff;
            needed = held + need;
            throw TLoadBudgetExceeded{budget->Capacity(), blocks, backedOff, needed};
        }
        held += ask;
        spare = spare + ask - bytes;
    }
};

namespace {
thread_local TLoadScope::TCharge* currentCharge = nullptr;
}

TLoadScope::TLoadScope() : previous_(currentCharge) {
    if (previous_) {
        charge_ = previous_;
        return;
    }
    ownBudget_ = std::make_unique<TLoadBudget>(LoadBudgetBytes());
    charge_ = new TCharge{ownBudget_.get()};
    owns_ = true;
    currentCharge = charge_;
}

TLoadScope::TLoadScope(TLoadBudget& shared) : previous_(currentCharge) {
    charge_ = new TCharge{&shared};
    owns_ = true;
    currentCharge = charge_;
}

TLoadScope::~TLoadScope() {
    if (!owns_) return;
    charge_->budget->Give(charge_->held);
    delete charge_;
    currentCharge = previous_;
}

bool TLoadScope::BackedOff() const {
    return charge_->backedOff;
}

std::uint64_t TLoadScope::Needed() const {
    return charge_->needed;
}

void ChargeLoad(std::uint64_t bytes, bool block) {
    TLoadScope::TCharge* charge = currentCharge;
    if (!charge) return;
    charge->Charge(bytes);
    if (block) ++charge->blocks;
}

void ChargeLoadedBlock(const TBlockBytes& data, const TBlockBytes& source) {
    if (currentCharge) ChargeLoad(LoadedBlockCost(data, source), true);
}

bool LoadInProgress() {
    return currentCharge != nullptr;
}
