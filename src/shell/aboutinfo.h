// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the About box tells: the program's version, its licence and the
// libraries it runs on with their versions.

#include <string>
#include <utility>
#include <vector>

std::string ProgramVersion();
// The licence as an SPDX identifier, as the desktop's metadata names it.
std::string ProgramLicenceId();
// The licence as the About box tells it.
std::string ProgramLicence();
// Library name and version, of the libraries below the window system.
std::vector<std::pair<std::string, std::string>> CoreLibraryVersions();
