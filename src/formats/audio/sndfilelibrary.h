// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libsndfile's functions, loaded on first use (see ondemandlibrary.h), named
// and typed as the functions they point to: library->sf_open_virtual(...).

#include "formats/ondemandlibrary.h"

#include <sndfile.h>

#include <string>

#define TAPELOOM_SNDFILE_FUNCTIONS(X)                                                               \
    X(sf_open_virtual)                                                                             \
    X(sf_close)                                                                                    \
    X(sf_strerror)                                                                                 \
    X(sf_readf_float)                                                                              \
    X(sf_seek)                                                                                     \
    X(sf_write_short)

TAPELOOM_FUNCTION_TABLE(TSndfileFunctions, TAPELOOM_SNDFILE_FUNCTIONS);

// The functions, or nullptr when libsndfile cannot be loaded.
const TSndfileFunctions* SndfileLibrary();
// Why SndfileLibrary() gave nullptr.
std::string SndfileLibraryError();
