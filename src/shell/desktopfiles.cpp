// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/desktopfiles.h"

#include "formats/archive/archivekinds.h"
#include "formats/formattable.h"
#include "shell/markup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

// A type of ours is named application/x-spectrum- and its file type's
// identifier, as Debian's emulator names those it knows; the naming table
// holds the exceptions.
constexpr const char* kMimeFamilyPrefix = "application/x-spectrum-";

enum class TMimeSource {
    Ours,     // defined by our package
    Desktop,  // shared-mime-info's own type
    Emulator, // defined by Debian's emulator alone
};

struct TMimeNaming {
    TFileTypeId fileType;
    const char* name;     // nullptr: the desktop's own type, not offered for
    TMimeSource source;
};

// The one naming table: our types that the family's rule does not name, and
// the desktop's and the emulator's types that files the program opens are
// given. A file type with rows of the desktop and none of ours has no type of
// ours. Archive kinds name their types in the format table.
constexpr TMimeNaming kMimeNamings[] = {
    // The emulator counts recordings as audio.
    {ftCsw, "audio/x-spectrum-csw", TMimeSource::Ours},
    {ftHobetaBasic, "application/x-spectrum-hobeta-basic", TMimeSource::Ours},
    {ftHobetaCode, "application/x-spectrum-hobeta-code", TMimeSource::Ours},
    {ftHobetaData, "application/x-spectrum-hobeta-data", TMimeSource::Ours},
    // *.img is every raw disk image's too, and a Plus D image has no
    // signature to tell it apart: the desktop may give it either type.
    {ftImg, "application/x-spectrum-img", TMimeSource::Ours},
    {ftImg, "application/x-raw-disk-image", TMimeSource::Desktop},
    // Tape audio is any recording. The emulator claims *.wav as well, with a
    // weaker magic than the desktop's.
    {ftWav, "audio/x-wav", TMimeSource::Desktop},
    {ftWav, "audio/flac", TMimeSource::Desktop},
    {ftWav, "audio/x-spectrum-wav", TMimeSource::Emulator},
    // Plain text is too general a type to offer the program for.
    {ftText, nullptr, TMimeSource::Desktop},
    {ftPng, "image/png", TMimeSource::Desktop},
    {ftGif, "image/gif", TMimeSource::Desktop},
    {ftJpg, "image/jpeg", TMimeSource::Desktop},
    {ftBmp, "image/bmp", TMimeSource::Desktop},
};

// Extensions the desktop gives to another format too, one with a signature
// of its own (StuffIt archives, Panasonic raw pictures): our glob weighs more,
// so the rest of these files are ours, and those files keep their type by
// their magic.
constexpr std::string_view kSharedExtensions[] = {"sit", "raw"};
constexpr int kSharedExtensionWeight = 60;

// Above the desktop's default, so that a signature of ours decides over a
// weaker match elsewhere (the emulator gives TR-DOS disks the SCL signature).
constexpr int kMagicPriority = 60;

bool HasNamingRows(TFileTypeId type, TMimeSource source) {
    return std::any_of(
        std::begin(kMimeNamings), std::end(kMimeNamings),
        [&](const TMimeNaming& row) { return row.fileType == type && row.source == source; });
}

bool IsReadableSpectrumType(TFileTypeId type) {
    const TFormatDescriptor* format = FindFormat(type);
    return (FileTypeEntry(type).mask & fcSpectrum) && format && format->reader;
}

// The name of our type for a file type; empty when the desktop's own types
// are the file type's.
std::string OurMimeName(TFileTypeId type) {
    const TFileTypeEntry& entry = FileTypeEntry(type);
    if (!IsReadableSpectrumType(type) || (entry.mask & fcArchive)) return {};
    for (const TMimeNaming& row : kMimeNamings)
        if (row.fileType == type && row.source == TMimeSource::Ours) return row.name;
    if (HasNamingRows(type, TMimeSource::Desktop)) return {};
    std::string name = kMimeFamilyPrefix;
    for (const char* c = entry.identifier; *c; ++c)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

// "Complex tape files (*.tzx;*.tsx)" -> "Complex tape files".
std::string CommentOf(const TFileTypeEntry& entry) {
    std::string text = entry.description;
    std::size_t open = text.rfind(" (");
    if (open != std::string::npos) text.erase(open);
    return text;
}

int GlobWeightOf(std::string_view extension) {
    return std::find(std::begin(kSharedExtensions), std::end(kSharedExtensions), extension) !=
                   std::end(kSharedExtensions)
               ? kSharedExtensionWeight
               : kDefaultGlobWeight;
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

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::string JoinedWithSemicolons(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += name + ";";
    return list;
}

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& replacement) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size()))
        text.replace(at, placeholder.size(), replacement);
}

} // namespace

std::vector<TDesktopMimeType> SpectrumMimeTypes() {
    std::vector<TDesktopMimeType> types;
    std::set<std::string> claimedGlobs;
    for (TFileTypeId type : AllFileTypes()) {
        std::string name = OurMimeName(type);
        if (name.empty()) continue;
        const TFileTypeEntry& entry = FileTypeEntry(type);
        TDesktopMimeType mime;
        mime.fileType = type;
        mime.name = name;
        mime.comment = CommentOf(entry);
        for (const std::string& extension : entry.extensions)
            if (claimedGlobs.insert(extension).second)
                mime.globs.push_back({"*." + extension, GlobWeightOf(extension)});
        for (std::string_view signature : FindFormat(type)->signatures)
            if (!signature.empty()) mime.signatures.emplace_back(signature);
        if (mime.globs.empty() && mime.signatures.empty()) continue;
        types.push_back(std::move(mime));
    }
    return types;
}

std::string MimePackageXml() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TDesktopMimeType& type : SpectrumMimeTypes()) {
        xml += "  <mime-type type=\"" + type.name + "\">\n";
        xml += "    <comment>" + MarkupEscaped(type.comment) + "</comment>\n";
        xml += "    <generic-icon name=\"application-x-generic\"/>\n";
        for (const TMimeGlob& glob : type.globs) {
            xml += "    <glob pattern=\"" + MarkupEscaped(glob.pattern) + "\"";
            if (glob.weight != kDefaultGlobWeight)
                xml += " weight=\"" + std::to_string(glob.weight) + "\"";
            xml += "/>\n";
        }
        if (!type.signatures.empty()) {
            xml += "    <magic priority=\"" + std::to_string(kMagicPriority) + "\">\n";
            for (const std::string& signature : type.signatures)
                xml += "      <match type=\"string\" offset=\"0\" value=\"" +
                       MagicValue(signature) + "\"/>\n";
            xml += "    </magic>\n";
        }
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

std::vector<std::string> MimeTypesOfFileType(TFileTypeId type) {
    std::vector<std::string> names;
    for (const TDesktopMimeType& ours : SpectrumMimeTypes())
        if (ours.fileType == type) names.push_back(ours.name);
    if (const TFormatDescriptor* format = FindFormat(type); format && format->IsArchiveKind()) {
        for (std::string_view name : format->archive.mimeTypes)
            if (!name.empty()) AddOnce(names, std::string(name));
        return names;
    }
    if (!IsReadableSpectrumType(type)) return names;
    for (const TMimeNaming& row : kMimeNamings)
        if (row.fileType == type && row.source != TMimeSource::Ours && row.name)
            AddOnce(names, row.name);
    return names;
}

std::vector<std::string> OpenedMimeTypes() {
    std::vector<std::string> names;
    for (const TDesktopMimeType& type : SpectrumMimeTypes())
        names.push_back(type.name);
    for (TFileTypeId type : AllFileTypes())
        for (const std::string& name : MimeTypesOfFileType(type))
            AddOnce(names, name);
    // Archive kinds the file type table has no type for.
    for (const TFormatDescriptor* kind : ArchiveKinds())
        if (kind->fileType == ftNone)
            for (std::string_view name : kind->archive.mimeTypes)
                if (!name.empty()) AddOnce(names, std::string(name));
    return names;
}

std::string FillDesktopTemplate(std::string templateText) {
    std::vector<std::string> ours;
    std::string mediaTypes;
    for (const TDesktopMimeType& type : SpectrumMimeTypes()) {
        ours.push_back(type.name);
        mediaTypes += "    <mediatype>" + type.name + "</mediatype>\n";
    }
    ReplaceAll(templateText, kOpenedMimeTypesPlaceholder, JoinedWithSemicolons(OpenedMimeTypes()));
    ReplaceAll(templateText, kSpectrumMimeTypesPlaceholder, JoinedWithSemicolons(ours));
    ReplaceAll(templateText, kMediaTypesPlaceholder, mediaTypes);
    return templateText;
}
