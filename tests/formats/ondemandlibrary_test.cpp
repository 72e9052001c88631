// Libraries opened on first use: present ones give working functions, a
// missing library or function is reported, not called.

#include "formats/archive/archivelibrary.h"
#include "formats/audio/sndfilelibrary.h"
#include "formats/ondemandlibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

struct TTwoFunctions {
    decltype(&::zlibVersion) version = nullptr;
    decltype(&::zlibVersion) missing = nullptr;
};

TEST(OnDemandLibrary, AMissingLibraryOrFunctionIsReportedNotBound) {
    TOnDemandLibrary absent("libtapeloom-absent.so.7");
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_NE(absent.Error().find("libtapeloom-absent.so.7"), std::string::npos) << absent.Error();

    auto bindBoth = [](TOnDemandLibrary& library, TTwoFunctions& f) {
        bool version = library.Bind(f.version, "zlibVersion");
        bool missing = library.Bind(f.missing, "zlib_no_such_function");
        return version && missing;
    };
    TOnDemandFunctions<TTwoFunctions> partly("libz.so.1", bindBoth);
    EXPECT_EQ(partly.Get(), nullptr);
    EXPECT_NE(partly.Error().find("zlib_no_such_function"), std::string::npos) << partly.Error();

    TOnDemandFunctions<TTwoFunctions> whole("libz.so.1", [](TOnDemandLibrary& library, TTwoFunctions& f) {
        return library.Bind(f.version, "zlibVersion");
    });
    ASSERT_NE(whole.Get(), nullptr) << whole.Error();
    EXPECT_EQ(std::string(whole.Get()->version()), std::string(zlibVersion()));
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
