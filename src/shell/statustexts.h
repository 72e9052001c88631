// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the main window's caption and status bar.

#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/spectrumfilename.h"

#include <string>

inline constexpr const char* kProgramCaption = "Tapeloom    ";
inline constexpr const char* kBusyCaption = "Tapeloom (busy)";

// "N selected" for more than one selected row, else "N lines".
std::string LinesInfoText(const TSpectrumFile& file, const TBlockSelection& selection);
std::string ModifiedInfoText(const TSpectrumFile& file);
// "*.tap-file" for the TAP type; empty for type 0.
std::string FileTypeInfoText(TFileTypeId fileType);
std::string DiskInfoText(const TSpectrumFile& file);
// The caption: the program name and four blanks, then "[" + name + "]" when
// the file has a name; the window shortens the name to fit. A modified file
// shows "*" before its name, as desktop programs do ("[*name]"; without a
// name, before the whole caption).
std::string CaptionText(const TSpectrumFileName& name, const std::string& shownName,
                        bool modified = false);

// A tooltip or status tip: the hint with its first letter a capital.
std::string TipText(std::string_view hint);
