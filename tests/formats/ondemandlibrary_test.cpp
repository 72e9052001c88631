// SPDX-License-Identifier: GPL-3.0-or-later
// Libraries opened on first use: present ones give working functions, a
// missing library or function is reported, not called.

#include "formats/archive/archivelibrary.h"
#include "formats/audio/sndfilelibrary.h"
#include "formats/ondemandlibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

#define ZLIB_VERSION_ONLY(X) X(zlibVersion)
TAPELOOM_FUNCTION_TABLE(TZlibVersion, ZLIB_VERSION_ONLY);

// One function zlib has and one it lacks.
struct TOneMissing {
    decltype(&::zlibVersion) version = nullptr;
    decltype(&::zlibVersion) missing = nullptr;
    bool BindAll(TOnDemandLibrary& library) {
        bool found = library.Bind(version, "zlibVersion");
        return library.Bind(missing, "zlib_no_such_function") && found;
    }
};

TEST(OnDemandLibrary, AMissingLibraryOrFunctionIsReportedNotBound) {
    TOnDemandLibrary absent("libtapeloom-absent.so.7");
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_NE(absent.Error().find("libtapeloom-absent.so.7"), std::string::npos) << absent.Error();

    TOnDemandFunctions<TOneMissing> partly("libz.so.1");
    EXPECT_EQ(partly.Get(), nullptr);
    EXPECT_NE(partly.Error().find("zlib_no_such_function"), std::string::npos) << partly.Error();

    TOnDemandFunctions<TZlibVersion> whole("libz.so.1");
    ASSERT_NE(whole.Get(), nullptr) << whole.Error();
    EXPECT_EQ(std::string(whole.Get()->zlibVersion()), std::string(::zlibVersion()));
}

TEST(OnDemandLibrary, TheArchiveAndAudioLibrariesLoadAndWork) {
    const TArchiveFunctions* archive = ArchiveLibrary();
    ASSERT_NE(archive, nullptr) << ArchiveLibraryError();
    // The loaded library is the one the headers describe.
    EXPECT_EQ(archive->archive_version_string(), std::string(ARCHIVE_VERSION_STRING));
    EXPECT_EQ(ArchiveLibraryVersion(), std::string(ARCHIVE_VERSION_ONLY_STRING));
    const TSndfileFunctions* sndfile = SndfileLibrary();
    ASSERT_NE(sndfile, nullptr) << SndfileLibraryError();
    EXPECT_NE(sndfile->sf_strerror(nullptr), nullptr);
}

} // namespace
