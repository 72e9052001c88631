// SPDX-License-Identifier: GPL-3.0-or-later
// KOL text parsed into a 1-bit picture with its attributes and palette, and
// built from one.

#include "koltext.h"

#include "blockpicture.h"
#include "model/codemessages.h"

#include <algorithm>
#include <array>

namespace {

// The numbers follow the order of the sections in the text: ParseLines moves to the next section
// by adding one, so the palette, as the highest, is the last section.
enum TKolSection { ksIdentifier = 0, ksPixels = 1, ksAttributes = 2, ksPalette = 3 };

constexpr char kTransparentMark = '*';
constexpr char kInkMark = '1';
constexpr char kPaperMark = '0';
// A hexadecimal byte is refused as soon as its running value reaches this limit.
constexpr int kByteLimit = 256;
// These are the pixel lines per attribute row that are accepted. BuildKolText tries them in this
// order and takes the first that fits, so it picks the largest height.
constexpr std::array<int, 4> kCellHeights = {8, 4, 2, 1};
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kHexDigits = "0123456789ABCDEF";

// Blanks, control characters and DEL are trimmed. The cast to unsigned char keeps bytes above 127
// from being read as negative and trimmed as well.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7F';
}

std::string_view Trim(std::string_view line) {
    while (!line.empty() && IsTrimmed(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsTrimmed(line.back()))
        line.remove_suffix(1);
    return line;
}

// Both upper and lower case digits are accepted. Any other character gives -1, which makes
// ParseHexBytes fail.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Hexadecimal bytes separated by blanks; any number of digits, each value
// below 256 (checked digit by digit, so no length overflows).
bool ParseHexBytes(std::string_view line, TByteBuffer& bytes) {
    // For example, "0A 1f" gives 10 and 31, while "100" fails at its third digit because 256
    // reaches kByteLimit. A line of blanks only adds nothing and succeeds.
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        int value = 0;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            int digit = HexDigitValue(line[i]);
            if (digit < 0) return false;
            // The value is below 256 before this step, so 255 * 16 + 15 is the largest result and
            // always fits in an int.
            value = value * 16 + digit;
            if (value >= kByteLimit) return false;
            ++i;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

// Each byte becomes two upper-case digits, with one space between bytes. An empty span gives only
// the line end.
void AppendHexLine(std::string& text, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += ' ';
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    text += kLineEnd;
}

// The trimmed line must equal one of the two identifiers exactly, including letter case.
bool IsIdentifier(std::string_view line) {
    return line == kKolIdentifier || line == kKolExtendedIdentifier;
}

// This is true only for 64 bytes whose colours equal the default colours. BuildKolText then leaves
// such a palette out and may keep the plain identifier.
bool IsDefaultPalette(std::span<const std::uint8_t> palette) {
    if (palette.size() != static_cast<std::size_t>(kPaletteSize)) return false;
    return PaletteFromUlaPlusBytes(std::span<const std::uint8_t, kPaletteSize>(
               palette.data(), kPaletteSize)) == DefaultPaletteColours();
}

// The state of a parse between lines.
struct TKolParse {
    // These are views into the caller's lines, so they are valid only while those lines are.
    std::vector<std::string_view> pixelRows; // the kept pixel characters
    // This is the width of the first pixel row, margins included. Every later pixel row must have
    // this width.
    std::size_t fullWidth = 0;
    bool anyRow = false;
    // This is set by the first row that has a non-transparent character. Later rows must repeat
    // its margins.
    bool marginsKnown = false;
    // This counts every row of the pixel section, including the fully transparent rows above and
    // below.
    int rowTotal = 0;
    int attributeRows = 0;
    std::size_t attributesPerRow = 0;
};

TKolResult ParsePixelRow(std::string_view line, TKolParse& parse, TKolPicture& picture) {
    if (!parse.anyRow) {
        // Larger pictures than any drawn are refused before anything grows.
        if (line.size() > static_cast<std::size_t>(kMaxPictureSide)) return TKolResult::InvalidSize;
        parse.fullWidth = line.size();
        parse.anyRow = true;
    } else if (line.size() != parse.fullWidth) {
        return TKolResult::PixelWidth;
    }
    // The row count is checked before it grows, so at most kMaxPictureSide rows are taken.
    if (parse.rowTotal >= kMaxPictureSide) return TKolResult::InvalidSize;
    ++parse.rowTotal;
    std::size_t left = line.find_first_not_of(kTransparentMark);
    // A fully transparent row counts as a top row until the first pixel row is kept, and as a
    // bottom row after it.
    if (left == std::string_view::npos) {
        if (parse.pixelRows.empty())
            ++picture.topRows;
        else
            ++picture.bottomRows;
        return TKolResult::Ok;
    }
    // A pixel row below a bottom transparent row would lose its place.
    if (picture.bottomRows != 0) return TKolResult::InvalidTransparentArea;
    // This is the number of '*' characters at the end of the row. For "**0110*": left is 2, the
    // last non-'*' is at 5, right is 7 - 1 - 5 = 1, and inner is "0110".
    std::size_t right = line.size() - 1 - line.find_last_not_of(kTransparentMark);
    std::string_view inner = line.substr(left, line.size() - left - right);
    // A '*' inside the inner part fails here, so transparency can only be a margin, not a hole.
    for (char c : inner)
        if (c != kInkMark && c != kPaperMark) return TKolResult::InvalidPixels;
    // The first pixel row fixes both margins. Every later pixel row must have the same ones, so
    // the opaque area is always a rectangle.
    if (!parse.marginsKnown) {
        picture.leftMargin = static_cast<int>(left);
        picture.rightMargin = static_cast<int>(right);
        parse.marginsKnown = true;
    } else if (static_cast<int>(left) != picture.leftMargin ||
               static_cast<int>(right) != picture.rightMargin) {
        return TKolResult::InvalidTransparentArea;
    }
    parse.pixelRows.push_back(inner);
    return TKolResult::Ok;
}

// The first attribute row fixes the number of bytes per row, and every later row must match it.
// The rows are joined in order into picture.attributes.
TKolResult ParseAttributeRow(std::string_view line, TKolParse& parse, TKolPicture& picture) {
    TByteBuffer row;
    if (!ParseHexBytes(line, row)) return TKolResult::InvalidAttributes;
    if (parse.attributeRows == 0)
        parse.attributesPerRow = row.size();
    else if (row.size() != parse.attributesPerRow)
        return TKolResult::InvalidAttributes;
    ++parse.attributeRows;
    picture.attributes.insert(picture.attributes.end(), row.begin(), row.end());
    return TKolResult::Ok;
}

// A section ends at the first empty line after some text. Further empty lines, and empty lines
// before any text, change nothing.
TKolResult ParseLines(const std::vector<std::string_view>& lines, TKolParse& parse,
                      TKolPicture& picture) {
    int section = ksIdentifier;
    bool afterText = false;
    for (std::string_view raw : lines) {
        // The line is trimmed here as well, so a line is judged without its outer blanks whoever
        // built the list.
        std::string_view line = Trim(raw);
        if (line.empty()) {
            if (afterText) {
                // An empty line after palette text ends the parse, and any lines after it are
                // ignored.
                if (section == ksPalette) return TKolResult::Ok;
                ++section;
            }
            afterText = false;
            continue;
        }
        afterText = true;
        TKolResult code = TKolResult::Ok;
        switch (section) {
        case ksIdentifier:
            // Every non-empty line before the first empty one must be an identifier, so repeated
            // identifier lines are accepted.
            if (!IsIdentifier(line)) code = TKolResult::MissingIdentifier;
            break;
        case ksPixels:
            code = ParsePixelRow(line, parse, picture);
            break;
        case ksAttributes:
            code = ParseAttributeRow(line, parse, picture);
            break;
        default:
            // The bytes of all palette lines are joined. ParseHexBytes appends them to what is
            // already there.
            if (!ParseHexBytes(line, picture.palette)) code = TKolResult::InvalidPalette;
            // No palette is longer than its 64 bytes: stop before it grows.
            if (picture.palette.size() > static_cast<std::size_t>(kPaletteSize))
                code = TKolResult::InvalidPalette;
            break;
        }
        if (code != TKolResult::Ok) return code;
    }
    return TKolResult::Ok;
}

} // namespace

namespace {

constexpr TCodeMessages<TKolResult> kKolMessages({
    {TKolResult::Ok, ""},
    {TKolResult::Transparent, "Transparent KOL images are not allowed!"},
    {TKolResult::BadContent, "Bad KOL image content!"},
    {TKolResult::MissingIdentifier, "Missing KOL identifier!"},
    {TKolResult::PixelsAttributesMismatch, "Pixels do not match to attributes!"},
    {TKolResult::PixelWidth, "Pixel width error!"},
    {TKolResult::InvalidPixels, "Invalid pixel definition(s)!"},
    {TKolResult::InvalidAttributes, "Invalid attribute definition(s)!"},
    {TKolResult::InvalidTransparentArea, "Invalid transparent area!"},
    {TKolResult::InvalidSize, "Invalid picture size!"},
    {TKolResult::InvalidPalette, "Invalid ULAPlus palette!"},
    {TKolResult::UnsupportedScreen, "Unsupported screen format!"},
    {TKolResult::WriteError, "File writing error!"},
    {TKolResult::ReadError, "File reading error!"},
});

} // namespace

std::string KolMessage(TKolResult code) {
    return std::string(kKolMessages[code]);
}

// A CR LF pair counts as one line end. A trailing line end adds no empty line, and an empty text
// gives no lines. For example, "a\r\n\nb" gives "a", "", "b".
std::vector<std::string_view> SplitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(Trim(text.substr(start, i - start)));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(Trim(text.substr(start)));
    return lines;
}

// This is a view over the bytes without a copy, and it is valid only as long as they are.
std::string_view TextOf(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TKolResult ParseKolText(const std::vector<std::string_view>& lines, TKolPicture& picture) {
    // The picture is reset first, so nothing from an earlier call survives. A failed parse can
    // still leave partial content in it.
    picture = TKolPicture{};
    TKolParse parse;
    TKolResult code = ParseLines(lines, parse, picture);
    if (code != TKolResult::Ok) return code;
    // ParseLines only refuses a palette longer than 64 bytes. Here a shorter, non-empty one fails
    // too.
    if (!picture.palette.empty() &&
        picture.palette.size() != static_cast<std::size_t>(kPaletteSize))
        return TKolResult::InvalidPalette;
    const int fullWidth = static_cast<int>(parse.fullWidth);
    // Without attribute rows, noAttributes stays true, and the picture is never Opaque.
    if (parse.attributeRows > 0) {
        picture.noAttributes = false;
        // There must be one attribute byte per 8 pixels of the full width, margins included. For
        // example, 32 pixels wide with 24 rows and 3 attribute rows of 4 bytes gives 4 * 8 = 32
        // and 24 = 8 * 3, so cellHeight is 8. With 12 attribute rows, it is 2.
        bool widthFits = parse.attributesPerRow * 8 == parse.fullWidth;
        bool rowsFit = false;
        for (int height : kCellHeights)
            if (parse.rowTotal == height * parse.attributeRows) rowsFit = true;
        if (!widthFits || !rowsFit) return TKolResult::PixelsAttributesMismatch;
        picture.cellHeight = parse.rowTotal / parse.attributeRows;
        if (fullWidth % 8 != 0 || parse.rowTotal % picture.cellHeight != 0)
            return TKolResult::InvalidSize;
    }
    // These are the size of the opaque area. When every row is transparent, the height is 0 and no
    // bits are kept.
    const int width = fullWidth - picture.leftMargin - picture.rightMargin;
    const int height = parse.rowTotal - picture.topRows - picture.bottomRows;
    // The product is formed in 64 bits, so huge sizes cannot overflow before they are compared.
    if (std::int64_t{width} * height > kMaxPicturePixels) return TKolResult::InvalidSize;
    picture.pixels.width = width;
    picture.pixels.height = height;
    picture.pixels.bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                               false);
    for (int y = 0; y < height; ++y) {
        // Each kept row has exactly the width characters, because all pixel rows share the same
        // margins.
        std::string_view row = parse.pixelRows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x)
            picture.pixels.Set(x, y, row[static_cast<std::size_t>(x)] == kInkMark);
    }
    return TKolResult::Ok;
}

TKolResult BuildKolText(const TBitImage& pixels, std::span<const std::uint8_t> attributes,
                        int leftMargin, int rightMargin, int topRows, int bottomRows,
                        std::optional<std::span<const std::uint8_t>> palette, bool withIdentifier,
                        std::string& text) {
    // The text is cleared first, so a failure returns with an empty text.
    text.clear();
    if (pixels.width < 0 || pixels.height < 0 || leftMargin < 0 || rightMargin < 0 || topRows < 0 ||
        bottomRows < 0 ||
        pixels.bits.size() !=
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        return TKolResult::BadContent;
    if (palette && palette->size() != static_cast<std::size_t>(kPaletteSize))
        return TKolResult::InvalidPalette;
    const int fullWidth = pixels.width + leftMargin + rightMargin;
    const int rowTotal = topRows + pixels.height + bottomRows;
    const int columns = fullWidth / 8;
    int cellHeight = 0;
    // The attributes cover the full size, margins included, not only the opaque pixels.
    if (!attributes.empty()) {
        // Only a size the reader takes back: whole cells in both directions.
        for (int height : kCellHeights) {
            // For example, with a full width of 16, 8 rows and 4 attribute bytes: height 8 needs 2
            // bytes and fails, while height 4 needs 2 * 2 = 4 and is chosen.
            if (fullWidth % 8 == 0 && rowTotal % height == 0 &&
                attributes.size() == static_cast<std::size_t>(columns) *
                                         static_cast<std::size_t>(rowTotal / height)) {
                cellHeight = height;
                break;
            }
        }
        if (cellHeight == 0) return TKolResult::PixelsAttributesMismatch;
    }
    const bool plainPalette = !palette || IsDefaultPalette(*palette);
    if (withIdentifier) {
        // The plain identifier is used only for 8-line cells (or no attributes) with a plain
        // palette. Any other case is written as extended.
        bool plain = (attributes.empty() || cellHeight == 8) && plainPalette;
        text += plain ? kKolIdentifier : kKolExtendedIdentifier;
        text += kLineEnd;
        // The empty line after the identifier moves the reader on to the pixel section.
        text += kLineEnd;
    }
    const std::string transparentRow(static_cast<std::size_t>(fullWidth), kTransparentMark);
    for (int row = 0; row < topRows; ++row)
        text += transparentRow + std::string(kLineEnd);
    for (int y = 0; y < pixels.height; ++y) {
        text.append(static_cast<std::size_t>(leftMargin), kTransparentMark);
        for (int x = 0; x < pixels.width; ++x)
            text += pixels.At(x, y) ? kInkMark : kPaperMark;
        text.append(static_cast<std::size_t>(rightMargin), kTransparentMark);
        text += kLineEnd;
    }
    for (int row = 0; row < bottomRows; ++row)
        text += transparentRow + std::string(kLineEnd);
    if (!attributes.empty()) {
        // The empty line starts the attribute section, which is then written as one hex line of
        // `columns` bytes per attribute row.
        text += kLineEnd;
        for (int row = 0; row < rowTotal / cellHeight; ++row)
            AppendHexLine(text, attributes.subspan(static_cast<std::size_t>(row) *
                                                       static_cast<std::size_t>(columns),
                                                   static_cast<std::size_t>(columns)));
        // A palette is written only together with attributes, and only when it is not the default
        // one.
        if (!plainPalette) {
            text += kLineEnd;
            AppendHexLine(text, *palette);
        }
    }
    return TKolResult::Ok;
}

std::optional<TRgbaImage> PaintAttributedPicture(const TBitImage& pixels,
                                                 std::span<const std::uint8_t> attributes,
                                                 int cellHeight, const TPaletteColours& palette) {
    // A picture is painted only when it is a whole number of attribute cells wide and high.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width % 8 != 0 || cellHeight <= 0 ||
        pixels.height % cellHeight != 0 ||
        !IsDrawablePictureSize(std::max(pixels.width, 2), std::max(pixels.height, 2)))
        return std::nullopt;
    const std::size_t columns = static_cast<std::size_t>(pixels.width / 8);
    if (attributes.size() != columns * static_cast<std::size_t>(pixels.height / cellHeight))
        return std::nullopt;
    TRgbaImage image(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::uint8_t attribute =
                attributes[static_cast<std::size_t>(y / cellHeight) * columns + c];
            // kOpaque is merged in, so every painted pixel is fully opaque whatever the palette
            // entry holds.
            std::uint32_t ink = palette[static_cast<std::size_t>(InkEntry(attribute))] | kOpaque;
            std::uint32_t paper =
                palette[static_cast<std::size_t>(PaperEntry(attribute))] | kOpaque;
            for (int bit = 0; bit < 8; ++bit) {
                int x = static_cast<int>(c) * 8 + bit;
                image.At(x, y) = pixels.At(x, y) ? ink : paper;
            }
        }
    }
    return image;
}
