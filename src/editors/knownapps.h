// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sibling programs that may be hosted in the editing dialog, with the
// oldest version of each that speaks the hosting protocol, and the check of an
// executable against them. Linux executables carry no version resource: a
// program's version is the text of a small file beside it, named like the
// executable with ".version" appended ("2.1", "2.1.0.5").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file version as two words: major * 65536 + minor, release * 65536 + build.
struct TFileVersion {
    std::uint32_t high = 0;
    std::uint32_t low = 0;

    auto operator<=>(const TFileVersion&) const = default;
};

inline constexpr std::uint32_t kVersionPartLimit = 65535;
// "2.1", "2.1.0", "2.1.0.5": two to four numbers 0..65535.
std::optional<TFileVersion> ParseFileVersion(std::string_view text);
// Major and minor; the release when the low word is not 0; the build when it is not 0.
std::string FileVersionText(const TFileVersion& version);

inline constexpr const char* kVersionFileSuffix = ".version";
// The version written beside an executable; nothing when there is none or it
// does not read as a version.
std::optional<TFileVersion> ReadExecutableVersion(const std::string& executablePath);

struct Tknownapp {
    std::string name;           // the program's name, compared without case
    std::string executableName; // the file name without folder, compared without case
    TFileVersion minimumVersion;
    bool inPanel = true;      // hosted inside a panel of the dialog
    bool captionStrip = true; // its caption shown above it instead of its own bar
};
using Tknownapplist = std::vector<Tknownapp>;
// The built-in rows, in the order lookups try them.
const Tknownapplist& KnownApps();

// Windows never adopted; a text of the single character 0 matches anything.
struct Tappwindow {
    std::string executable;
    std::string caption;
    std::string className;
};
using Tappwindowlist = std::vector<Tappwindow>;
const Tappwindowlist& NeverAdoptedWindows();
bool IsNeverAdopted(std::string_view executablePath, std::string_view caption,
                    std::string_view className);

enum TValidationCode : int {
    vcUnknownApplication = 0,
    vcKnownApplication = 2,
    vcExecutableMissing = 4,
    vcOldVersion = 5,
};

struct TProgramValidation {
    TValidationCode code = vcUnknownApplication;
    std::string message;    // empty for a known application
    int knownAppIndex = -1; // the row taken
};

// versionOf reads an executable's version (ReadExecutableVersion unless given).
TProgramValidation
ValidateProgram(std::string_view name, const std::string& executablePath,
                std::optional<TFileVersion> (*versionOf)(const std::string&) = nullptr);
