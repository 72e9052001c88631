// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The palette editor without its window: while a session is open the shared
// palette shows the 64 entries being edited (in ULAplus mode), so every
// picture drawn meanwhile shows them; closing the session, confirmed or not,
// puts the shared palette back as it was. The session keeps the selected
// entry and whether anything was changed.

#include "formats/picture/ulapalette.h"

#include <cstdint>
#include <span>
#include <string>

inline constexpr int kUlaPlusClutCount = 4;
inline constexpr int kUlaPlusEntriesPerClut = 16;
inline constexpr int kColoursPerRow = 8;
inline constexpr int kUlaPlusRedMaximum = 7;
inline constexpr int kUlaPlusGreenMaximum = 7;
inline constexpr int kUlaPlusBlueMaximum = 3;

// A ULAplus colour byte split into its parts: red bits 4-2, green bits 7-5,
// blue bits 1-0.
struct TUlaPlusComponents {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const TUlaPlusComponents&) const = default;
};
TUlaPlusComponents SplitUlaPlusByte(std::uint8_t colour);
// green*32 + red*4 + blue, each part held to its range first.
std::uint8_t JoinUlaPlusComponents(const TUlaPlusComponents& components);

// The palette entry of a grid button: CLUT*16 + colour for ink, + 8 for paper.
int PaletteEntryOf(int clut, int colour, bool paper);
struct TPaletteButton {
    int clut = 0;
    int colour = 0;
    bool paper = false;
};
TPaletteButton PaletteButtonOf(int entry);

class TPaletteEditorSession {
  public:
    // Saves the shared palette's colours and mode, switches it to ULAplus mode
    // and shows bytes in it. Entry 0 is selected, nothing is changed yet.
    TPaletteEditorSession(TULAColorPalette& shared,
                          std::span<const std::uint8_t, kPaletteSize> bytes);
    // Puts the saved colours and mode back, whatever happened.
    ~TPaletteEditorSession();
    TPaletteEditorSession(const TPaletteEditorSession&) = delete;
    TPaletteEditorSession& operator=(const TPaletteEditorSession&) = delete;

    int SelectedEntry() const { return selected_; }
    void SelectEntry(int entry); // ignored outside 0..63
    std::uint8_t EntryByte(int entry) const;
    std::uint8_t SelectedByte() const { return EntryByte(selected_); }
    TUlaPlusComponents Components() const { return SplitUlaPlusByte(SelectedByte()); }
    std::uint32_t SelectedColour() const; // red in bits 0-7, as the palette keeps it

    // The selected entry takes the byte the components make; sets the changed flag.
    void SetComponents(const TUlaPlusComponents& components);
    // The selected entry takes the nearest ULAplus colour of (red, green, blue);
    // sets the changed flag.
    void SetFromRgb(int red, int green, int blue);
    bool Changed() const { return changed_; }

    // "Current color: [" + the nearest colour name + "]".
    std::string CurrentColourText() const;

    // The result for the caller: with confirmed set and something changed,
    // bytes take the 64 entries as ULAplus bytes; returns whether they did.
    bool ExportTo(bool confirmed, std::span<std::uint8_t, kPaletteSize> bytes) const;

  private:
    void SetSelectedByte(std::uint8_t colour);

    TULAColorPalette& shared_;
    TPaletteColours savedColours_;
    bool savedUlaPlusMode_;
    int selected_ = 0;
    bool changed_ = false;
};
