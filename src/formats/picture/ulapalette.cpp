// SPDX-License-Identifier: GPL-3.0-or-later
// The shared ULAplus-capable colour palette.

#include "ulapalette.h"

#include "rgbaimage.h"

namespace {

// Index bits: 16 is BRIGHT, 8 is paper and 32 is FLASH; the low three bits are the colour.
constexpr int kColoursPerHalf = 8;
constexpr int kBrightOffset = 16;
constexpr int kPaperOffset = 8;
constexpr int kFlashOffset = 32;

// The default colours of BRIGHT 0 and BRIGHT 1, the same for ink, paper and both FLASH halves.
constexpr std::array<std::uint32_t, kColoursPerHalf> kNormal = {
    PackRgb(0, 0, 0),   PackRgb(0, 0, 160),   PackRgb(220, 0, 0),   PackRgb(228, 0, 180),
    PackRgb(0, 212, 0), PackRgb(0, 212, 212), PackRgb(208, 208, 0), PackRgb(200, 200, 200)};
constexpr std::array<std::uint32_t, kColoursPerHalf> kBright = {
    PackRgb(0, 0, 0),   PackRgb(0, 0, 172),   PackRgb(240, 0, 0),   PackRgb(252, 0, 220),
    PackRgb(0, 240, 0), PackRgb(0, 252, 252), PackRgb(252, 252, 0), PackRgb(252, 252, 252)};

} // namespace

std::uint32_t UlaPlusByteToRgb(std::uint8_t colour) {
    // Packs 3 bits of green and red and 2 of blue into the top of each channel, so 0xFF gives red
    // 224, green 224 and blue 192.
    std::uint32_t green = (colour >> 5) & 7;
    std::uint32_t red = (colour >> 2) & 7;
    std::uint32_t blue = colour & 3;
    return PackRgb(red << 5, green << 5, blue << 6);
}

std::uint8_t RgbToUlaPlusByte(std::uint32_t rgb) {
    // Keeps only the top bits of each channel, so a channel of 200 becomes level 6, shown again as
    // 192.
    return static_cast<std::uint8_t>(((GreenOf(rgb) >> 5) << 5) | ((RedOf(rgb) >> 5) << 2) |
                                     (BlueOf(rgb) >> 6));
}

const TPaletteColours& DefaultPaletteColours() {
    // Built once on the first call. Bit 4 of the index picks bright and index % 8 picks the
    // colour, so ink, paper and both FLASH halves repeat the same eight.
    static const TPaletteColours colours = [] {
        TPaletteColours table{};
        for (int index = 0; index < kPaletteSize; ++index) {
            bool bright = (index & kBrightOffset) != 0;
            table[static_cast<std::size_t>(index)] =
                (bright ? kBright : kNormal)[static_cast<std::size_t>(index % kColoursPerHalf)];
        }
        return table;
    }();
    return colours;
}

TPaletteColours PaletteFromUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize> bytes) {
    TPaletteColours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = UlaPlusByteToRgb(bytes[i]);
    return colours;
}

// A new palette starts with the default colours and ULAplus mode off.
TULAColorPalette::TULAColorPalette() : colours_(DefaultPaletteColours()) {}

void TULAColorPalette::BeginUpdate() {
    // Only the outermost BeginUpdate fires OnChangePending, so nested updates give one
    // notification pair.
    if (updateCounter_++ == 0 && OnChangePending) OnChangePending();
}

void TULAColorPalette::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (updateCounter_ == 0) return;
    if (--updateCounter_ == 0 && OnChanged) OnChanged();
}

void TULAColorPalette::ResetToDefault() {
    // Notifies even when the palette already is the default.
    TPaletteUpdate update(*this);
    colours_ = DefaultPaletteColours();
    ulaPlusMode_ = false;
}

void TULAColorPalette::SetUlaPlusMode(bool on) {
    // No notification when the mode is unchanged.
    if (on == ulaPlusMode_) return;
    TPaletteUpdate update(*this);
    ulaPlusMode_ = on;
}

std::uint32_t TULAColorPalette::GetColor(int index) const {
    if (index < 0 || index >= kPaletteSize) return 0;
    return colours_[static_cast<std::size_t>(index)];
}

void TULAColorPalette::SetUlaPlusColor(int index, std::uint8_t colour) {
    if (index < 0 || index >= kPaletteSize) return;
    TPaletteUpdate update(*this);
    colours_[static_cast<std::size_t>(index)] = UlaPlusByteToRgb(colour);
}

void TULAColorPalette::SetColor(bool flash, bool bright, bool paper, int colour,
                                std::uint32_t rgb) {
    if (colour < 0 || colour >= kColoursPerHalf) return;
    // For example, bright paper colour 3 is 16 + 8 + 3 = 27.
    int index = (flash ? kFlashOffset : 0) + (bright ? kBrightOffset : 0) +
                (paper ? kPaperOffset : 0) + colour;
    TPaletteUpdate update(*this);
    // The top byte is dropped so stored entries hold only RGB.
    colours_[static_cast<std::size_t>(index)] = rgb & 0xFFFFFF;
}

void TULAColorPalette::LoadUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize> bytes) {
    TPaletteUpdate update(*this);
    colours_ = PaletteFromUlaPlusBytes(bytes);
}

void TULAColorPalette::LoadColors(const TPaletteColours& colours) {
    TPaletteUpdate update(*this);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours_[i] = colours[i] & 0xFFFFFF;
}

TUlaPlusBytes TULAColorPalette::ExportUlaPlusBytes() const {
    TUlaPlusBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = RgbToUlaPlusByte(colours_[i]);
    return bytes;
}

void TULAColorPalette::SnapToUlaPlus() {
    TPaletteUpdate update(*this);
    for (std::uint32_t& colour : colours_)
        colour = UlaPlusByteToRgb(RgbToUlaPlusByte(colour));
    ulaPlusMode_ = true;
}

bool TULAColorPalette::IsDefault() const {
    // Compares colours only; ULAplus mode plays no part.
    return colours_ == DefaultPaletteColours();
}

TULAColorPalette& SharedPalette() {
    static TULAColorPalette palette;
    return palette;
}
