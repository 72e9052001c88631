// SPDX-License-Identifier: GPL-3.0-or-later
#include "knownapps.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace {

// The longest version file accepted; ReadExecutableVersion reads one byte more to tell a longer
// file apart.
inline constexpr std::size_t kMaxVersionFileSize = 64;
inline constexpr std::uint32_t kWordShift = 16;
// A one-character pattern holding only the NUL character, which Matches treats as matching any
// value.
inline constexpr char kAnyValue[] = "\0";

// Lower-casing covers only ASCII A-Z; other bytes must match exactly, and texts of different
// lengths never match.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
               };
               return lower(x) == lower(y);
           });
}

bool Matches(std::string_view pattern, std::string_view value) {
    return pattern == std::string_view(kAnyValue, 1) || SameTextIgnoringCase(pattern, value);
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string Trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::optional<TFileVersion> ParseFileVersion(std::string_view text) {
    std::uint32_t parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        if (count == 4) return std::nullopt;
        std::uint32_t value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        // Capping each number at 65535 keeps the shift into the upper half from overflowing 32
        // bits.
        if (error != std::errc() || next == at || value > kVersionPartLimit) return std::nullopt;
        parts[count++] = value;
        at = next;
        if (at == end) break;
        if (*at != '.') return std::nullopt;
        ++at;
    }
    // A single number such as "2" is not a version.
    if (count < 2) return std::nullopt;
    return TFileVersion{parts[0] << kWordShift | parts[1], parts[2] << kWordShift | parts[3]};
}

// Example: high 131073 and low 5 give "2.1", then ".0" because low is not 0, then ".5"; low
// 3*65536 gives "2.1.3" with the zero build left out.
std::string FileVersionText(const TFileVersion& version) {
    std::string text = std::to_string(version.high >> kWordShift) + "." +
                       std::to_string(version.high & kVersionPartLimit);
    if (version.low != 0) text += "." + std::to_string(version.low >> kWordShift);
    if ((version.low & kVersionPartLimit) != 0)
        text += "." + std::to_string(version.low & kVersionPartLimit);
    return text;
}

std::optional<TFileVersion> ReadExecutableVersion(const std::string& executablePath) {
    std::string path = executablePath + kVersionFileSuffix;
    std::error_code error;
    // Only a plain file: a pipe or a device there would block the dialog.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(kMaxVersionFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    auto got = static_cast<std::size_t>(file.gcount());
    // A full read of 65 bytes means the file is longer than any version text.
    if (got > kMaxVersionFileSize) return std::nullopt; // not a version file
    text.resize(got);
    // Surrounding blanks and line ends are dropped first, so "2.1\n" reads as 2.1.
    return ParseFileVersion(Trimmed(text));
}

const Tknownapplist& KnownApps() {
    // Built once on first call; each literal parses, so the dereferences hold.
    static const Tknownapplist apps = {
        {"Quillpad", "quillpad", *ParseFileVersion("2.1")},
        {"Kolorist", "kolorist", *ParseFileVersion("2.2")},
        {"Opforge", "opforge", *ParseFileVersion("0.8")},
    };
    return apps;
}

const Tappwindowlist& NeverAdoptedWindows() {
    // Floating toolbars of the hosted program stay where they are.
    static const Tappwindowlist windows = {
        {std::string(kAnyValue, 1), std::string(kAnyValue, 1), "TTBFloatingWindowParent"},
    };
    return windows;
}

bool IsNeverAdopted(std::string_view executablePath, std::string_view caption,
                    std::string_view className) {
    // A row turns a window away only when all three of its patterns match without ASCII case; the
    // executable pattern is compared with the whole path given.
    return std::any_of(
        NeverAdoptedWindows().begin(), NeverAdoptedWindows().end(), [&](const Tappwindow& row) {
            return Matches(row.executable, executablePath) && Matches(row.caption, caption) &&
                   Matches(row.className, className);
        });
}

TProgramValidation ValidateProgram(std::string_view name, const std::string& executablePath,
                                   std::optional<TFileVersion> (*versionOf)(const std::string&)) {
    TProgramValidation result;
    std::error_code error;
    if (executablePath.empty() || !std::filesystem::is_regular_file(executablePath, error)) {
        result.code = vcExecutableMissing;
        result.message = "EXE file not found!";
        return result;
    }
    std::string fileName = FileNameOf(executablePath);
    // The version is read once, before any row is tried, through the given reader or
    // ReadExecutableVersion.
    std::optional<TFileVersion> version =
        (versionOf ? versionOf : ReadExecutableVersion)(executablePath);
    std::optional<TFileVersion> tooOld;
    const Tknownapplist& apps = KnownApps();
    // Rows are tried in list order and apply only when both the name and the executable's file
    // name match without case; the first applying row whose minimum the version meets is taken.
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const Tknownapp& app = apps[i];
        if (!SameTextIgnoringCase(app.name, name) ||
            !SameTextIgnoringCase(app.executableName, fileName))
            continue;
        if (!version) continue; // without a version it is not the program we know
        if (*version >= app.minimumVersion) {
            result.code = vcKnownApplication;
            result.knownAppIndex = static_cast<int>(i);
            return result;
        }
        // Only the first too-old row's minimum is kept for the message.
        if (!tooOld) tooOld = app.minimumVersion;
    }
    // Without a readable version no row counts as too old, so the result is an unknown application
    // rather than an old version.
    if (tooOld) {
        result.code = vcOldVersion;
        result.message = "Illegal version of \"" + fileName +
                         "\".\rPlease try to download a newer " + "version (minimum " +
                         FileVersionText(*tooOld) + ")!";
    } else {
        result.code = vcUnknownApplication;
        result.message = "\"" + fileName +
                         "\" is not a known application\ror not all necessary files are present!";
    }
    return result;
}
