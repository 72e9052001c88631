#include "shell/desktopfiles.h"

#include "formats/formattable.h"
#include "model/filetypes.h"
#include "shell/markup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

constexpr const char* kMimePrefix = "application/x-zx-";
constexpr std::string_view kMimeTypesPlaceholder = "@MIME_TYPES@";

// Archives and pictures are opened too, but the desktop already has a type
// for each of them.
constexpr const char* kStandardOpenedTypes[] = {
    "application/zip",
    "application/x-java-archive",
    "application/vnd.rar",
    "application/x-rar",
    "application/x-lha",
    "application/x-lzh-compressed",
    "application/x-7z-compressed",
    "application/vnd.ms-cab-compressed",
    "application/x-tar",
    "application/x-compressed-tar",
    "application/x-bzip-compressed-tar",
    "application/x-xz-compressed-tar",
    "application/x-cpio",
    "application/gzip",
    "application/x-bzip2",
    "application/x-xz",
    "application/x-lzma",
    "application/x-compress",
    "text/x-uuencode",
    "image/png",
    "image/gif",
    "image/jpeg",
    "image/bmp",
};

bool HasStandardType(TFileTypeId type) {
    const TFileTypeEntry& entry = FileTypeEntry(type);
    if (entry.mask & fcArchive) return true;
    // Bitmaps and plain text are the desktop's own; we only read them.
    return type == ftBmp || type == ftGif || type == ftJpg || type == ftPng || type == ftText;
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "Complex tape files (*.tzx;*.tsx)" -> "Complex tape files".
std::string CommentOf(const TFileTypeEntry& entry) {
    std::string text = entry.description;
    std::size_t open = text.rfind(" (");
    if (open != std::string::npos) text.erase(open);
    return text;
}

// A magic string value: printable ASCII as it is, everything else (and the
// backslash) as the \xNN escapes shared-mime-info reads.
std::string MagicValue(std::string_view bytes) {
    std::string value;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            value += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            value += escape;
        }
    }
    return MarkupEscaped(value);
}

} // namespace

std::vector<TDesktopMimeType> SpectrumMimeTypes() {
    std::vector<TDesktopMimeType> types;
    std::set<std::string> claimedGlobs;
    for (TFileTypeId type : AllFileTypes()) {
        const TFileTypeEntry& entry = FileTypeEntry(type);
        const TFormatDescriptor* format = FindFormat(type);
        if (!(entry.mask & fcSpectrum) || !format || !format->reader || HasStandardType(type)) continue;
        TDesktopMimeType mime;
        mime.name = kMimePrefix + LowerCase(entry.identifier);
        mime.comment = CommentOf(entry);
        for (const std::string& extension : entry.extensions)
            if (claimedGlobs.insert(extension).second) mime.globs.push_back("*." + extension);
        for (std::string_view signature : format->signatures)
            if (!signature.empty()) mime.signatures.emplace_back(signature);
        if (mime.globs.empty() && mime.signatures.empty()) continue;
        types.push_back(std::move(mime));
    }
    return types;
}

std::string MimePackageXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TDesktopMimeType& type : SpectrumMimeTypes()) {
        xml += "  <mime-type type=\"" + type.name + "\">\n";
        xml += "    <comment>" + MarkupEscaped(type.comment) + "</comment>\n";
        xml += "    <generic-icon name=\"application-x-generic\"/>\n";
        for (const std::string& glob : type.globs)
            xml += "    <glob pattern=\"" + MarkupEscaped(glob) + "\"/>\n";
        if (!type.signatures.empty()) {
            xml += "    <magic priority=\"60\">\n";
            for (const std::string& signature : type.signatures)
                xml += "      <match type=\"string\" offset=\"0\" value=\"" + MagicValue(signature) + "\"/>\n";
            xml += "    </magic>\n";
        }
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

std::vector<std::string> OpenedMimeTypes() {
    std::vector<std::string> names;
    for (const TDesktopMimeType& type : SpectrumMimeTypes())
        names.push_back(type.name);
    names.insert(names.end(), std::begin(kStandardOpenedTypes), std::end(kStandardOpenedTypes));
    return names;
}

std::string FillDesktopEntry(std::string templateText) {
    std::string list;
    for (const std::string& name : OpenedMimeTypes())
        list += name + ";";
    std::size_t at = templateText.find(kMimeTypesPlaceholder);
    if (at != std::string::npos) templateText.replace(at, kMimeTypesPlaceholder.size(), list);
    return templateText;
}
