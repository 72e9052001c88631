// SPDX-License-Identifier: GPL-3.0-or-later
#include "statustexts.h"

#include "model/diskimage.h"
#include "model/filetypes.h"

std::string LinesInfoText(const TSpectrumFile& file, const TBlockSelection& selection) {
    // With one row or none selected the total shows, so a single selection still reads "N lines".
    if (selection.Count() > 1) return std::to_string(selection.Count()) + " selected";
    return std::to_string(file.Count()) + " lines";
}

std::string ModifiedInfoText(const TSpectrumFile& file) { return file.Modified() ? "modified" : ""; }

std::string FileTypeInfoText(TFileTypeId fileType) {
    const TFileTypeEntry& entry = FileTypeEntry(fileType);
    // A type listing no extensions gets an empty text; otherwise only its first extension is
    // shown.
    if (entry.extensions.empty()) return {};
    return "*." + entry.extensions.front() + "-file";
}

std::string DiskInfoText(const TSpectrumFile& file) {
    return file.DiskImage() ? file.DiskImage()->LoadedText() : std::string();
}

std::string CaptionText(const TSpectrumFileName& name, const std::string& shownName,
                        bool modified) {
    std::string caption = kProgramCaption;
    // Named and modified gives "Tapeloom    [*name]"; unnamed and modified moves the star to the
    // front, "*Tapeloom    ".
    if (name.HasName())
        caption += std::string("[") + (modified ? "*" : "") + shownName + "]";
    else if (modified)
        caption.insert(0, "*");
    return caption;
}

std::string TipText(std::string_view hint) {
    std::string tip(hint);
    // Only an ASCII lower-case first letter is raised; any other first character stays as it is.
    if (!tip.empty() && tip[0] >= 'a' && tip[0] <= 'z')
        tip[0] = static_cast<char>(tip[0] - 'a' + 'A');
    return tip;
}
