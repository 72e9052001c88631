// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutinfo.h"

#include "formats/archive/archivelibrary.h"

#include <libdeflate.h>
#include <zlib.h>

#ifndef TAPELOOM_VERSION
// The build can define TAPELOOM_VERSION; without it the version reads "unknown", and that is also
// what --version prints.
#define TAPELOOM_VERSION "unknown"
#endif

std::string ProgramVersion() {
    return TAPELOOM_VERSION;
}

std::string ProgramLicenceId() {
    return "GPL-3.0-or-later";
}

std::string ProgramLicence() {
    return "Tapeloom is free software: you can redistribute it and/or modify it under the "
           "terms of the GNU General Public License as published by the Free Software "
           "Foundation, either version 3 of the License, or (at your option) any later "
           "version (" +
           ProgramLicenceId() +
           "). It is distributed in the hope that it will be useful, but WITHOUT ANY "
           "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
           "PARTICULAR PURPOSE. See the GNU General Public License in the file LICENSE for "
           "more details.";
}

// The zlib version is asked of the linked library at run time, while the libdeflate version is
// fixed from its header when this file is compiled.
std::vector<std::pair<std::string, std::string>> CoreLibraryVersions() {
    return {
        {"zlib", zlibVersion()},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libarchive", ArchiveLibraryVersion()},
    };
}
