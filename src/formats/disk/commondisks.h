#pragma once
// The disk image object a disk reader builds beside the block list. Concrete
// images (DSK, TR-DOS, MGT) derive from it.

#include <string>

class Tcommondiskimage {
public:
    virtual ~Tcommondiskimage() = default;
    // "DSK-image loaded", "TRD-image loaded", "MGT-image loaded" or "IMG-image loaded".
    virtual std::string LoadedText() const = 0;
};
