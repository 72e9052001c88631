// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk every disk writer shares: geometry from the blocks, the kept image
// or a new blank one, header/body pairs collected into disk files, and the
// format's layout on a copy of the image. The kept image is never changed;
// the caller may adopt the laid-out image once the save succeeded.

#include "collectedfilelist.h"
#include "commondiskimage.h"
#include "diskgeometry.h"
#include "diskmessages.h"
#include "model/formatcontract.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kReplaceImageQuestion =
    "There is already an image loaded that does not match to the\r\nnew disk parameters in the "
    "blocks list. Proceeding will erase the loaded image\r\nstructure. Do you want to continue?";

struct TLayoutResult {
    TDiskCode code = TDiskCode::Ok;
    long long first = 0; // the numbers of messages 22 and 23
    long long second = 0;
};

// A standard disk of a format and how the user knows it.
struct TBlankDisk {
    TDiskGeometry geometry;
    std::string name; // "+3 disk (180K, single-sided)"
};

// What a disk format plugs into the shared walk.
class TDiskWriterFormat {
  public:
    virtual ~TDiskWriterFormat() = default;
    // The standard blank disks of the format, smallest first: files from a
    // list without a disk of this format go on the first that holds them.
    virtual std::vector<TBlankDisk> BlankDisks() const { return {}; }
    // Format-specific checks of geometry read from the blocks (the format text among them).
    virtual bool AcceptsGeometry(const TDiskGeometry& geometry) const = 0;
    // Whether a kept image belongs to this format.
    virtual bool IsOwnImage(const Tcommondiskimage& image) const = 0;
    // A blank disk shaped by the blocks; nullptr when the geometry cannot be built.
    virtual std::unique_ptr<Tcommondiskimage> NewBlankImage(const TDiskGeometry& geometry,
                                                            const TSpectrumFile& file) const = 0;
    virtual bool IsHeaderType(int type) const = 0;
    // Takes the header at headerIndex and its body into files; nextIndex is
    // where the walk goes on. Returns 0 or a disk message code.
    virtual TDiskCode CollectFile(const TSpectrumFile& file, int headerIndex,
                                  Tcollectedfilelist& files, int& nextIndex) const = 0;
    // The name that must be unique on the disk.
    virtual std::string DiskNameOf(const Tcommondiskfile& file) const = 0;
    // Puts the files on the image (a private copy) and its directory.
    virtual TLayoutResult LayOut(Tcommondiskimage& image,
                                 const Tcollectedfilelist& files) const = 0;
};

struct TDiskWriteOutcome {
    TDiskCode code = TDiskCode::Ok;
    std::string message;
    bool notConvertible = false;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<Tcommondiskimage> image; // the image as written, on success
};

// Runs the walk over file's blocks. prompt answers the question about a kept
// image that does not match the blocks; without one the blocks win.
// A disk writer's outcome as the format table's writers report it: on
// success the bytes go to out and the laid-out image travels with the result.
TFormatResult DiskWriteResult(TDiskWriteOutcome outcome, TByteBuffer& out);

TDiskWriteOutcome RunDiskWriter(const TSpectrumFile& file, const TDiskWriterFormat& format,
                                TPrompt* prompt);

// The header/body walk alone (for formats without an image): the files of
// the list in order; 0 or a disk message code.
TDiskCode CollectDiskFiles(const TSpectrumFile& file, const TDiskWriterFormat& format,
                           Tcollectedfilelist& files, bool& notConvertible);

// Whether a block type is a data block a header must claim.
bool IsDiskBodyType(int type);
