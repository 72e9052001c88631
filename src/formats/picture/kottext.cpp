// SPDX-License-Identifier: GPL-3.0-or-later
// KOT text: sections gathered line by line and handled when the next header
// (or the end of the text) closes them.

#include "kottext.h"

#include "model/codemessages.h"

#include "model/textnumbers.h"

#include <array>
#include <limits>

namespace {

// The headers are compared after AsciiUpperCase, so a header matches in any letter case.
constexpr std::string_view kBaseHeader = "[BASE KOL PICTURE]";
constexpr std::string_view kPositionsHeader = "[MAP POSITIONS]";
constexpr std::string_view kElementHeader = "[MAP KOL PICTURE]";
constexpr std::string_view kEndHeader = "[END OF FILE]";
constexpr std::string_view kKolWord = "KOL";
constexpr std::string_view kKolName = "KOL-picture";
constexpr std::string_view kLineEnd = "\r\n";
// Placing elements costs their size at every position: a map asking for
// more pixel copies than this is refused rather than drawn slowly.
constexpr std::int64_t kMaxPlacedPixels = std::int64_t{64} * 1024 * 1024;

// None is the state before the first header. Its lines, like any after End, are ignored.
enum class TSection { None, Base, Positions, Element, End };

// Any line in brackets counts as a header, even "[]". Names that are not known are refused by Open
// with UnknownSection.
bool IsHeader(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

TSection SectionOf(std::string_view header) {
    std::string upper = AsciiUpperCase(header);
    if (upper == kBaseHeader) return TSection::Base;
    if (upper == kPositionsHeader) return TSection::Positions;
    if (upper == kElementHeader) return TSection::Element;
    if (upper == kEndHeader) return TSection::End;
    return TSection::None;
}

// The joined text has CR LF after every line, so the block holds KOL text that can be parsed
// again.
std::string JoinLines(const std::vector<std::string_view>& lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

// Only an optional sign followed by decimal digits is taken, blanks around them aside, within the
// int range. For example, " -16 " gives -16, while "+" or "1e3" gives nothing.
std::optional<int> ParseCoordinate(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return std::nullopt;
    std::size_t digitsFrom = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digitsFrom == text.size()) return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::optional<std::int64_t> value = ParseDecimal(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

void AddKolBlock(TSpectrumFile& file, const std::vector<std::string_view>& body) {
    std::string text = JoinLines(body);
    file.AddDataBlock(btPictureData, false, TByteBuffer(text.begin(), text.end()), -1,
                      {std::string(kKolName), std::string(kKolWord)});
}

// The callers have checked that the element fits, so the writes stay inside the base. Pixels are
// copied first, then whole attribute cells.
void PlaceElement(TKolPicture& base, const TKolPicture& element, TMapPosition at) {
    for (int y = 0; y < element.pixels.height; ++y)
        for (int x = 0; x < element.pixels.width; ++x)
            base.pixels.Set(at.x + x, at.y + y, element.pixels.At(x, y));
    // The base cell height is used for both pictures; ElementSection has required them to be
    // equal.
    const int h = base.cellHeight;
    const int baseColumns = base.pixels.width / 8;
    const int baseRows = base.pixels.height / h;
    const int columns = element.pixels.width / 8;
    const int rows = element.pixels.height / h;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // For example, with h = 8, a 16x16 element at (16, 8) writes cell rows 1 to 2 and
            // columns 2 to 3.
            int row = at.y / h + r;
            int column = at.x / 8 + c;
            if (row >= baseRows || column >= baseColumns) continue;
            base.attributes[static_cast<std::size_t>(row * baseColumns + column)] =
                element.attributes[static_cast<std::size_t>(r * columns + c)];
        }
    }
}

struct TKotParse {
    // This is the caller's picture: the base is parsed into it, and elements are drawn onto it.
    TKolPicture& base;
    // When this is null, the text is only checked or drawn, and no blocks are added.
    TSpectrumFile* file;
    bool drawElements;
    bool baseFound = false;
    // This is set by a position section and cleared by the element that uses it, so positions and
    // elements must alternate.
    bool positionsPending = false;
    std::vector<TMapPosition> positions;
    // This is a running sum over all elements of the map, checked against kMaxPlacedPixels.
    std::int64_t placedPixels = 0;

    TKotResult BaseSection(const std::vector<std::string_view>& body) {
        TKolResult code = ParseKolText(body, base);
        if (code != TKolResult::Ok) return BaseKotCode(code);
        // A base needs attributes and no transparent margins.
        if (!base.Opaque()) return TKotResult::BaseTransparent;
        baseFound = true;
        // The block is added only after the base has passed every check.
        if (file) AddKolBlock(*file, body);
        return TKotResult::Ok;
    }

    TKotResult PositionsSection(const std::vector<std::string_view>& body) {
        std::string joined;
        for (std::string_view line : body)
            joined += line;
        std::optional<std::vector<TMapPosition>> parsed = ParsePositionList(joined);
        if (!parsed) return TKotResult::InvalidPositions;
        positions = std::move(*parsed);
        positionsPending = true;
        return TKotResult::Ok;
    }

    TKotResult ElementSection(const std::vector<std::string_view>& body) {
        TKolPicture element;
        TKolResult code = ParseKolText(body, element);
        if (code != TKolResult::Ok) return ElementKotCode(code);
        if (!element.Opaque()) return TKotResult::ElementTransparent;
        if (element.cellHeight != base.cellHeight) return TKotResult::CellHeightMismatch;
        // An element without a palette is accepted. One with a palette must hold exactly the
        // base's bytes.
        if (!element.palette.empty() && element.palette != base.palette)
            return TKotResult::PaletteMismatch;
        if (!positionsPending) return TKotResult::MissingPositions;
        for (const TMapPosition& at : positions) {
            // Positions must fall on cell edges: x on a multiple of 8, y on a multiple of the base
            // cell height. The sums are formed in 64 bits so they cannot overflow. For example, on
            // a 256x192 base, a 16x16 element fits at (240, 176) but not at (248, 176).
            bool fits = at.x >= 0 && at.x % 8 == 0 && at.y >= 0 && at.y % base.cellHeight == 0 &&
                        std::int64_t{at.x} + element.pixels.width <= base.pixels.width &&
                        std::int64_t{at.y} + element.pixels.height <= base.pixels.height;
            if (!fits) return TKotResult::BadPosition;
        }
        // Every position is checked before any is drawn.
        if (drawElements) {
            for (const TMapPosition& at : positions) {
                placedPixels += std::int64_t{element.pixels.width} * element.pixels.height;
                if (placedPixels > kMaxPlacedPixels) return TKotResult::InternalError;
                PlaceElement(base, element, at);
            }
        }
        if (file) {
            // The position list is stored in the form PositionListText gives, just before its
            // element block. This is the order WriteKotFile expects to find.
            file->AddItem(btMapPositionList, false, {PositionListText(positions)});
            AddKolBlock(*file, body);
        }
        positions.clear();
        positionsPending = false;
        return TKotResult::Ok;
    }

    // Only the sections named here are handled; the bodies of None and End are dropped.
    TKotResult Close(TSection section, const std::vector<std::string_view>& body) {
        switch (section) {
        case TSection::Base:
            return BaseSection(body);
        case TSection::Positions:
            return PositionsSection(body);
        case TSection::Element:
            return ElementSection(body);
        default:
            return TKotResult::Ok;
        }
    }

    // The header that opens the next section; TKotResult::Ok when it may.
    TKotResult Open(TSection section) const {
        switch (section) {
        case TSection::Base:
            return baseFound ? TKotResult::SecondBase : TKotResult::Ok;
        case TSection::Positions:
            // A new position list before the element of the previous one is refused.
            if (positionsPending) return TKotResult::MissingElement;
            return baseFound ? TKotResult::Ok : TKotResult::MissingBase;
        case TSection::Element:
            if (!positionsPending) return TKotResult::MissingPositions;
            return baseFound ? TKotResult::Ok : TKotResult::MissingBase;
        case TSection::End:
            return TKotResult::Ok;
        default:
            return TKotResult::UnknownSection;
        }
    }
};

} // namespace

namespace {

constexpr TCodeMessages<TKotResult> kKotMessages({
    {TKotResult::Ok, ""},
    {TKotResult::BaseTransparent, "Transparent base images are not allowed!"},
    {TKotResult::BaseBadContent, "Bad base image content!"},
    {TKotResult::BaseMissingIdentifier, "Base image: Missing KOL identifier!"},
    {TKotResult::BasePixelsAttributesMismatch, "Base image: Pixels do not match to attributes!"},
    {TKotResult::BasePixelWidth, "Base image: Pixel width error!"},
    {TKotResult::BaseInvalidPixels, "Base image: Invalid pixel definition(s)!"},
    {TKotResult::BaseInvalidAttributes, "Base image: Invalid attribute definition(s)!"},
    {TKotResult::BaseInvalidTransparentArea, "Base image: Invalid transparent area!"},
    {TKotResult::BaseInvalidSize, "Invalid base image picture size!"},
    {TKotResult::BaseInvalidPalette, "Base image: Invalid ULAPlus palette!"},
    {TKotResult::BaseUnsupportedScreen, "Base image: Unsupported screen format!"},
    {TKotResult::BaseWriteError, "Base image: File writing error!"},
    {TKotResult::BaseReadError, "Base image: File reading error!"},
    {TKotResult::ElementTransparent, "Transparent map elements are not allowed!"},
    {TKotResult::ElementBadContent, "Bad map element image content!"},
    {TKotResult::ElementMissingIdentifier, "Map element: Missing KOL identifier!"},
    {TKotResult::ElementPixelsAttributesMismatch,
     "Map element: Pixels do not match to attributes!"},
    {TKotResult::ElementPixelWidth, "Map element: Pixel width error!"},
    {TKotResult::ElementInvalidPixels, "Map element: Invalid pixel definition(s)!"},
    {TKotResult::ElementInvalidAttributes, "Map element: Invalid attribute definition(s)!"},
    {TKotResult::ElementInvalidTransparentArea, "Map element: Invalid transparent area!"},
    {TKotResult::ElementInvalidSize, "Invalid map element picture size!"},
    {TKotResult::ElementInvalidPalette, "Map element: Invalid ULAPlus palette!"},
    {TKotResult::ElementUnsupportedScreen, "Map element: Unsupported screen format!"},
    {TKotResult::ElementWriteError, "Map element: File writing error!"},
    {TKotResult::ElementReadError, "Map element: File reading error!"},
    {TKotResult::UnknownSection, "Unknown section!"},
    {TKotResult::SecondBase, "Only one base picture allowed!"},
    {TKotResult::NoBase, "No base KOL picture found!"},
    {TKotResult::MissingPositions, "Missing position list!"},
    {TKotResult::InvalidPositions, "Invalid position list!"},
    {TKotResult::MissingBase, "Missing base picture!"},
    {TKotResult::MissingElement, "Missing map element!"},
    {TKotResult::CellHeightMismatch, "Map element attributes do not match to base picture!"},
    {TKotResult::PaletteMismatch, "ULA+ palette does not match to base picture!"},
    {TKotResult::BadPosition, "Bad map element position!"},
    {TKotResult::InternalError, "Internal error!"},
});

// A base or element code is its KOL code moved into the base's or the
// element's range, in the same order.
constexpr int kElementCodeOffset =
    static_cast<int>(TKotResult::ElementTransparent) - static_cast<int>(TKolResult::Transparent);
// Base codes keep the numbers of their KOL codes, so BaseKotCode is a plain cast.
static_assert(static_cast<int>(TKotResult::BaseReadError) ==
              static_cast<int>(TKolResult::ReadError));
static_assert(static_cast<int>(TKotResult::ElementReadError) ==
              kElementCodeOffset + static_cast<int>(TKolResult::ReadError));

} // namespace

TKotResult BaseKotCode(TKolResult code) {
    return static_cast<TKotResult>(static_cast<int>(code));
}

// Ok is handled apart, because adding the offset would move it into the element range.
TKotResult ElementKotCode(TKolResult code) {
    if (code == TKolResult::Ok) return TKotResult::Ok;
    return static_cast<TKotResult>(kElementCodeOffset + static_cast<int>(code));
}

// A code without a message of its own is shown with the internal error text.
std::string KotMessage(TKotResult code) {
    std::string_view message = kKotMessages[code];
    return std::string(message.empty() && code != TKotResult::Ok
                           ? kKotMessages[TKotResult::InternalError]
                           : message);
}

// The text is scanned for "(x,y)" items. Anything between items is skipped, an unclosed "(" fails,
// and an empty text gives an empty list. For example, "(0,8),(16,24)" gives {0,8} and {16,24}.
std::optional<std::vector<TMapPosition>> ParsePositionList(std::string_view text) {
    std::vector<TMapPosition> positions;
    std::size_t i = 0;
    while (true) {
        std::size_t open = text.find('(', i);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find(')', open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view item = text.substr(open + 1, close - open - 1);
        std::size_t comma = item.find(',');
        if (comma == std::string_view::npos || item.find(',', comma + 1) != std::string_view::npos)
            return std::nullopt;
        std::optional<int> x = ParseCoordinate(item.substr(0, comma));
        std::optional<int> y = ParseCoordinate(item.substr(comma + 1));
        if (!x || !y) return std::nullopt;
        positions.push_back({*x, *y});
        i = close + 1;
    }
    return positions;
}

// The items are separated by commas, with no spaces, in a form ParsePositionList reads back.
std::string PositionListText(const std::vector<TMapPosition>& positions) {
    std::string text;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i != 0) text += ',';
        text += '(' + DecimalText(positions[i].x) + ',' + DecimalText(positions[i].y) + ')';
    }
    return text;
}

TKotResult ParseKotText(const std::vector<std::string_view>& lines, TKolPicture& base,
                        TSpectrumFile* file, bool drawElements) {
    // The base is reset first, so nothing from an earlier call survives.
    base = TKolPicture{};
    TKotParse parse{base, file, drawElements, false, false, {}, 0};
    TSection section = TSection::None;
    std::vector<std::string_view> body;
    try {
        // The end of the text closes the last section like "[End of file]".
        for (std::size_t i = 0; i <= lines.size(); ++i) {
            const bool atEnd = i == lines.size();
            if (!atEnd && !IsHeader(lines[i])) {
                body.push_back(lines[i]);
                continue;
            }
            // A section is checked and handled when the next header arrives, before that header is
            // allowed.
            TKotResult code = parse.Close(section, body);
            if (code != TKotResult::Ok) return code;
            section = atEnd ? TSection::End : SectionOf(lines[i]);
            code = parse.Open(section);
            if (code != TKotResult::Ok) return code;
            body.clear();
            // Lines after an end header are never read.
            if (section == TSection::End) break;
        }
    } catch (const std::exception&) {
        return TKotResult::InternalError;
    }
    if (!parse.baseFound) return TKotResult::NoBase;
    // A final position list without its element is refused.
    if (parse.positionsPending) return TKotResult::MissingElement;
    return TKotResult::Ok;
}

TKotResult DrawKotPicture(std::span<const std::uint8_t> kotBytes, const TPaletteColours& shared,
                          TRgbaImage& image) {
    TKolPicture map;
    // The elements are drawn into the base, and no blocks are added.
    TKotResult code = ParseKotText(SplitTextLines(TextOf(kotBytes)), map, nullptr, true);
    if (code != TKotResult::Ok) return code;
    TPaletteColours colours = shared;
    // The map's own palette replaces the given colours only when it holds all 64 bytes.
    if (map.palette.size() == static_cast<std::size_t>(kPaletteSize))
        colours = PaletteFromUlaPlusBytes(
            std::span<const std::uint8_t, kPaletteSize>(map.palette.data(), kPaletteSize));
    std::optional<TRgbaImage> painted =
        PaintAttributedPicture(map.pixels, map.attributes, map.cellHeight, colours);
    // A map that parsed but cannot be painted is reported as an internal error.
    if (!painted) return TKotResult::InternalError;
    image = std::move(*painted);
    return TKotResult::Ok;
}
