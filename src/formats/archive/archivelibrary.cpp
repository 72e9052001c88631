#include "archivelibrary.h"

#include "formats/ondemandlibrary.h"

#ifndef TAPELOOM_LIBARCHIVE_SONAME
#define TAPELOOM_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace {

const TOnDemandFunctions<TArchiveFunctions>& Loaded() {
    static const TOnDemandFunctions<TArchiveFunctions> loaded(
        TAPELOOM_LIBARCHIVE_SONAME, [](TOnDemandLibrary& library, TArchiveFunctions& functions) {
            bool complete = true;
#define TAPELOOM_ARCHIVE_BIND(name) complete = library.Bind(functions.name, #name) && complete;
            TAPELOOM_ARCHIVE_FUNCTIONS(TAPELOOM_ARCHIVE_BIND)
#undef TAPELOOM_ARCHIVE_BIND
            return complete;
        });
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
