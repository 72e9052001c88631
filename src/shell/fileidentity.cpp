// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileidentity.h"

#include <sys/stat.h>

TFileIdentity FileIdentityOf(const std::string& path) {
    TFileIdentity identity;
    struct stat status {};
    // Either failure gives the default identity, all numbers zero and exists false; stat follows
    // links, so a link is judged by its target.
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return identity;
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    // For example 2 seconds and 5 nanoseconds give 2000000005.
    identity.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                          static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return identity;
}

TFileChange CompareFileIdentity(const TFileIdentity& known, const TFileIdentity& now) {
    if (!now.exists) return known.exists ? TFileChange::Deleted : TFileChange::None;
    // A file that appears where there was none counts as put there by another program.
    if (!known.exists) return TFileChange::Replaced;
    // Device and inode are compared before size and time, so a file renamed over the name reports
    // Replaced even when its size and time match.
    if (now.device != known.device || now.inode != known.inode) return TFileChange::Replaced;
    if (now.size != known.size || now.modifiedNs != known.modifiedNs) return TFileChange::Changed;
    return TFileChange::None;
}
