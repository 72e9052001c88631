// SPDX-License-Identifier: GPL-3.0-or-later
// tapeloom-thumbnailer: the picture file managers show for our files, as
// their thumbnail services run it (see the tapeloom.thumbnailer entry):
//   tapeloom-thumbnailer -s SIZE INPUT OUTPUT
// It reads files from anywhere, so it runs under limits of processor time
// and memory besides the load budget; a file with no picture gets no
// thumbnail and a non-zero exit.

#include "formats/picture/pngwriter.h"
#include "model/textnumbers.h"
#include "shell/aboutinfo.h"
#include "shell/fileio.h"
#include "shell/loadlimit.h"
#include "shell/mappedfile.h"
#include "shell/thumbnail.h"

#include <sys/resource.h>

#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitNoThumbnail = 1;
constexpr int kExitUsage = 2;

// A first screen takes a fraction of a second; a file that keeps the reader
// busy longer is not worth a thumbnail.
constexpr rlim_t kCpuSeconds = 10;
// The load budget, the mapped file and the pictures fit well within this.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

constexpr const char* kUsage =
    "Usage: tapeloom-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Writes the loading screen of a tape or disk, the displayed screen of a snapshot or a\n"
    "picture file's picture (without border) to OUTPUT as a PNG picture whose longer side\n"
    "is SIZE pixels (16 to 1024). Exits 1 when INPUT has no picture.\n"
    "--help prints this, --version the program's version.\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Lowers a limit, never raising one the caller set lower.
void LowerLimit(int resource, rlim_t value) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= value) return;
    limit.rlim_cur = value;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value) limit.rlim_cur = limit.rlim_max;
    ::setrlimit(resource, &limit);
}

void LimitResources() {
    LowerLimit(RLIMIT_CPU, kCpuSeconds);
    // The address sanitizer reserves terabytes of address space for its shadow.
    if (!kAddressSanitizer) LowerLimit(RLIMIT_AS, kAddressSpace);
    LowerLimit(RLIMIT_CORE, 0);
}

struct TArguments {
    int size = 0;
    std::string input;
    std::string output;
};

std::optional<TArguments> ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-s" && i + 1 < args.size()) {
            std::optional<std::int64_t> size = ParseDecimal(args[++i]);
            if (!size || *size < kMinThumbnailSize || *size > kMaxThumbnailSize)
                return std::nullopt;
            parsed.size = static_cast<int>(*size);
        } else if (!args[i].empty() && args[i][0] == '-') {
            return std::nullopt;
        } else {
            files.push_back(args[i]);
        }
    }
    if (parsed.size == 0 || files.size() != 2) return std::nullopt;
    parsed.input = files[0];
    parsed.output = files[1];
    return parsed;
}

int Run(const TArguments& arguments) {
    TThumbnailSource source = LoadThumbnailPicture(arguments.input);
    if (!source.picture) {
        std::cerr << "tapeloom-thumbnailer: " << source.message << '\n';
        return kExitNoThumbnail;
    }
    std::optional<std::vector<std::uint8_t>> png =
        EncodePng(FitThumbnail(*source.picture, arguments.size));
    if (!png) {
        std::cerr << "tapeloom-thumbnailer: the picture could not be encoded\n";
        return kExitNoThumbnail;
    }
    std::string error;
    if (!WriteFileAtomically(arguments.output, *png, error)) {
        std::cerr << "tapeloom-thumbnailer: " << error << '\n';
        return kExitNoThumbnail;
    }
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitSuccess;
        }
        if (arg == "--version") {
            std::cout << "tapeloom-thumbnailer " << ProgramVersion() << '\n';
            return kExitSuccess;
        }
    }
    std::optional<TArguments> arguments = ParseArguments(args);
    if (!arguments) {
        std::cerr << "tapeloom-thumbnailer: expects -s SIZE (" << kMinThumbnailSize << " to "
                  << kMaxThumbnailSize << "), INPUT and OUTPUT\n"
                  << kUsage;
        return kExitUsage;
    }
    LimitResources();
    TOptions options;
    options.LoadBudgetMiB = static_cast<int>(kThumbnailLoadBudget >> 20);
    ApplyLoadBudget(options);
    // A long tape is mapped, not copied, and only the pages read up to the
    // picture are ever read from the disk.
    SetMappedReading(true);
    SetMappedPagesReadAtOnce(false);
    try {
        return Run(*arguments);
    } catch (const std::bad_alloc&) {
        std::cerr << "tapeloom-thumbnailer: out of memory reading " << arguments->input << '\n';
        return kExitNoThumbnail;
    }
}
