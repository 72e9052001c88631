// SPDX-License-Identifier: GPL-3.0-or-later
// KOT files: the base KOL text, then each element's positions and KOL text.

#include "kotformat.h"

#include "formats/codeoutcome.h"

#include "kolformat.h"
#include "model/filetypes.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Every line written ends in CR LF, like KOL text.
void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += kLineEnd;
}

// An embedded KOL text ends its last line before the next header.
void AppendKolText(std::string& text, const std::string& kol) {
    // The KOL text is copied as it is. A line end is added only when it lacks one, so the next
    // header starts on its own line.
    text += kol;
    if (!kol.empty() && kol.back() != '\n' && kol.back() != '\r') text += kLineEnd;
}

} // namespace

TKotResult ReadKotFile(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                       std::string_view crcText) {
    try {
        // The file's blocks are changed only inside this guard.
        TUpdateGuard guard(file);
        AddFileInfoItems(file, ftKot, crcText, true, static_cast<std::int64_t>(bytes.size()));
        TKolPicture base;
        // The blocks are added during the parse, with file passed in and drawElements false. The
        // parsed base picture itself is not kept.
        return ParseKotText(SplitTextLines(TextOf(bytes)), base, &file, false);
    } catch (const std::exception&) {
        return TKotResult::InternalError;
    }
}

TKotResult WriteKotFile(const TSpectrumFile& file, TByteBuffer& out, bool& notConvertible) {
    // This is set first, so an early failure still reports false.
    notConvertible = false;
    std::string text;
    try {
        AppendLine(text, "[Base KOL picture]");
        std::string kol;
        int baseIndex = -1;
        bool baseNotConvertible = false;
        // The base is the first KOL picture block from 0 on, or the list's screen turned into KOL
        // text, which gives baseIndex -1.
        TKolResult code = KolOutput(file, 0, kol, baseIndex, baseNotConvertible);
        if (code != TKolResult::Ok) return BaseKotCode(code);
        notConvertible = baseNotConvertible;
        AppendKolText(text, kol);

        // Elements are picture blocks: without any there are none to write.
        int index = baseIndex >= 0
                        ? baseIndex + 1
                        : (file.FindBlockOfType(0, btPictureData) >= 0 ? 0 : file.Count());
        while (index < file.Count()) {
            TBlockTypeId type = file.GetBlockType(index);
            if (FileInformationTypes().Contains(type)) {
                ++index;
                continue;
            }
            // Any block other than the file information or a position list stops the writing here.
            if (type != btMapPositionList) return TKotResult::MissingPositions;
            TBlockValues values = file.GetBlockValues(index).values;
            AppendLine(text, "[Map positions]");
            AppendLine(text, "");
            // Only the first value of the position list block is written.
            AppendLine(text, values.empty() ? std::string() : values[0]);
            const int element = index + 1;
            // Each position list must be followed directly by its element's picture block.
            if (element >= file.Count() || file.GetBlockType(element) != btPictureData)
                return TKotResult::MissingElement;
            AppendLine(text, "");
            AppendLine(text, "[Map KOL picture]");
            int elementIndex = -1;
            bool elementNotConvertible = false;
            code = KolOutput(file, element, kol, elementIndex, elementNotConvertible);
            if (code != TKolResult::Ok) return ElementKotCode(code);
            notConvertible = notConvertible || elementNotConvertible;
            AppendKolText(text, kol);
            index = element + 1;
        }
        // Blocks before the base (other than the file information) are left out.
        if (baseIndex >= 0)
            for (int i = 0; i < baseIndex; ++i)
                if (!FileInformationTypes().Contains(file.GetBlockType(i))) notConvertible = true;

        // The whole text is parsed again without a file. A map that this parse refuses is never
        // handed out.
        TKolPicture check;
        TKotResult checked = ParseKotText(SplitTextLines(text), check, nullptr, false);
        if (checked != TKotResult::Ok) return checked;
        // Bytes are appended only after every step has succeeded.
        out.insert(out.end(), text.begin(), text.end());
    } catch (const std::exception&) {
        return TKotResult::InternalError;
    }
    return TKotResult::Ok;
}

TFormatResult ReadKotFileRequest(TSpectrumFile& file, const TReadRequest& request) {
    return CodeOutcome(ReadKotFile(file, request.bytes, request.crcText), KotMessage);
}

TFormatResult WriteKotFileRequest(const TSpectrumFile& file, TByteBuffer& out,
                                  const TWriteRequest&) {
    bool notConvertible = false;
    TKotResult code = WriteKotFile(file, out, notConvertible);
    return CodeOutcome(code, KotMessage, notConvertible);
}
