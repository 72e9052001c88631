// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file attributes dialog without its window: three boxes, read-only (R),
// hidden (H) and archive (A), ticked from an attribute text and each enabled
// or not; confirming rebuilds the text from the enabled, ticked boxes.

#include <string>
#include <string_view>

struct TFileAttributeBox {
    bool ticked = false;
    bool enabled = true;
};

struct TFileAttributes {
    TFileAttributeBox readOnly;
    TFileAttributeBox hidden;
    TFileAttributeBox archive;
};

inline constexpr const char* kFileAttributesCaption = "Edit file attributes...";
inline constexpr const char* kFileAttributesLabel = "Select the file attributes:";
inline constexpr const char* kReadOnlyBoxCaption = "read-only (R)";
inline constexpr const char* kHiddenBoxCaption = "hidden (H)";
inline constexpr const char* kArchiveBoxCaption = "archive (A)";

// The boxes for an attribute text: each ticked when the text holds its letter.
TFileAttributes FileAttributesOf(std::string_view text, bool readOnlyEnabled, bool archiveEnabled,
                                 bool hiddenEnabled);
// The text OK gives: the letters of the enabled, ticked boxes in the order R, H, A.
std::string FileAttributesText(const TFileAttributes& boxes);
