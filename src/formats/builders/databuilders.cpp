// SPDX-License-Identifier: GPL-3.0-or-later
#include "databuilders.h"

#include "model/blocktypes.h"

namespace {

// The largest identifier that fits one byte.
constexpr int kMaxIdentifier = 255;

// A negative length never matches. Otherwise it must equal the byte count exactly.
bool LengthMatches(int length, TBytes bytes) {
    return length >= 0 && static_cast<std::size_t>(length) == bytes.size();
}

// Every builder goes through this check. The bytes are copied into a new buffer, and the type's
// own parameters go in args.
bool Add(TSpectrumFile& file, TBlockTypeId type, int length, TBytes bytes, int pause,
         const TBlockArgs& args, bool appendToPrevious = false) {
    if (!LengthMatches(length, bytes)) return false;
    file.AddDataBlock(type, appendToPrevious, TByteBuffer(bytes.begin(), bytes.end()), pause, args);
    return true;
}

} // namespace

// An unknown type id is refused before the length check. This is the only builder that passes
// appendToPrevious on.
bool AddDataBlock(TSpectrumFile& file, TBlockTypeId type, int length, bool appendToPrevious,
                  int pause, TBytes bytes) {
    if (!IsValidBlockType(type)) return false;
    return Add(file, type, length, bytes, pause, {}, appendToPrevious);
}

bool AddFileContentBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view fileName) {
    // Takes no pause from the caller and passes -1, as the exception rule, custom info and picture
    // builders also do.
    return Add(file, btFileContent, length, bytes, -1, {fileName});
}

bool AddExceptionRuleBlock(TSpectrumFile& file, int length, TBytes bytes, int identifier) {
    // The identifier is checked before the length, so a bad identifier fails even when the bytes
    // match.
    if (identifier < 0 || identifier > kMaxIdentifier) return false;
    return Add(file, btExceptionRuleBlock, length, bytes, -1, {identifier});
}

bool AddCustomDataBlock(TSpectrumFile& file, int length, std::uint8_t flag, int pause,
                        TBytes bytes) {
    return Add(file, btCustomData, length, bytes, pause, {flag});
}

bool AddBrokenStandardDataBlock(TSpectrumFile& file, int length, std::uint8_t parity, int pause,
                                TBytes bytes) {
    return Add(file, btBrokenStandardData, length, bytes, pause, {parity});
}

bool AddBrokenCustomDataBlock(TSpectrumFile& file, int length, std::uint8_t flag, int pause,
                              TBytes bytes, std::uint8_t parity) {
    return Add(file, btBrokenCustomData, length, bytes, pause, {flag, parity});
}

bool AddFragmentBlock(TSpectrumFile& file, int length, TBytes bytes, int pause) {
    return Add(file, btFragmentData, length, bytes, pause, {});
}

bool AddCustomInfoBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view title) {
    return Add(file, btCustomInfo, length, bytes, -1, {title});
}

bool AddPictureBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view name,
                     std::string_view pictureType, TPrompt* prompt) {
    // Empty bytes are refused with a message before the length check, which would otherwise accept
    // an empty string with length 0.
    if (bytes.empty()) {
        if (prompt) prompt->ShowMessage(kMissingPictureMessage);
        return false;
    }
    return Add(file, btPictureData, length, bytes, -1, {name, pictureType});
}
