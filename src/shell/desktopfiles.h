// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop needs to know of the file types the program opens: a
// shared-mime-info package of our own types (globs, and magic where the
// format has a signature), and the MIME types the desktop entry, the AppStream
// metainfo and the thumbnailer entry list. All of them come from one naming
// table over the file type and format tables, so a new format reaches the
// desktop with its descriptor.
//
// Our types are named as Debian's emulator names the same files
// (application/x-spectrum-tzx, audio/x-spectrum-csw, ...), with the same
// globs and compatible magic: installed together, the two definitions merge
// into one type per format instead of splitting the files between two.

#include "model/filetypes.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kDesktopApplicationId = "org.loomworks.Tapeloom";

// The weight shared-mime-info gives a glob that names none.
inline constexpr int kDefaultGlobWeight = 50;

struct TMimeGlob {
    std::string pattern;
    int weight = kDefaultGlobWeight;
    bool operator==(const TMimeGlob&) const = default;
};

struct TDesktopMimeType {
    TFileTypeId fileType = ftNone;
    std::string name;    // application/x-spectrum-...
    std::string comment; // the file type's description without its patterns
    std::vector<TMimeGlob> globs;
    std::vector<std::string> signatures; // bytes at offset 0
};

// Our own MIME types: every readable Spectrum file type that the desktop does
// not already know by a type of its own (archives, bitmaps, text, audio). A
// glob belongs to the first type in number order that lists it, so two types
// never claim the same name.
std::vector<TDesktopMimeType> SpectrumMimeTypes();

// The shared-mime-info XML package of SpectrumMimeTypes().
std::string MimePackageXml();

// Every MIME type the desktop may give a file of the type: ours first, then
// the desktop's own and those only Debian's emulator defines. Empty for a type
// the program does not open, or whose desktop type is too general to offer
// the program for (plain text).
std::vector<std::string> MimeTypesOfFileType(TFileTypeId type);

// Every MIME type the program opens, each once: ours, then the desktop's and
// the emulator's types of what it reads.
std::vector<std::string> OpenedMimeTypes();

// Placeholders of the desktop file templates.
// The desktop entry's list: OpenedMimeTypes(), each followed by ";".
inline constexpr std::string_view kOpenedMimeTypesPlaceholder = "@MIME_TYPES@";
// Our types alone, each followed by ";": for the thumbnailer entry, which
// must not be asked for the desktop's general types.
inline constexpr std::string_view kSpectrumMimeTypesPlaceholder = "@SPECTRUM_MIME_TYPES@";
// Our types as the AppStream metainfo's <mediatype> lines.
inline constexpr std::string_view kMediaTypesPlaceholder = "@MEDIA_TYPES@";

// A desktop file template (the desktop entry, the metainfo, the thumbnailer
// entry) with its placeholders replaced.
std::string FillDesktopTemplate(std::string templateText);
