// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of every readable type, one without an extension, and a hobeta name
// of a type letter the table has no extension for: a fuzz input picks one, so
// that its bytes go through each reader and the identification by content.

#include "formats/formattable.h"

#include <string>
#include <vector>

inline const std::vector<std::string>& ReadableFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"noextension", "x.$m"};
        for (const TFormatDescriptor& format : FormatTable())
            if (format.reader)
                for (const std::string& extension : FileTypeEntry(format.fileType).extensions)
                    all.push_back("x." + extension);
        return all;
    }();
    return names;
}
