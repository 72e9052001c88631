// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one 64-entry colour palette, read by every picture rendering.
// Entry index = FLASH*32 + BRIGHT*16 + (8 for paper) + colour 0..7, which is
// also the ULAplus index CLUT*16 + ink or CLUT*16 + 8 + paper. Colours keep
// red in bits 0-7, green in 8-15 and blue in 16-23.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

inline constexpr int kPaletteSize = 64;
inline constexpr int kUlaPlusPaletteBlockSize = 64;

using TPaletteColours = std::array<std::uint32_t, kPaletteSize>;
using TUlaPlusBytes = std::array<std::uint8_t, kPaletteSize>;

// A ULAplus colour byte: bits 7-5 green, 4-2 red, 1-0 blue; no low bits filled.
std::uint32_t UlaPlusByteToRgb(std::uint8_t colour);
std::uint8_t RgbToUlaPlusByte(std::uint32_t rgb);
// Palette entries of an attribute byte's ink and paper.
inline constexpr int InkEntry(std::uint8_t attribute) {
    return (attribute & 7) | ((attribute >> 2) & 0x30);
}
inline constexpr int PaperEntry(std::uint8_t attribute) {
    return ((attribute >> 2) & 0x30) | ((attribute >> 3) & 7) | 8;
}
const TPaletteColours& DefaultPaletteColours();
// The colours 64 ULAplus bytes stand for.
TPaletteColours PaletteFromUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize> bytes);

class TULAColorPalette {
  public:
    TULAColorPalette();

    // Fired when the update counter leaves 0 and when it returns to 0.
    std::function<void()> OnChangePending;
    std::function<void()> OnChanged;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCounter() const { return updateCounter_; }

    void ResetToDefault();
    bool UlaPlusMode() const { return ulaPlusMode_; }
    void SetUlaPlusMode(bool on);
    std::uint32_t GetColor(int index) const; // 0 outside 0..63
    const TPaletteColours& Colors() const { return colours_; }
    void SetUlaPlusColor(int index, std::uint8_t colour);
    void SetColor(bool flash, bool bright, bool paper, int colour, std::uint32_t rgb);
    void LoadUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize> bytes);
    void LoadColors(const TPaletteColours& colours);
    TUlaPlusBytes ExportUlaPlusBytes() const;
    // Every entry to the nearest colour ULAplus can show; switches ULAplus mode on.
    void SnapToUlaPlus();
    bool IsDefault() const;

  private:
    TPaletteColours colours_;
    bool ulaPlusMode_ = false;
    int updateCounter_ = 0;
};

// The shared instance, created on first use.
TULAColorPalette& SharedPalette();

// Brackets one change of a palette by its update counter.
class TPaletteUpdate {
  public:
    explicit TPaletteUpdate(TULAColorPalette& palette) : palette_(palette) {
        palette_.BeginUpdate();
    }
    ~TPaletteUpdate() { palette_.EndUpdate(); }
    TPaletteUpdate(const TPaletteUpdate&) = delete;
    TPaletteUpdate& operator=(const TPaletteUpdate&) = delete;

  private:
    TULAColorPalette& palette_;
};
