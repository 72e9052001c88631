#include "aboutinfo.h"

#include "formats/archive/archivelibrary.h"

#include <libdeflate.h>
#include <zlib.h>

#ifndef TAPELOOM_VERSION
#define TAPELOOM_VERSION "unknown"
#endif

std::string ProgramVersion() {
    return TAPELOOM_VERSION;
}

std::string ProgramLicence() {
    // The project has not published a licence yet; the box must not claim one.
    return "No licence has been granted yet: all rights are reserved by the Tapeloom authors.";
}

std::vector<std::pair<std::string, std::string>> CoreLibraryVersions() {
    return {
        {"zlib", zlibVersion()},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libarchive", ArchiveLibraryVersion()},
    };
}
