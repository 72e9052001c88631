// SPDX-License-Identifier: GPL-3.0-or-later
#include "sndfilelibrary.h"

#ifndef TAPELOOM_SNDFILE_SONAME
#define TAPELOOM_SNDFILE_SONAME "libsndfile.so.1"
#endif

namespace {

// A function-local static: libsndfile is loaded once, at the first call of either function below,
// and both share the result or its error.
const TOnDemandFunctions<TSndfileFunctions>& Loaded() {
    static const TOnDemandFunctions<TSndfileFunctions> loaded(TAPELOOM_SNDFILE_SONAME);
    return loaded;
}

} // namespace

const TSndfileFunctions* SndfileLibrary() { return Loaded().Get(); }

std::string SndfileLibraryError() { return Loaded().Error(); }
