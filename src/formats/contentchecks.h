// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recognising a file by its bytes: signatures, fixed sizes and record chains.
// The load dispatch tries these when a file's name leads to the wrong reader
// (a TZX renamed .tap, a Z80 renamed .sna).

#include <cstdint>
#include <span>
#include <string_view>

// Signatures at the start of a file that set its format apart.
inline constexpr std::string_view kPzxSignature = "PZXT";
inline constexpr std::string_view kSzxSignature = "ZXST";
inline constexpr std::string_view kMetaFileSignature = "Loom-Works Meta File\x1A";
inline constexpr std::string_view kSemSignature = "\x05SPEC1";
inline constexpr std::string_view kSclSignature = "SINCLAIR";

bool LooksLikeTapTape(std::span<const std::uint8_t> bytes);
bool LooksLikeTzxTape(std::span<const std::uint8_t> bytes);
bool LooksLikePzxTape(std::span<const std::uint8_t> bytes);
bool LooksLikeCswRecording(std::span<const std::uint8_t> bytes);
// The first three 32-bit words are two offsets inside the file and -1.
bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes);
// A full cartridge by its size; a shorter one by its size and the checksums
// of its sector headers.
bool LooksLikeMicrodriveCartridge(std::span<const std::uint8_t> bytes);
// A standard ("MV - CPC") or extended ("EXTENDED CPC DSK File") disk container.
bool LooksLikeDskImage(std::span<const std::uint8_t> bytes);
// A TR-DOS disk: a known disk type and the identification byte in the system sector.
bool LooksLikeTrdImage(std::span<const std::uint8_t> bytes);
bool LooksLikeSclArchive(std::span<const std::uint8_t> bytes);
// A hobeta file of a BASIC, code or data file: its header checksum holds, its
// byte 13 is 0 and the file is exactly the header and the sectors it
// announces. Files of every other type letter ("$m", "$#") are read as the
// code type, whose reader takes any letter.
bool LooksLikeHobetaBasic(std::span<const std::uint8_t> bytes);
bool LooksLikeHobetaCode(std::span<const std::uint8_t> bytes);
bool LooksLikeHobetaData(std::span<const std::uint8_t> bytes);
bool LooksLikeMetaFile(std::span<const std::uint8_t> bytes);
bool LooksLikeSnaSnapshot(std::span<const std::uint8_t> bytes);
// Version 2 and 3 files only: version 1 has nothing that sets it apart.
bool LooksLikeZ80Snapshot(std::span<const std::uint8_t> bytes);
bool LooksLikeSzxSnapshot(std::span<const std::uint8_t> bytes);
bool LooksLikeSemSnapshot(std::span<const std::uint8_t> bytes);
bool LooksLikeSpSnapshot(std::span<const std::uint8_t> bytes);
// Picture files by their signatures.
bool LooksLikeBmpPicture(std::span<const std::uint8_t> bytes);
bool LooksLikeGifPicture(std::span<const std::uint8_t> bytes);
bool LooksLikeJpegPicture(std::span<const std::uint8_t> bytes);
bool LooksLikePngPicture(std::span<const std::uint8_t> bytes);
// SevenUp pictures and big character files by their signatures.
bool LooksLikeSevPicture(std::span<const std::uint8_t> bytes);
bool LooksLikeChxCharacters(std::span<const std::uint8_t> bytes);
// Kolorist texts: a KOL picture's first line is its identifier, a KOT map's
// first line its base picture's section header.
bool LooksLikeKolPicture(std::span<const std::uint8_t> bytes);
bool LooksLikeKotMap(std::span<const std::uint8_t> bytes);
