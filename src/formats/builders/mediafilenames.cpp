// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediafilenames.h"

#include "headerconversion.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kTapeNameLength = 10;
constexpr std::size_t kPlus3BaseLength = 8;
constexpr std::size_t kPlus3ExtensionLength = 3;
constexpr std::size_t kTrdosNameLength = 8;
constexpr std::size_t kMgtNameLength = 10;
constexpr std::string_view kPlus3Punctuation = "!#$%&'()-@^_{}~";
constexpr std::string_view kEmptyNamePrefix = "BLOCK";
constexpr int kEmptyNameDigits = 3;
constexpr char kMgtPathSeparator = '/';

std::string_view WithoutTrailingBlanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

std::size_t NameLength(int family) {
    switch (family) {
    case hfTrd:
        return kTrdosNameLength;
    case hfMgt:
        return kMgtNameLength;
    default:
        return kTapeNameLength;
    }
}

// The characters a +3DOS name keeps, upper-cased, cut to length.
std::string Plus3Part(std::string_view text, std::size_t length) {
    std::string part;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        char upper = static_cast<char>(std::toupper(byte));
        bool kept = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') ||
                    kPlus3Punctuation.find(upper) != std::string_view::npos;
        if (kept && byte < 0x80) part += upper;
        if (part.size() == length) break;
    }
    return part;
}

std::string Plus3Name(std::string_view name) {
    std::string_view base = name, extension;
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
    std::string fitted = Plus3Part(base, kPlus3BaseLength);
    std::string ext = Plus3Part(extension, kPlus3ExtensionLength);
    if (fitted.empty()) return {};
    if (!ext.empty()) fitted += "." + ext;
    return fitted;
}

// name with a suffix at its end, over its last characters when the medium
// has no room left; a +3DOS name keeps its extension.
std::string WithSuffix(const std::string& name, const std::string& suffix, int family) {
    std::string base = name, extension;
    std::size_t length = NameLength(family);
    if (family == hfDsk) {
        length = kPlus3BaseLength;
        if (auto dot = name.rfind('.'); dot != std::string::npos) {
            base = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    if (base.size() + suffix.size() > length) base.resize(length - suffix.size());
    return base + suffix + extension;
}

} // namespace

std::string FitNameToMedium(std::string_view name, int family) {
    name = WithoutTrailingBlanks(name);
    if (family == hfDsk) return Plus3Name(name);
    std::string fitted;
    for (char c : name)
        // A "/" in a +D name would read as a sub-directory's path.
        if (c != kMgtPathSeparator || family != hfMgt) fitted += c;
    fitted.resize(std::min(fitted.size(), NameLength(family)));
    return std::string(WithoutTrailingBlanks(fitted));
}

std::string TMediumNames::Key(std::string_view name, char trdosLetter) const {
    std::string key(WithoutTrailingBlanks(name));
    // +D/DISCiPLE names are compared without regard to case, as the disk
    // system finds them; +3DOS names are upper case already.
    if (family_ == hfMgt)
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (family_ == hfTrd) key += std::string(1, '\0') + std::string(1, trdosLetter);
    return key;
}

void TMediumNames::Keep(std::string_view name, char trdosLetter) {
    taken_.insert(Key(name, trdosLetter));
}

std::string TMediumNames::Take(std::string_view name, int blockNumber, char trdosLetter) {
    std::string fitted = FitNameToMedium(name, family_);
    if (family_ == hfTape) return fitted; // a tape holds any number of files of one name
    if (fitted.empty()) fitted = std::string(kEmptyNamePrefix) + DecimalText(std::max(blockNumber, 0), kEmptyNameDigits);
    std::string chosen = fitted;
    for (int copy = 1; taken_.count(Key(chosen, trdosLetter)) > 0; ++copy)
        chosen = WithSuffix(fitted, "~" + std::to_string(copy), family_);
    taken_.insert(Key(chosen, trdosLetter));
    return chosen;
}
