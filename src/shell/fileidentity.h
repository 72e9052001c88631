// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells one state of a file on disk from another without reading it:
// the file system's identity of the file (device and inode: a rename over the
// name gives a new one) and its size and modification time (a write in
// place changes them).

#include <cstdint>
#include <string>

struct TFileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since the epoch

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of what the path names now (following links); exists is
// false when there is nothing there or it cannot be looked at.
TFileIdentity FileIdentityOf(const std::string& path);

// How a file differs from the state known before.
enum class TFileChange {
    None,     // as known
    Changed,  // written in place
    Replaced, // another file put under the name (saved through a temporary file)
    Deleted,  // nothing under the name any more
};

TFileChange CompareFileIdentity(const TFileIdentity& known, const TFileIdentity& now);
