// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the block list needs of a loaded disk image. The disk formats own the
// concrete images (DSK, TR-DOS, MGT); the list only keeps one beside its
// blocks so that a save can lay new files out around the units of kept ones.

#include <string>

class TDiskImage {
public:
    virtual ~TDiskImage() = default;
    // "DSK-image loaded", "TRD-image loaded", "MGT-image loaded" or "IMG-image loaded".
    virtual std::string LoadedText() const = 0;
};
