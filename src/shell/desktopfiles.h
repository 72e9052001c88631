#pragma once
// What the desktop needs to know of the file types the program opens: a
// shared-mime-info package of our own types (globs, and magic where the
// format has a signature) and the MIME types the desktop entry lists. Both
// come from the file type table and the format table, so a new format
// reaches the desktop with its descriptor.

#include <string>
#include <vector>

inline constexpr const char* kDesktopApplicationId = "org.loomworks.Tapeloom";

struct TDesktopMimeType {
    std::string name;    // application/x-zx-...
    std::string comment; // the file type's description without its patterns
    std::vector<std::string> globs;
    std::vector<std::string> signatures; // bytes at offset 0
};

// Our own MIME types: every readable Spectrum file type that the desktop does
// not already know by a standard type (archives, bitmaps). A glob belongs to
// the first type in number order that lists it, so two types never claim the
// same name.
std::vector<TDesktopMimeType> SpectrumMimeTypes();

// The shared-mime-info XML package of SpectrumMimeTypes().
std::string MimePackageXml();

// Every MIME type the program opens: ours, then the standard types of the
// archives and pictures it reads.
std::vector<std::string> OpenedMimeTypes();

// A desktop entry template with its "@MIME_TYPES@" replaced by
// OpenedMimeTypes(), each followed by ";".
std::string FillDesktopEntry(std::string templateText);
