// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GUI-free half of the block selection dialog, its thumbnail view and
// the progress window: which blocks count as pictures, which may be picked,
// the captions, sizes and percentages they show.

#include "model/blocktypes.h"
#include "model/spectrumfile.h"

#include <cstdint>
#include <string>
#include <vector>

// Thumbnail cell size and spacing of the visual blocks view.
inline constexpr int kVisualIconWidth = 120;
inline constexpr int kVisualIconHeight = 96;
inline constexpr int kVisualSpacingWidth = 8;
inline constexpr int kVisualSpacingHeight = 4;
// The spacing the selection dialog gives its view at the small display size.
inline constexpr int kSelectDialogSpacingWidth = 16;
inline constexpr int kSelectDialogSpacingHeight = 20;

// A block is visual when it holds (or expands to) a standard screen or its
// type is one of visualTypes.
bool IsVisualBlock(const TSpectrumFile& file, int index, const TBlockTypeSet& visualTypes);
// The indices of the visual blocks in list order.
std::vector<int> VisualBlockIndices(const TSpectrumFile& file, const TBlockTypeSet& visualTypes);
// The blocks the preview draws as pictures (screens of every drawn kind,
// picture files, character maps, tiles), in list order: the picture gallery.
std::vector<int> PictureBlockIndices(const TSpectrumFile& file);
// "0001 name": the block's four-digit number, a blank and its name text.
std::string VisualItemCaption(const TSpectrumFile& file, int index);
// Whether a row may be picked: any row when typeSet is empty, else a row of
// one of its types or one holding a standard screen.
bool IsAcceptableBlock(const TSpectrumFile& file, int index, const TBlockTypeSet& typeSet);

struct TVisualViewSizes {
    int iconWidth;
    int iconHeight;
    int spacingWidth;
    int spacingHeight;
};
// The selection dialog's thumbnail sizes at display size factor f (1, 1.5, 2).
TVisualViewSizes SelectDialogViewSizes(double factor);

// Where a thumbnail is drawn in its cell: centred, never left of or above it.
struct TCellOffset {
    int x;
    int y;
};
TCellOffset CentredOffset(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight);

// The size a picture is shown at in a room, as the preview shows it: enlarged
// by a whole factor (so pixels stay square and sharp) or reduced to fit, never
// below one pixel.
struct TShownSize {
    int width;
    int height;
};
TShownSize FittedPictureSize(int roomWidth, int roomHeight, int pictureWidth, int pictureHeight);

// The progress window's arithmetic and stop flag, without the window.
class TProgressState {
  public:
    void Start(std::int64_t maximum, bool allowStop);
    // The percentage shown at position.
    int Percent(std::int64_t position) const;
    // title + " (" + percent + " %)"
    std::string Caption(const std::string& title, std::int64_t position) const;
    bool StopAllowed() const { return allowStop_; }
    bool Stopped() const { return stopped_; }
    void RequestStop() { stopped_ = true; }

  private:
    std::int64_t divisor_ = 1;
    bool allowStop_ = false;
    bool stopped_ = false;
};
