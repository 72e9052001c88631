// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivelibrary.h"

#ifndef TAPELOOM_LIBARCHIVE_SONAME
#define TAPELOOM_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace {

const TOnDemandFunctions<TArchiveFunctions>& Loaded() {
    static const TOnDemandFunctions<TArchiveFunctions> loaded(TAPELOOM_LIBARCHIVE_SONAME);
    return loaded;
}

} // namespace

const TArchiveFunctions* ArchiveLibrary() { return Loaded().Get(); }

std::string ArchiveLibraryError() { return Loaded().Error(); }

std::string ArchiveLibraryVersion() {
    const TArchiveFunctions* library = ArchiveLibrary();
    if (!library) return "not available";
    std::string version = library->archive_version_string();
    // "libarchive 3.6.2" -> "3.6.2"
    std::size_t blank = version.find(' ');
    if (blank != std::string::npos) version.erase(0, blank + 1);
    return version;
}
