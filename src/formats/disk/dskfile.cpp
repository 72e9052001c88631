// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskfile.h"

namespace {

// Converts a directory file's fixed 11-character name to and from its display form and its 12-byte
// header record, and its attribute flags to and from letter text. The stored name keeps 8 base and
// 3 extension characters, space-padded, with no dot.
constexpr std::size_t kBaseNameSize = 8;
constexpr std::size_t kExtensionSize = 3;

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

} // namespace

std::string TDSKFile::DisplayName() const {
    // The base is the first 8 characters and the extension is the rest, each trimmed: "FOO
    // BAS" gives "FOO.BAS", and "README     " gives "README".
    std::string base = Trimmed(std::string_view(name).substr(0, kBaseNameSize));
    std::string extension = Trimmed(std::string_view(name).substr(kBaseNameSize));
    return extension.empty() ? base : base + "." + extension;
}

std::string TDSKFile::AttributeText() const {
    std::string text;
    text += readOnly ? 'R' : '.';
    text += system ? 'H' : '.';
    text += archive ? 'A' : '.';
    return text;
}

void TDSKFile::SetAttributes(std::string_view text) {
    readOnly = text.find('R') != std::string_view::npos;
    // Letters are matched case-sensitively, and any flag whose letters are absent is cleared; "RA"
    // sets read-only and archive but not system.
    system = text.find_first_of("HS") != std::string_view::npos;
    archive = text.find_first_of("AB") != std::string_view::npos;
}

std::array<std::uint8_t, 12> TDSKFile::NameRecord() const {
    std::array<std::uint8_t, 12> record{};
    // This reads name[0] to name[10], so name must hold at least 11 characters.
    for (std::size_t i = 0; i < kBaseNameSize; ++i)
        record[i] = static_cast<std::uint8_t>(name[i]);
    record[kBaseNameSize] = '.';
    for (std::size_t i = 0; i < kExtensionSize; ++i)
        record[kBaseNameSize + 1 + i] = static_cast<std::uint8_t>(name[kBaseNameSize + i]);
    return record;
}

std::string TDSKFile::DiskNameOf(std::string_view displayName) {
    std::string_view text = displayName;
    std::string_view base = text, extension;
    // The last dot splits the text, so "A.B.TXT" keeps "A.B" as its base. Without a dot, all of
    // the text is the base.
    if (auto dot = text.rfind('.'); dot != std::string_view::npos) {
        base = text.substr(0, dot);
        extension = text.substr(dot + 1);
    }
    std::string result(kDSKNameSize, ' ');
    for (std::size_t i = 0; i < kBaseNameSize && i < base.size(); ++i)
        result[i] = static_cast<char>(base[i] & 0x7F);
    for (std::size_t i = 0; i < kExtensionSize && i < extension.size(); ++i)
        result[kBaseNameSize + i] = static_cast<char>(extension[i] & 0x7F);
    return result;
}
