// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data blocks built from a byte string and their parameters. Each builder
// takes the expected length as well and adds nothing (returning false) when
// the string's length differs, so a caller's length field and the bytes
// can never disagree.

#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::string_view kMissingPictureMessage = "Missing picture file content!";

using TBytes = std::span<const std::uint8_t>;

bool AddDataBlock(TSpectrumFile& file, TBlockTypeId type, int length, bool appendToPrevious,
                  int pause, TBytes bytes);
bool AddFileContentBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view fileName);
// identifier 0..255.
bool AddExceptionRuleBlock(TSpectrumFile& file, int length, TBytes bytes, int identifier);
bool AddCustomDataBlock(TSpectrumFile& file, int length, std::uint8_t flag, int pause,
                        TBytes bytes);
bool AddBrokenStandardDataBlock(TSpectrumFile& file, int length, std::uint8_t parity, int pause,
                                TBytes bytes);
bool AddBrokenCustomDataBlock(TSpectrumFile& file, int length, std::uint8_t flag, int pause,
                              TBytes bytes, std::uint8_t parity);
bool AddFragmentBlock(TSpectrumFile& file, int length, TBytes bytes, int pause);
bool AddCustomInfoBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view title);
// An empty byte string shows kMissingPictureMessage through prompt and adds nothing.
bool AddPictureBlock(TSpectrumFile& file, int length, TBytes bytes, std::string_view name,
                     std::string_view pictureType, TPrompt* prompt = nullptr);
