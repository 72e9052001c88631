// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrumfilename.h"

#include "filetypes.h"

// Runs the OnChange callback only when one is set; each setter below reaches it only after its
// field has changed.
void TSpectrumFileName::Changed() {
    if (OnChange) OnChange();
}

// An equal name returns early without notifying; a new name also replaces the type with the one
// FileTypeOfName gives, dropping any type set earlier by SetFileType.
void TSpectrumFileName::SetFileName(std::string_view name) {
    if (name == fileName_) return;
    fileName_ = name;
    fileType_ = FileTypeOfName(fileName_);
    Changed();
}

void TSpectrumFileName::SetFileType(TFileTypeId type) {
    if (type == fileType_) return;
    fileType_ = type;
    Changed();
}

void TSpectrumFileName::SetFromArchive(bool fromArchive) {
    if (fromArchive == fromArchive_) return;
    fromArchive_ = fromArchive;
    Changed();
}

// Unlike the setters, always notifies, even when all three values are unchanged.
void TSpectrumFileName::Assign(std::string_view name, bool fromArchive, TFileTypeId type) {
    fileName_ = name;
    fromArchive_ = fromArchive;
    fileType_ = type != 0 ? type : FileTypeOfName(fileName_);
    Changed();
}

bool TSpectrumFileName::NeedsSaveAs() const {
    return fileName_.empty() || fromArchive_ || fileType_ == 0;
}

bool TSpectrumFileName::HasName() const { return !fileName_.empty() && fileType_ != 0; }

// An archive name keeps only what follows its last '/', so "games/x.tap" shows as "[{ZIP}x.tap]".
std::string TSpectrumFileName::DisplayName() const {
    if (fileName_.empty()) return "[<noname>]";
    if (fromArchive_) {
        std::size_t slash = fileName_.find_last_of('/');
        return "[{ZIP}" + (slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1)) +
               "]";
    }
    return "[" + fileName_ + "]";
}
