// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text documents kept whole as one block: plain text (.txt, .asc) as
// instructions, and the documents of the family's text editor Quillpad
// (.qol, .qry of its old DOS version, .qpd).

#include "model/formatcontract.h"

// File types 15, 54, 55 and 57; any other type fails.
TFormatResult ReadDocumentFile(TSpectrumFile& file, const TReadRequest& request);
