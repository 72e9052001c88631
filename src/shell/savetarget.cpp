// SPDX-License-Identifier: GPL-3.0-or-later
#include "savetarget.h"

#include "model/filetypes.h"
#include "model/textnumbers.h"

#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The extensions of the chosen filter entry, lower case, in their order;
// wildcard entries ("*.*") give none.
std::vector<std::string> ChosenExtensions(const std::string& filter, int filterIndex) {
    std::vector<std::string> items = Split(filter, '|');
    std::size_t patternItem = static_cast<std::size_t>(filterIndex) * 2 - 1;
    std::vector<std::string> extensions;
    if (filterIndex < 1 || patternItem >= items.size()) return extensions;
    for (const std::string& pattern : Split(items[patternItem], ';')) {
        if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) continue;
        std::string extension = AsciiLowerCase(pattern.substr(2));
        if (extension.find_first_of("*?") != std::string::npos) continue;
        extensions.push_back(extension);
    }
    return extensions;
}

} // namespace

bool NameHasExtension(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = fileName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    return dot != std::string::npos && dot > start && dot + 1 < fileName.size();
}

TSaveTarget SaveTargetOf(const std::string& typedName, const std::string& filter, int filterIndex) {
    TSaveTarget target{typedName, ftNone};
    std::vector<std::string> extensions = ChosenExtensions(filter, filterIndex);
    if (extensions.empty()) return target;
    if (!NameHasExtension(typedName)) {
        // "name." is a name without an extension as well.
        if (!target.fileName.empty() && target.fileName.back() == '.') target.fileName.pop_back();
        target.fileName += "." + extensions.front();
    }
    // A type's own entry names that type (several types share ".tap"); a
    // group entry lets the name's extension decide.
    std::vector<std::string> items = Split(filter, '|');
    const std::string& description = items[static_cast<std::size_t>(filterIndex) * 2 - 2];
    for (TFileTypeId type : AllFileTypes())
        if (description == FileTypeEntry(type).description &&
            NameFitsFileType(target.fileName, type))
            target.typeHint = type;
    return target;
}
