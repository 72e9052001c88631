// KOT text: sections gathered line by line and handled when the next header
// (or the end of the text) closes them.

#include "kottext.h"

#include "model/textnumbers.h"

#include <array>
#include <limits>

namespace {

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

enum class TSection { None, Base, Positions, Element, End };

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

std::string JoinLines(const std::vector<std::string_view>& lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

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

void PlaceElement(TKolPicture& base, const TKolPicture& element, TMapPosition at) {
    for (int y = 0; y < element.pixels.height; ++y)
        for (int x = 0; x < element.pixels.width; ++x)
            base.pixels.Set(at.x + x, at.y + y, element.pixels.At(x, y));
    const int h = base.cellHeight;
    const int baseColumns = base.pixels.width / 8;
    const int baseRows = base.pixels.height / h;
    const int columns = element.pixels.width / 8;
    const int rows = element.pixels.height / h;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int row = at.y / h + r;
            int column = at.x / 8 + c;
            if (row >= baseRows || column >= baseColumns) continue;
            base.attributes[static_cast<std::size_t>(row * baseColumns + column)] =
                element.attributes[static_cast<std::size_t>(r * columns + c)];
        }
    }
}

struct TKotParse {
    TKolPicture& base;
    TSpectrumFile* file;
    bool drawElements;
    bool baseFound = false;
    bool positionsPending = false;
    std::vector<TMapPosition> positions;
    std::int64_t placedPixels = 0;

    int BaseSection(const std::vector<std::string_view>& body) {
        int code = ParseKolText(body, base);
        if (code != kolOk) return code;
        if (!base.Opaque()) return kolTransparent;
        baseFound = true;
        if (file) AddKolBlock(*file, body);
        return kotOk;
    }

    int PositionsSection(const std::vector<std::string_view>& body) {
        std::string joined;
        for (std::string_view line : body)
            joined += line;
        std::optional<std::vector<TMapPosition>> parsed = ParsePositionList(joined);
        if (!parsed) return kotInvalidPositions;
        positions = std::move(*parsed);
        positionsPending = true;
        return kotOk;
    }

    int ElementSection(const std::vector<std::string_view>& body) {
        TKolPicture element;
        int code = ParseKolText(body, element);
        if (code != kolOk) return kKotElementOffset + code;
        if (!element.Opaque()) return kKotElementOffset + kolTransparent;
        if (element.cellHeight != base.cellHeight) return kotCellHeightMismatch;
        if (!element.palette.empty() && element.palette != base.palette) return kotPaletteMismatch;
        if (!positionsPending) return kotMissingPositions;
        for (const TMapPosition& at : positions) {
            bool fits = at.x >= 0 && at.x % 8 == 0 && at.y >= 0 && at.y % base.cellHeight == 0 &&
                        std::int64_t{at.x} + element.pixels.width <= base.pixels.width &&
                        std::int64_t{at.y} + element.pixels.height <= base.pixels.height;
            if (!fits) return kotBadPosition;
        }
        if (drawElements) {
            for (const TMapPosition& at : positions) {
                placedPixels += std::int64_t{element.pixels.width} * element.pixels.height;
                if (placedPixels > kMaxPlacedPixels) return kotInternalError;
                PlaceElement(base, element, at);
            }
        }
        if (file) {
            file->AddItem(btMapPositionList, false, {PositionListText(positions)});
            AddKolBlock(*file, body);
        }
        positions.clear();
        positionsPending = false;
        return kotOk;
    }

    int Close(TSection section, const std::vector<std::string_view>& body) {
        switch (section) {
        case TSection::Base:
            return BaseSection(body);
        case TSection::Positions:
            return PositionsSection(body);
        case TSection::Element:
            return ElementSection(body);
        default:
            return kotOk;
        }
    }

    // The header that opens the next section; kotOk when it may.
    int Open(TSection section) const {
        switch (section) {
        case TSection::Base:
            return baseFound ? kotSecondBase : kotOk;
        case TSection::Positions:
            if (positionsPending) return kotMissingElement;
            return baseFound ? kotOk : kotMissingBase;
        case TSection::Element:
            if (!positionsPending) return kotMissingPositions;
            return baseFound ? kotOk : kotMissingBase;
        case TSection::End:
            return kotOk;
        default:
            return kotUnknownSection;
        }
    }
};

} // namespace

std::string KotMessage(int code) {
    static const std::array<const char*, 11> messages = {
        "Unknown section!",
        "Only one base picture allowed!",
        "No base KOL picture found!",
        "Missing position list!",
        "Invalid position list!",
        "Missing base picture!",
        "Missing map element!",
        "Map element attributes do not match to base picture!",
        "ULA+ palette does not match to base picture!",
        "Bad map element position!",
        "Internal error!",
    };
    switch (code) {
    case kotOk:
        return {};
    case kolTransparent:
        return "Transparent base images are not allowed!";
    case kolBadContent:
        return "Bad base image content!";
    case kolInvalidSize:
        return "Invalid base image picture size!";
    case kKotElementOffset + kolTransparent:
        return "Transparent map elements are not allowed!";
    case kKotElementOffset + kolBadContent:
        return "Bad map element image content!";
    case kKotElementOffset + kolInvalidSize:
        return "Invalid map element picture size!";
    default:
        break;
    }
    if (code > 0 && code <= kKolLastCode) return "Base image: " + KolMessage(code);
    if (code > kKotElementOffset && code <= kKotElementOffset + kKolLastCode)
        return "Map element: " + KolMessage(code - kKotElementOffset);
    if (code >= kotUnknownSection && code <= kotInternalError)
        return messages[static_cast<std::size_t>(code - kotUnknownSection)];
    return messages[kotInternalError - kotUnknownSection];
}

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

std::string PositionListText(const std::vector<TMapPosition>& positions) {
    std::string text;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i != 0) text += ',';
        text += '(' + DecimalText(positions[i].x) + ',' + DecimalText(positions[i].y) + ')';
    }
    return text;
}

int ParseKotText(const std::vector<std::string_view>& lines, TKolPicture& base, TSpectrumFile* file,
                 bool drawElements) {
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
            int code = parse.Close(section, body);
            if (code != kotOk) return code;
            section = atEnd ? TSection::End : SectionOf(lines[i]);
            code = parse.Open(section);
            if (code != kotOk) return code;
            body.clear();
            if (section == TSection::End) break;
        }
    } catch (const std::exception&) {
        return kotInternalError;
    }
    if (!parse.baseFound) return kotNoBase;
    if (parse.positionsPending) return kotMissingElement;
    return kotOk;
}

int DrawKotPicture(std::span<const std::uint8_t> kotBytes, const TPaletteColours& shared,
                   TRgbaImage& image) {
    TKolPicture map;
    int code = ParseKotText(SplitTextLines(TextOf(kotBytes)), map, nullptr, true);
    if (code != kotOk) return code;
    TPaletteColours colours = shared;
    if (map.palette.size() == static_cast<std::size_t>(kPaletteSize))
        colours = PaletteFromUlaPlusBytes(
            std::span<const std::uint8_t, kPaletteSize>(map.palette.data(), kPaletteSize));
    std::optional<TRgbaImage> painted =
        PaintAttributedPicture(map.pixels, map.attributes, map.cellHeight, colours);
    if (!painted) return kotInternalError;
    image = std::move(*painted);
    return kotOk;
}
