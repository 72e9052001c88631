#include "sndfilelibrary.h"

#include "formats/ondemandlibrary.h"

#ifndef TAPELOOM_SNDFILE_SONAME
#define TAPELOOM_SNDFILE_SONAME "libsndfile.so.1"
#endif

namespace {

const TOnDemandFunctions<TSndfileFunctions>& Loaded() {
    static const TOnDemandFunctions<TSndfileFunctions> loaded(
        TAPELOOM_SNDFILE_SONAME, [](TOnDemandLibrary& library, TSndfileFunctions& functions) {
            bool complete = true;
#define TAPELOOM_SNDFILE_BIND(name) complete = library.Bind(functions.name, #name) && complete;
            TAPELOOM_SNDFILE_FUNCTIONS(TAPELOOM_SNDFILE_BIND)
#undef TAPELOOM_SNDFILE_BIND
            return complete;
        });
    return loaded;
}

} // namespace

const TSndfileFunctions* SndfileLibrary() { return Loaded().Get(); }

std::string SndfileLibraryError() { return Loaded().Error(); }
