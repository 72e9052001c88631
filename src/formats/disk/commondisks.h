#pragma once
// The disk image object a disk reader builds beside the block list. Concrete
// images (DSK, TR-DOS, MGT) derive from it.

class Tcommondiskimage {
public:
    virtual ~Tcommondiskimage() = default;
};
