// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of a CP/M-style (+3DOS, PCW, CPC) directory: its 8.3 name with the
// attribute bits taken off, its attributes and the user area it lives in.

#include "commondiskfile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::size_t kDSKNameSize = 11; // 8 name + 3 extension characters

class TDSKFile : public Tcommondiskfile {
  public:
    std::unique_ptr<Tcommondiskfile> Clone() const override {
        return std::make_unique<TDSKFile>(*this);
    }

    std::string name = std::string(kDSKNameSize, ' ');
    bool readOnly = false;
    bool system = false;
    bool archive = false;
    int user = 0;
    // The directory slots of the file's entries as read, so that a file
    // saved unchanged keeps its entries where and as they were.
    std::vector<int> slots;

    // The 8 name characters trimmed, then "." and the trimmed extension when there is one.
    std::string DisplayName() const;
    // "R"/".", "H"/".", "A"/"." for read-only, system and archive.
    std::string AttributeText() const;
    // Reads "R" as read-only, "H" or "S" as system, "A" or "B" as archive.
    void SetAttributes(std::string_view text);
    // The 12-byte name record of header blocks: 8 name characters, ".", 3 extension characters.
    std::array<std::uint8_t, 12> NameRecord() const;
    // The name from a display name ("NAME.EXT"), upper case, padded with spaces.
    static std::string DiskNameOf(std::string_view displayName);
};
