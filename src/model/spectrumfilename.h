// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The current file's name, whether it came out of an archive, and its type.

#include "filetypes.h"

#include <functional>
#include <string>
#include <string_view>

class TSpectrumFileName {
public:
    const std::string& FileName() const { return fileName_; }
    bool FromArchive() const { return fromArchive_; }
    TFileTypeId FileType() const { return fileType_; }

    // Called after every change.
    std::function<void()> OnChange;

    void SetFileName(std::string_view name); // the type follows the extension
    void SetFileType(TFileTypeId type);
    void SetFromArchive(bool fromArchive);
    // type 0 takes the type from the name's extension.
    void Assign(std::string_view name, bool fromArchive, TFileTypeId type);

    // Plain Save must ask for a name.
    bool NeedsSaveAs() const;
    bool HasName() const;
    std::string DisplayName() const;

private:
    void Changed();

    std::string fileName_;
    bool fromArchive_ = false;
    TFileTypeId fileType_ = ftNone;
};
