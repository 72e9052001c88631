// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrumblockimages.h"

#include "model/blocktypes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// What is drawn on a family's coloured tile. Each glyph is drawn on a 16 x 16
// grid and scaled, so the three sizes look alike.
enum class TGlyph {
    // Also the glyph of kUnused. DrawGlyph draws nothing for it, and DrawIcon checks for it to
    // fade the tile, so such types show as a pale empty square.
    None,
    Tag,        // headers: a luggage tag naming the file that follows
    Bars,       // data: a stack of bytes
    Columns,    // sections of an exploded memory block
    Plus,       // additions that extend the block before them
    Chip,       // RAM pages
    LetterR,    // machine state: registers, ports, paging
    Wave,       // recorded or generated tape signals
    SquareWave, // pulse-level tape items
    Arrow,      // tape flow control: groups, jumps, loops, calls
    Lines,      // texts and messages stored on a tape
    LetterI,    // information items
    Sheet,      // file information items
    TextSheet,  // text documents
    Chevrons,   // skip marker
    LetterP,    // POKEs and trainers
    Frame,      // pictures and screens
    Disk,       // disk image descriptions
    Stack,      // META BLOCK: a range of blocks in one
};

// A tile colour and the glyph drawn on it. Some families share a glyph and differ only in colour:
// Tag for tape and drive headers, Chip for RAM pages and tape snapshots, Wave for tape signals and
// other machines. kTapeSnapshot and kTapeSignal share a colour and differ only in glyph.
struct TIconFamily {
    QRgb colour;
    TGlyph glyph;
};

namespace family {
// The family of every type for which BlockTypeHasFormat is false, unless a composer-only range
// claims the type first.
constexpr TIconFamily kUnused{0xFFB0B0B0, TGlyph::None};
constexpr TIconFamily kTapeHeader{0xFF2F6FD0, TGlyph::Tag};
constexpr TIconFamily kDriveHeader{0xFF5B4BC4, TGlyph::Tag};
constexpr TIconFamily kSection{0xFF6C9A2A, TGlyph::Columns};
constexpr TIconFamily kData{0xFF2E9A48, TGlyph::Bars};
constexpr TIconFamily kAddition{0xFF1E8C7E, TGlyph::Plus};
constexpr TIconFamily kRamPage{0xFFE07B1F, TGlyph::Chip};
constexpr TIconFamily kMachineState{0xFFB5521B, TGlyph::LetterR};
// The same colour as kTapeSignal, set apart by the Chip glyph.
constexpr TIconFamily kTapeSnapshot{0xFF8A44B0, TGlyph::Chip};
constexpr TIconFamily kTapeSignal{0xFF8A44B0, TGlyph::Wave};
constexpr TIconFamily kTapeFlow{0xFFA03C8C, TGlyph::Arrow};
constexpr TIconFamily kTapeText{0xFF7A5AA8, TGlyph::Lines};
constexpr TIconFamily kPulses{0xFFC0407A, TGlyph::SquareWave};
constexpr TIconFamily kInfo{0xFF6E7781, TGlyph::LetterI};
constexpr TIconFamily kFileInfo{0xFF3F4A57, TGlyph::Sheet};
constexpr TIconFamily kSkip{0xFF8C8C8C, TGlyph::Chevrons};
constexpr TIconFamily kPoke{0xFF1F9BBF, TGlyph::LetterP};
constexpr TIconFamily kDocument{0xFFA0785A, TGlyph::TextSheet};
constexpr TIconFamily kPicture{0xFFD03838, TGlyph::Frame};
constexpr TIconFamily kDiskInfo{0xFF4A6E8A, TGlyph::Disk};
constexpr TIconFamily kMetaBlock{0xFFD9A514, TGlyph::Stack};
constexpr TIconFamily kOtherMachine{0xFF4F8F8F, TGlyph::Wave};
// Types only the composer offers: they build ordinary blocks.
constexpr TIconFamily kLoaderTemplate{0xFF2F6FD0, TGlyph::Arrow};
// Uses the tape header's colour, like kLoaderTemplate, so composer templates look related to the
// headers they build.
constexpr TIconFamily kBasicCode{0xFF2F6FD0, TGlyph::TextSheet};
} // namespace family

// An inclusive range of type ids, compared with >= and <= in FamilyOf, so a single type is written
// with first equal to last.
struct TFamilyRange {
    TBlockTypeId first;
    TBlockTypeId last;
    TIconFamily family;
};

// The first range holding a type decides its family; single types that sit
// inside a wider range come first.
// clang-format off
constexpr TFamilyRange kFamilyRanges[] = {
    {btProgramHeader, btScreenHeader, family::kTapeHeader},
    {btBrokenHeader, btBrokenHeader, family::kTapeHeader},
    {btCustomHeader, btCustomHeader, family::kTapeHeader},
    {btPrintHeader, btPrintHeader, family::kDriveHeader},
    {btMicrodriveProgramHeader, btPlus3Headerless, family::kDriveHeader},
    {btTrDosProgramHeader, btTrDosPrintHeader, family::kDriveHeader},
    {btMgtProgramHeader, btMgtSamFileHeader, family::kDriveHeader},
    {btFirstSection, btLastSection, family::kSection},
    {btStandardData, btFragmentData, family::kData},
    {btExtendedData, btExtendedFragmentData, family::kData},
    {btPureDataAddition, btPureDataAddition, family::kAddition},
    {btTurboDataAddition, btTurboDataAddition, family::kAddition},
    {btRamPage0, btRamPage7, family::kRamPage},
    {btRamPage8, btRamPage63, family::kRamPage},
    {btVersionInfo, btVersionInfo, family::kFileInfo},
    {btFileType, btFileInfo, family::kFileInfo},
    {btCreatorData, btLinkedDiskData, family::kMachineState},
    {btBeta128Data, btCovox, family::kMachineState},
    {btPort1FFD, btPortEFF7, family::kMachineState},
    {btPagedRamBanks, btTimexRamPage, family::kMachineState},
    {btUlaPlusPalette, btUlaPlusRegisters, family::kMachineState},
    {btPortFF, btPortFF, family::kMachineState},
    {btStopTape, btStopTape, family::kTapeFlow},
    {btGroupStart, btStopTapeIn48k, family::kTapeFlow},
    {btToneSampleData, btC64TurboData, family::kTapeSignal},
    {btCswRecording, btSetSignalLevel, family::kTapeSignal},
    {btText, btMessage, family::kTapeText},
    {btDescription, btDescription, family::kTapeText},
    {btBrowsePoint, btBrowsePoint, family::kTapeText},
    {btPulseTextSequence, btPulseDataStream, family::kPulses},
    {btArchiveInfo, btCustomInfo, family::kInfo},
    {btInstructions, btInstructions, family::kInfo},
    {btSnapshotData, btSnapshotData, family::kTapeSnapshot},
    {btSkip, btSkip, family::kSkip},
    {btPokeTrainerList, btTrainerPoke, family::kPoke},
    {btOldQuillpadText, btOldQuillpadText, family::kDocument},
    {btQuillpadText, btQuillpadText, family::kDocument},
    {btPictureData, btScreenWithBorder, family::kPicture},
    {btImageFormat, btTransparentCharMap, family::kPicture},
    {btTimexHiColourScreen, btTimexHiResScreen, family::kPicture},
    {btBifrostCtile, btIfliScreen, family::kPicture},
    {btNirvanaWtile, btNirvanaWtile, family::kPicture},
    {btDiskCreatorData, btDiskSpecificationFat, family::kDiskInfo},
    {btMetaBlock, btMetaBlock, family::kMetaBlock},
    {btMsxHeader, btExceptionRuleBlock, family::kOtherMachine},
};
// clang-format on

// The composer's templates, which have no format of their own.
constexpr TFamilyRange kComposerOnlyRanges[] = {
    {btUnused76, btUnused79, family::kLoaderTemplate},
    {btUnused275, btUnused276, family::kBasicCode},
};

// Picks a type's family in three steps. Composer-only ranges are tested first. Then types without
// a format get kUnused. Then the first range in kFamilyRanges that contains the type wins. For
// example, btSkip has no composer range; if it has a format, its own one-type range gives kSkip.
TIconFamily FamilyOf(TBlockTypeId type) {
    for (const TFamilyRange& range : kComposerOnlyRanges)
        if (type >= range.first && type <= range.last) return range.family;
    // Comes after the composer check, so the composer's templates keep their families whatever
    // BlockTypeHasFormat says of them.
    if (!BlockTypeHasFormat(type)) return family::kUnused;
    for (const TFamilyRange& range : kFamilyRanges)
        if (type >= range.first && type <= range.last) return range.family;
    // A type that has a format but lies in no range still gets a visible tile, drawn as an
    // information item.
    return family::kInfo;
}

// Draws on the 16-unit grid that DrawIcon has already scaled. All glyphs use white ink. The tile
// colour paints "holes" over the white, such as the tag's eyelet, the chip's notch, the disk's
// shutter and the sheet's fold, so these look cut out. Each case sets its own pen and brush; cases
// that set nothing use the 1.6-wide round pen with no brush set here.
void DrawGlyph(QPainter& painter, TGlyph glyph, const QColor& tile) {
    const QColor ink(Qt::white);
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen thin(ink, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case TGlyph::None:
        break;
    case TGlyph::Tag: {
        // A five-point tag: the point at the left edge (x 2.5), with the body running to x 13.5
        // and from y 4 to y 12.
        const QPointF tag[] = {{2.5, 8}, {6, 4}, {13.5, 4}, {13.5, 12}, {6, 12}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(tag, 5);
        painter.setBrush(tile);
        // The eyelet sits near the pointed end and is filled with the tile colour, so it reads as
        // a hole through the tag.
        painter.drawEllipse(QPointF(6.3, 8), 1.3, 1.3);
        break;
    }
    case TGlyph::Bars:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Three filled bars 2.2 high with gaps of 1.7 (3, 6.9, 10.8). Their widths of 10, 7 and 9
        // make them look like uneven rows of bytes.
        painter.drawRect(QRectF(3, 3, 10, 2.2));
        painter.drawRect(QRectF(3, 6.9, 7, 2.2));
        painter.drawRect(QRectF(3, 10.8, 9, 2.2));
        break;
    case TGlyph::Columns:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // All three columns end at y 13 (5+8, 8+5, 3+10), so they stand on one baseline with
        // heights 8, 5 and 10.
        painter.drawRect(QRectF(3, 5, 2.4, 8));
        painter.drawRect(QRectF(6.8, 8, 2.4, 5));
        painter.drawRect(QRectF(10.6, 3, 2.4, 10));
        break;
    case TGlyph::Plus:
        // Flat caps make the strokes end exactly at 3.5 and 12.5, so the cross stays centred at
        // (8, 8).
        painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
        painter.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        break;
    case TGlyph::Chip:
        painter.setPen(thin);
        // Three pins on each side, at y 5.5, 8 and 10.5. They are drawn before the body so the
        // filled body (x 4.5 to 11.5) covers their inner round caps.
        for (double y : {5.5, 8.0, 10.5}) {
            painter.drawLine(QPointF(2.2, y), QPointF(4.5, y));
            painter.drawLine(QPointF(11.5, y), QPointF(13.8, y));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRect(QRectF(4.5, 3.5, 7, 9));
        painter.setBrush(tile);
        // A tile-coloured dot in the top-left corner of the chip body, like a pin-one mark.
        painter.drawEllipse(QPointF(6.5, 5.5), 0.9, 0.9);
        break;
    case TGlyph::LetterR: {
        QPainterPath path;
        path.moveTo(5, 13);
        path.lineTo(5, 3);
        path.lineTo(8.5, 3);
        // The bowl of the R. The arc's rect is centred at x 8.5, so the arc starts at (8.5, 3),
        // where the line just ended. It sweeps -180 degrees clockwise through the right side to
        // (8.5, 8), and the next line returns it to the stem.
        path.arcTo(QRectF(6, 3, 5, 5), 90, -180);
        path.lineTo(5, 8);
        path.moveTo(8.5, 8);
        path.lineTo(11.5, 13);
        // The miter join keeps the stem and bowl corners square, as in a printed letter.
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
        break;
    }
    case TGlyph::Wave: {
        QPainterPath path;
        path.moveTo(2, 8);
        // Three cubic humps across the tile, each starting and ending on y 8. The middle hump dips
        // below the line, the outer ones rise above it, and a short straight tail runs to x 14.
        path.cubicTo(3.5, 2, 5, 2, 5.5, 8);
        path.cubicTo(6.5, 14, 8, 14, 9, 8);
        path.cubicTo(10, 2, 11.5, 2, 12.5, 8);
        path.lineTo(14, 8);
        painter.drawPath(path);
        break;
    }
    case TGlyph::SquareWave: {
        // Two full pulses: high at y 4.5, low at y 11.5, each 3.5 units wide, with a low lead-in
        // and tail.
        const QPointF wave[] = {{2, 11.5}, {2, 4.5},    {5.5, 4.5},   {5.5, 11.5}, {9, 11.5},
                                {9, 4.5},  {12.5, 4.5}, {12.5, 11.5}, {14, 11.5}};
        painter.drawPolyline(wave, 9);
        break;
    }
    case TGlyph::Arrow: {
        // The shaft rises from the bottom and turns right to x 10. That end lies inside the head's
        // base (x 9.5 to 13.5), so shaft and head meet without a gap.
        const QPointF shaft[] = {{3.5, 12.5}, {3.5, 7}, {10, 7}};
        painter.drawPolyline(shaft, 3);
        const QPointF head[] = {{9.5, 3.5}, {13.5, 7}, {9.5, 10.5}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(head, 3);
        break;
    }
    case TGlyph::Lines:
        // Three stroked lines of lengths 10, 8 and 9, like lines of text.
        painter.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        painter.drawLine(QPointF(3, 8), QPointF(11, 8));
        painter.drawLine(QPointF(3, 11.5), QPointF(12, 11.5));
        break;
    case TGlyph::LetterI:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The dot, then a stem 2.2 wide centred on x 8. Next comes a short serif to the stem's
        // upper left, and a wider foot along the bottom.
        painter.drawEllipse(QPointF(8, 4), 1.5, 1.5);
        painter.drawRect(QRectF(6.9, 6.5, 2.2, 7));
        painter.drawRect(QRectF(5.5, 6.5, 2, 1.4));
        painter.drawRect(QRectF(5.5, 12.1, 5, 1.4));
        break;
    case TGlyph::Sheet:
    // Both cases draw a page with its top-right corner cut. The fold line is stroked in the tile
    // colour. TextSheet also gets three tile-coloured text lines across the page.
    case TGlyph::TextSheet: {
        const QPointF sheet[] = {{4, 2.5}, {9.5, 2.5}, {12.5, 5.5}, {12.5, 13.5}, {4, 13.5}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(sheet, 5);
        painter.setPen(QPen(tile, 1, Qt::SolidLine, Qt::FlatCap));
        const QPointF fold[] = {{9.5, 2.5}, {9.5, 5.5}, {12.5, 5.5}};
        painter.drawPolyline(fold, 3);
        if (glyph == TGlyph::TextSheet)
            for (double y : {7.5, 9.5, 11.5})
                painter.drawLine(QPointF(5.5, y), QPointF(11, y));
        break;
    }
    case TGlyph::Chevrons: {
        // Two identical open chevrons, the second shifted 5.5 units to the right.
        const QPointF first[] = {{3, 4}, {7, 8}, {3, 12}};
        const QPointF second[] = {{8.5, 4}, {12.5, 8}, {8.5, 12}};
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(first, 3);
        painter.drawPolyline(second, 3);
        break;
    }
    case TGlyph::LetterP: {
        QPainterPath path;
        path.moveTo(5.5, 13);
        path.lineTo(5.5, 3);
        path.lineTo(8.5, 3);
        // The same construction as the R's bowl, with a slightly larger arc rect and no leg. arcTo
        // joins the current point to the arc's start with a straight line, so the path stays
        // connected.
        path.arcTo(QRectF(6, 3, 5.5, 5.5), 90, -180);
        path.lineTo(5.5, 8.5);
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
        break;
    }
    case TGlyph::Frame: {
        painter.setPen(thin);
        // The picture frame's thin outline. Below it come filled hills along the bottom and a sun
        // dot in the upper right.
        painter.drawRect(QRectF(2.5, 3.5, 11, 9));
        const QPointF hills[] = {{3, 12}, {6.5, 7}, {9, 10}, {10.5, 8.5}, {13, 12}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(hills, 5);
        painter.drawEllipse(QPointF(10.5, 5.8), 1.1, 1.1);
        break;
    }
    // A square disk body, with two tile-coloured cut-outs: the shutter at the top and the label
    // area at the bottom. A white slot is then drawn back inside the shutter (x 8.6 to 9.8).
    case TGlyph::Disk:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRect(QRectF(3, 3, 10, 10));
        painter.setBrush(tile);
        painter.drawRect(QRectF(5.5, 3, 5, 3.5));
        painter.drawRect(QRectF(5, 8.5, 6, 4.5));
        painter.setBrush(ink);
        painter.drawRect(QRectF(8.6, 3.6, 1.2, 2.3));
        break;
    case TGlyph::Stack:
        // Three cards stepped 2.5 units down and left: x 7, 4.5, 2 and y 2.5, 5, 7.5. Each later
        // card covers part of the one before. The darker tile-coloured outline keeps the
        // overlapping edges visible.
        painter.setPen(QPen(tile.darker(160), 0.9));
        painter.setBrush(ink);
        for (double offset : {0.0, 2.5, 5.0})
            painter.drawRect(QRectF(7 - offset, 2.5 + offset, 6.5, 6));
        break;
    }
}

// Draws one icon at size by size pixels. The painter is scaled to the 16-unit grid, so size 24
// scales by 1.5 and size 32 by 2. The rounded tile spans 0.5 to 15.5 with a 1-unit pen, so its
// stroke stays inside the grid.
QPixmap DrawIcon(TBlockTypeId type, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);

    TIconFamily family = FamilyOf(type);
    QColor tile = QColor::fromRgba(family.colour);
    QColor border = tile.darker(150);
    // Fading applies only to families with no glyph; only kUnused has one among the families
    // defined here.
    if (family.glyph == TGlyph::None) {
        // Types that are never produced stay in the list of images but should
        // not catch the eye.
        tile.setAlpha(70);
        border.setAlpha(90);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    // Gets the family's own colour rather than the faded tile. This differs only for None tiles,
    // and DrawGlyph draws nothing for those.
    DrawGlyph(painter, family.glyph, QColor::fromRgba(family.colour));
    return pixmap;
}

} // namespace

// One null icon per block type. Icon draws each on first request.
TSpectrumBlockImages::TSpectrumBlockImages() : icons_(kBlockTypeCount) {}

// Small, and any scaling not named here, gives 16 pixels.
int TSpectrumBlockImages::IconSize() const {
    switch (scaling_) {
    case ics_medium:
        return 24;
    case ics_large:
        return 32;
    default:
        return 16;
    }
}

// Setting the current scaling again keeps the drawn icons. A new scaling replaces the cache with
// null icons, so each is redrawn at the new size when next asked for.
void TSpectrumBlockImages::SetIconScaling(TIconScaling scaling) {
    if (scaling == scaling_) return;
    scaling_ = scaling;
    icons_ = QVector<QIcon>(kBlockTypeCount);
}

// Returns a null icon for an invalid type. Otherwise it draws the icon once and caches it in the
// mutable icons_, which is why a const method can fill the cache.
QIcon TSpectrumBlockImages::Icon(int blockType) const {
    if (!IsValidBlockType(blockType)) return {};
    QIcon& icon = icons_[blockType];
    if (icon.isNull()) icon = QIcon(DrawIcon(BlockTypeOfNumber(blockType), IconSize()));
    return icon;
}
