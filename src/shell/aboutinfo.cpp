#include "aboutinfo.h"

#include <archive.h>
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
    std::string archive = archive_version_string();
    // "libarchive 3.6.2" -> "3.6.2"
    std::size_t blank = archive.find(' ');
    if (blank != std::string::npos) archive.erase(0, blank + 1);
    return {
        {"zlib", zlibVersion()},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libarchive", archive},
    };
}
