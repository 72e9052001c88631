// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What opening a damaged disk image (cut short, or with files whose units
// lie outside it) tells the user. The image still yields its blocks: the
// files that lack data are listed as fragments, and a save lays the files
// out again, so that what could be read can be kept.

#include "model/formatcontract.h"

#include <string>

// "Image is corrupt!" and how many files lack data.
std::string DamagedImageMessage(int incompleteFiles);

// Marks a read that succeeded on a damaged image: the corrupt-image code and
// the message in the result, and the message shown where the read may show one.
void ReportDamagedImage(TFormatResult& result, const TReadRequest& request, int incompleteFiles);
