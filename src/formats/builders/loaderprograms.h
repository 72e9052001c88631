// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ready-made loading sequences appended to a block list: a BASIC loader that
// sets the colours and loads the user's program, optionally after a loading
// screen, followed by a placeholder program for the user's own code.

#include "model/spectrumfile.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The 48K BASIC keyword set the loader lines are written in.
inline constexpr int kLoaderBasicDialect = 1;

// Each appends to the end of the list and returns true only when every step
// succeeded; a failing step stops the template, keeping the blocks added so far.
// colour (0-7) is used for border, paper and ink.
bool AddSimpleLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                     std::string_view programName);
bool AddScreenLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                     std::string_view programName, std::string_view screenName);

// The BASIC lines of the placeholder program.
std::vector<std::string> PlaceholderProgramLines();
// The 6912-byte loading screen: the picture in the middle third on white paper.
TByteBuffer LoadingScreenImage();

// Compiles lines and appends a program header with an auto-start line and its
// "  Program data"; pause applies to both blocks (-1 for none).
bool AddProgramBlock(TSpectrumFile& file, const std::vector<std::string>& lines,
                     std::string_view name, int line, int pause = -1);

// The same with the fast loading routine: BASIC loads it, then each further
// block follows with the fast timings (a "Turbo data addition" after it).
bool AddTurboLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                    std::string_view programName);
bool AddTurboScreenLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                          std::string_view programName, std::string_view screenName);

// Appends a "Turbo data addition" with the fast timings, joined to the block before.
void AddTurboTimingItem(TSpectrumFile& file, int pause);
