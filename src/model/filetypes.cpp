// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetypes.h"

#include "spectrumfile.h"
#include "spectrumfilename.h"
#include "textnumbers.h"

#include <algorithm>

namespace {

// Type numbers are positions in the table: a gap or a swapped line would
// give a type another's entry.
consteval bool NumberedInTableOrder() {
    // Each FILE_TYPE line must carry the next number from 1 up, and there must be kFileTypeCount
    // lines; otherwise the static_assert below stops the build.
    int expected = 1;
    bool inOrder = true;
#define FILE_TYPE(number, ...) inOrder = inOrder && (number) == expected++;
#include "filetypetable.inc"
#undef FILE_TYPE
    return inOrder && expected == kFileTypeCount + 1;
}
static_assert(NumberedInTableOrder());

const std::vector<TFileTypeEntry>& Table() {
    // Entry 0 is the empty entry for ftNone, and the table's lines follow it, so Table()[n] is
    // type n, as NumberedInTableOrder checks. The last field is the identifier spelled as text.
    static const std::vector<TFileTypeEntry> table = {
        {ftNone, "", {}, 0, false, ""},
#define FILE_TYPE(number, identifier, description, mask, offeredByOpen, ...)                       \
    {ft##identifier, description, {__VA_ARGS__}, mask, offeredByOpen, #identifier},
#include "filetypetable.inc"
#undef FILE_TYPE
    };
    return table;
}

bool HasExtension(const TFileTypeEntry& entry, const std::string& extension) {
    return std::find(entry.extensions.begin(), entry.extensions.end(), extension) !=
           entry.extensions.end();
}

// Indexed by category bit, from 1 to 11; slot 0 is never read.
const char* const kGroupNames[12] = {
    nullptr,
    "All snapshot files",
    "All tape files",
    "All disk image files",
    "All microdrive files",
    "All picture files",
    "All screen files",
    "All character set files",
    "All BASIC program files",
    "All BASin files",
    "All text files",
    "All compressed archives",
};

constexpr std::size_t kPatternLimit = 250;

// A type is listed when types names it or when its mask shares a bit with flags. With
// openFlagFilter it must also be offered by open.
bool IsListed(const TFileTypeEntry& entry, const TFileTypeSet& types, unsigned flags,
              bool openFlagFilter) {
    bool wanted = types.count(entry.number) > 0 || (entry.mask & flags) != 0;
    return wanted && (!openFlagFilter || entry.offeredByOpen);
}

// Joins the entry's extensions as patterns: tap and tzx give *.tap;*.tzx.
std::string TypePatterns(const TFileTypeEntry& entry) {
    std::string patterns;
    for (const std::string& extension : entry.extensions) {
        if (!patterns.empty()) patterns += ';';
        patterns += "*." + extension;
    }
    return patterns;
}

// Empty parts are kept: a||b gives a, an empty part and b, and an empty text gives one empty part.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

} // namespace

bool IsValidFileType(int number) {
    return number >= 1 && number <= kFileTypeCount;
}

TFileTypeId FileTypeOfNumber(int number) {
    return IsValidFileType(number) ? static_cast<TFileTypeId>(number) : ftNone;
}

// Built once, in number order, which is the order every lookup below searches.
const std::vector<TFileTypeId>& AllFileTypes() {
    static const std::vector<TFileTypeId> types = [] {
        std::vector<TFileTypeId> all;
        for (int number = 1; number <= kFileTypeCount; ++number)
            all.push_back(FileTypeOfNumber(number));
        return all;
    }();
    return types;
}

const TFileTypeEntry& FileTypeEntry(TFileTypeId type) {
    // An invalid type gets the empty entry 0.
    return Table()[static_cast<std::size_t>(IsValidFileType(type) ? type : 0)];
}

// Only the part after the last slash is searched, so a dot in a folder name is ignored.
// dir.v2/game has no extension, game.TAP gives tap, a.tar.gz gives gz, and a name ending in a dot
// gives an empty extension.
std::string ExtensionOfName(std::string_view fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return {};
    return AsciiLowerCase(base.substr(dot + 1));
}

// When several types share the extension, the lowest-numbered one wins.
TFileTypeId FileTypeOfName(std::string_view fileName) {
    std::string extension = ExtensionOfName(fileName);
    if (extension.empty()) return ftNone;
    for (TFileTypeId type : AllFileTypes())
        if (HasExtension(FileTypeEntry(type), extension)) return type;
    return ftNone;
}

// Gives the union of the masks of every type that lists the extension.
unsigned CategoriesOfName(std::string_view fileName) {
    std::string extension = ExtensionOfName(fileName);
    unsigned mask = 0;
    if (extension.empty()) return mask;
    for (TFileTypeId type : AllFileTypes())
        if (HasExtension(FileTypeEntry(type), extension)) mask |= FileTypeEntry(type).mask;
    return mask;
}

bool NameFitsFileType(std::string_view fileName, TFileTypeId type) {
    std::string extension = ExtensionOfName(fileName);
    return IsValidFileType(type) && !extension.empty() &&
           HasExtension(FileTypeEntry(type), extension);
}

// The filter is description and pattern items joined by |. Category entries come first, for
// categories with at least two listed types, then one entry per listed type. All supported files
// goes first and All files last when flags ask for them.
std::string BuildFilter(const TFileTypeSet& types, unsigned flags, bool openFlagFilter) {
    std::vector<const TFileTypeEntry*> listed;
    for (TFileTypeId type : AllFileTypes())
        if (IsListed(FileTypeEntry(type), types, flags, openFlagFilter))
            listed.push_back(&FileTypeEntry(type));

    std::vector<std::string> items;
    for (unsigned bit = 1; bit <= 11; ++bit) {
        unsigned categoryMask = 1u << bit;
        std::vector<const TFileTypeEntry*> members;
        for (const TFileTypeEntry* entry : listed)
            if (entry->mask & categoryMask) members.push_back(entry);
        // A category with a single type would only repeat that type's own entry.
        if (members.size() < 2) continue;
        std::string patterns;
        for (const TFileTypeEntry* entry : members) {
            for (const std::string& extension : entry->extensions) {
                std::string pattern = "*." + extension;
                // Patterns are deduplicated and kept while the list stays under kPatternLimit.
                // Each pattern ends with ; in the list, so finding pattern plus ; finds only a
                // whole pattern.
                if (patterns.size() + pattern.size() < kPatternLimit &&
                    patterns.find(pattern + ";") == std::string::npos)
                    patterns += pattern + ";";
            }
        }
        if (!patterns.empty()) patterns.pop_back();
        items.push_back(std::string(kGroupNames[bit]) + " (" + patterns + ")");
        items.push_back(patterns);
    }
    for (const TFileTypeEntry* entry : listed) {
        items.emplace_back(entry->description);
        items.push_back(TypePatterns(*entry));
    }
    if (flags & fcSupportedEntry) {
        // Patterns are taken in order while the joined list stays below the limit.
        std::vector<std::string> taken;
        std::size_t joinedLength = 0;
        bool full = false;
        for (const TFileTypeEntry* entry : listed) {
            for (const std::string& extension : entry->extensions) {
                std::string pattern = "*." + extension;
                if (full || std::find(taken.begin(), taken.end(), pattern) != taken.end()) continue;
                std::size_t grown = joinedLength + (taken.empty() ? 0 : 1) + pattern.size();
                if (grown >= kPatternLimit) {
                    full = true;
                    continue;
                }
                joinedLength = grown;
                taken.push_back(pattern);
            }
        }
        if (!taken.empty()) {
            std::string joined;
            for (const std::string& pattern : taken)
                joined += (joined.empty() ? "" : ";") + pattern;
            // Put first, so it is filter index 1.
            items.insert(items.begin(), {"All supported files (" + joined + ")", joined});
        }
    }
    // One item holds both halves, so items still pair up when joined by |.
    if (flags & fcAllFilesEntry) items.push_back("All files (*.*)|*.*");
    std::string filter;
    for (const std::string& item : items) {
        if (!filter.empty()) filter += '|';
        filter += item;
    }
    return filter;
}

// Unlike BuildFilter, these patterns are neither deduplicated nor limited, and types are not
// filtered by open.
std::string BuildPatterns(const TFileTypeSet& types, unsigned flags) {
    if (flags & fcAllFilesEntry) return "*.*";
    std::string patterns;
    for (TFileTypeId type : AllFileTypes()) {
        const TFileTypeEntry& entry = FileTypeEntry(type);
        if (types.count(type) == 0 && (entry.mask & flags) == 0) continue;
        for (const std::string& extension : entry.extensions) {
            if (!patterns.empty()) patterns += ';';
            patterns += "*." + extension;
        }
    }
    return patterns;
}

TFileDialogSetup PrepareFileDialog(const TSpectrumFileName& name, const TFileTypeSet& types,
                                   unsigned flags) {
    TFileDialogSetup setup;
    // The proposed name loses its extension. A name from an archive first loses everything up to
    // the last slash; for other names, only a dot after the last slash counts.
    std::string proposed = name.FileName();
    if (name.FromArchive()) {
        std::size_t slash = proposed.find_last_of('/');
        if (slash != std::string::npos) proposed.erase(0, slash + 1);
    }
    std::size_t slash = proposed.find_last_of('/');
    std::size_t dot = proposed.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        proposed.erase(dot);
    setup.proposedName = proposed;
    setup.filter = BuildFilter(types, flags, true);

    const TFileTypeEntry& current = FileTypeEntry(name.FileType());
    if (!current.extensions.empty()) setup.defaultExtension = current.extensions.front();
    if (flags & fcSupportedEntry) {
        // Filter indexes count from 1, and the supported entry, when present, is first.
        setup.filterIndex = 1;
        return setup;
    }
    std::vector<std::string> items = SplitAt(setup.filter, '|');
    // Items alternate description and patterns, so item i holds the patterns of entry i / 2 + 1: i
    // = 1 gives 1, and i = 3 gives 2.
    for (std::size_t i = 1; i < items.size(); i += 2) {
        // The type's own entry wins: a +3 .dsk is no Disciple/PlusD image
        // because that type lists .dsk too.
        if (current.description && items[i - 1] == current.description) {
            setup.filterIndex = static_cast<int>(i / 2) + 1;
            break;
        }
        for (const std::string& pattern : SplitAt(items[i], ';')) {
            std::string extension = AsciiLowerCase(pattern.size() > 2 ? pattern.substr(2) : "");
            // Otherwise the last entry whose patterns hold the type's extension wins. Each pattern
            // loses its first two characters, so *.tap becomes tap.
            if (HasExtension(current, extension)) setup.filterIndex = static_cast<int>(i / 2) + 1;
        }
    }
    return setup;
}

std::string FileTypeShortDescription(TFileTypeId type) {
    std::string_view description = FileTypeEntry(type).description;
    // Gives the text before the first (, with any trailing space kept, or the whole description
    // when there is none. A file (*.a) gives A file followed by a space.
    return std::string(description.substr(0, description.find('(')));
}

void AddFileInfoItems(TSpectrumFile& file, TFileTypeId fileType, std::string_view crcText,
                      bool withInfo, std::int64_t size) {
    // An invalid type passes the empty entry's description and extensions.
    const TFileTypeEntry& entry = FileTypeEntry(fileType);
    file.AddFileInfoItems(entry.description, entry.extensions, crcText, withInfo, size);
}

void AddFileInfoItems(TSpectrumFile& file, TFileTypeId fileType, std::string_view crcText,
                      bool withInfo, std::int64_t size, std::string_view versionText) {
    const TFileTypeEntry& entry = FileTypeEntry(fileType);
    file.AddFileInfoItems(entry.description, entry.extensions, crcText, withInfo, size,
                          versionText);
}
