// SPDX-License-Identifier: GPL-3.0-or-later
// The palette editor's session over the shared palette.

#include "editors/paletteeditor.h"

#include "editors/colournames.h"
#include "formats/picture/rgbaimage.h"

#include <algorithm>

namespace {

constexpr int kGreenShift = 5;
constexpr int kRedShift = 2;
constexpr int kThreeBits = 7;
constexpr int kTwoBits = 3;
constexpr int kPaperOffset = 8;

} // namespace

// Example: byte 182 (binary 10110110) gives red (182>>2)&7 = 5, green 182>>5 = 5 and blue 182&3 =
// 2.
TUlaPlusComponents SplitUlaPlusByte(std::uint8_t colour) {
    return {(colour >> kRedShift) & kThreeBits, (colour >> kGreenShift) & kThreeBits,
            colour & kTwoBits};
}

// Out-of-range parts are clamped, not rejected: red 9 becomes 7. Joining (5, 5, 2) gives 160+20+2
// = 182, undoing SplitUlaPlusByte.
std::uint8_t JoinUlaPlusComponents(const TUlaPlusComponents& components) {
    const int red = std::clamp(components.red, 0, kUlaPlusRedMaximum);
    const int green = std::clamp(components.green, 0, kUlaPlusGreenMaximum);
    const int blue = std::clamp(components.blue, 0, kUlaPlusBlueMaximum);
    return static_cast<std::uint8_t>((green << kGreenShift) | (red << kRedShift) | blue);
}

// No range check is made. Example: CLUT 2, colour 3, paper gives 32+8+3 = 43.
int PaletteEntryOf(int clut, int colour, bool paper) {
    return clut * kUlaPlusEntriesPerClut + (paper ? kPaperOffset : 0) + colour;
}

// Undoes PaletteEntryOf for entries 0..63: 43 gives CLUT 43/16 = 2, colour 43%8 = 3, and paper
// because 43%16 = 11 is at least 8.
TPaletteButton PaletteButtonOf(int entry) {
    return {entry / kUlaPlusEntriesPerClut, entry % kColoursPerRow,
            (entry % kUlaPlusEntriesPerClut) >= kPaperOffset};
}

// The saved colours and mode are taken in the initialiser list, before the lines below change
// them.
TPaletteEditorSession::TPaletteEditorSession(TULAColorPalette& shared,
                                             std::span<const std::uint8_t, kPaletteSize> bytes)
    : shared_(shared), savedColours_(shared.Colors()), savedUlaPlusMode_(shared.UlaPlusMode()) {
    TPaletteUpdate update(shared_);
    shared_.SetUlaPlusMode(true);
    shared_.LoadUlaPlusBytes(bytes);
}

TPaletteEditorSession::~TPaletteEditorSession() {
    TPaletteUpdate update(shared_);
    shared_.LoadColors(savedColours_);
    shared_.SetUlaPlusMode(savedUlaPlusMode_);
}

// An out-of-range entry leaves the previous selection in place.
void TPaletteEditorSession::SelectEntry(int entry) {
    if (entry >= 0 && entry < kPaletteSize) selected_ = entry;
}

std::uint8_t TPaletteEditorSession::EntryByte(int entry) const {
    // The byte is worked out again from the RGB colour the palette holds, not stored by the
    // session.
    return RgbToUlaPlusByte(shared_.GetColor(entry));
}

std::uint32_t TPaletteEditorSession::SelectedColour() const {
    return shared_.GetColor(selected_);
}

void TPaletteEditorSession::SetSelectedByte(std::uint8_t colour) {
    shared_.SetUlaPlusColor(selected_, colour);
    // The flag is set even when the byte written equals the old one.
    changed_ = true;
}

void TPaletteEditorSession::SetComponents(const TUlaPlusComponents& components) {
    SetSelectedByte(JoinUlaPlusComponents(components));
}

void TPaletteEditorSession::SetFromRgb(int red, int green, int blue) {
    // Each part is clamped to 0..255 before packing, then RgbToUlaPlusByte maps the colour to a
    // ULAplus byte.
    SetSelectedByte(
        RgbToUlaPlusByte(PackRgb(static_cast<std::uint32_t>(std::clamp(red, 0, 255)),
                                 static_cast<std::uint32_t>(std::clamp(green, 0, 255)),
                                 static_cast<std::uint32_t>(std::clamp(blue, 0, 255)))));
}

std::string TPaletteEditorSession::CurrentColourText() const {
    const std::uint32_t colour = SelectedColour();
    const TNamedColour& name =
        NearestNamedColour(static_cast<int>(RedOf(colour)), static_cast<int>(GreenOf(colour)),
                           static_cast<int>(BlueOf(colour)));
    return "Current color: [" + std::string(name.name) + "]";
}

bool TPaletteEditorSession::ExportTo(bool confirmed,
                                     std::span<std::uint8_t, kPaletteSize> bytes) const {
    // bytes stay untouched when the edit was not confirmed or nothing was changed.
    if (!confirmed || !changed_) return false;
    const TUlaPlusBytes edited = shared_.ExportUlaPlusBytes();
    std::copy(edited.begin(), edited.end(), bytes.begin());
    return true;
}
