// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much memory a load may build: its blocks and the bytes they own (not
// input bytes only mapped from the file). Every load draws on a budget; past
// it the load stops instead of taking the machine's memory. Loads running at
// once (batch jobs) can share one budget: a load that finds no room waits
// for the others to give theirs back.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TBlockBytes;

// Used when neither the program nor the environment sets a budget.
inline constexpr std::uint64_t kDefaultLoadBudget = std::uint64_t{2} << 30; // 2 GiB
// The environment variable that sets the budget in bytes (tests, fuzzing).
inline constexpr const char* kLoadBudgetVariable = "TAPELOOM_LOAD_BUDGET";

// What a block in a loaded list costs besides the bytes it owns: the block
// itself and its texts.
std::uint64_t LoadedBlockOverhead();
// What a block costs a load: the overhead and its bytes, unless they are
// shared from source (the loaded file's bytes) or made only when asked for.
std::uint64_t LoadedBlockCost(const TBlockBytes& data, const TBlockBytes& source);

// The budget each load gets: the environment's when it sets one, else the
// one set last, else kDefaultLoadBudget.
std::uint64_t LoadBudgetBytes();
void SetLoadBudgetBytes(std::uint64_t bytes);
// The environment's budget, 0 when it sets none (or nonsense).
std::uint64_t LoadBudgetFromEnvironment();

// "2 GiB", "64 MiB", "1.5 GiB", "4096 bytes".
std::string BudgetSizeText(std::uint64_t bytes);
// "The file needs more than 2 GiB of memory to open; 123456 blocks read."
std::string LoadBudgetMessage(std::uint64_t capacity, std::uint64_t blocks);

// Room shared by loads. Thread-safe.
class TLoadBudget {
  public:
    explicit TLoadBudget(std::uint64_t capacity) : capacity_(capacity) {}
    std::uint64_t Capacity() const { return capacity_; }

    enum class TTake {
        Taken,
        TooLarge, // the load alone would need more than the whole budget
        BackOff,  // every load holding room waits for more: this one must let go and start again
    };
    // Takes bytes for a load that already holds held, waiting while they do
    // not fit and another load still running can give room back.
    TTake Take(std::uint64_t bytes, std::uint64_t held);
    // Gives back all that a load held.
    void Give(std::uint64_t held);
    // Waits until bytes fit beside what the loads now running hold.
    void WaitForRoom(std::uint64_t bytes);
    std::uint64_t InUse() const;

  private:
    const std::uint64_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t used_ = 0;
    int holders_ = 0;        // loads holding room
    int waitingHolders_ = 0; // of them, those waiting for more
};

// Thrown out of a reader when its load has used up the budget; only the
// load dispatcher catches it (it is no std::exception, so readers that
// catch those let it pass).
struct TLoadBudgetExceeded {
    std::uint64_t capacity = 0;
    std::uint64_t blocks = 0;
    bool backedOff = false; // not too large: the room was wanted by others (see TTake::BackOff)
    std::uint64_t needed = 0; // what the load held and asked for when it stopped
};

// One load's draw on a budget while it runs on this thread: what it builds
// is charged to it, and what it took goes back when it ends. Scopes nest:
// an inner scope without a budget of its own joins the one around it (an
// archive member's load, a group read into a list of its own).
class TLoadScope {
  public:
    // Joins the scope around it, or with none draws on a budget of its own
    // of LoadBudgetBytes().
    TLoadScope();
    // Draws on shared, whatever scope is around it.
    explicit TLoadScope(TLoadBudget& shared);
    ~TLoadScope();
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

    // Whether a load of this scope let its room go for others to go on.
    bool BackedOff() const;
    std::uint64_t Needed() const;

    struct TCharge; // what a load has taken and used

  private:
    TCharge* charge_ = nullptr;     // the charge this scope draws on
    TCharge* previous_ = nullptr;   // the thread's charge before this scope
    bool owns_ = false;
    std::unique_ptr<TLoadBudget> ownBudget_;
};

// Charges the current load of this thread for bytes (and a block, when
// block): throws TLoadBudgetExceeded past the budget. Nothing outside a load.
void ChargeLoad(std::uint64_t bytes, bool block);
// The same for a block about to be added to a list whose source is source.
void ChargeLoadedBlock(const TBlockBytes& data, const TBlockBytes& source);
// Whether a load runs on this thread.
bool LoadInProgress();
