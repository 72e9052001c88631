// SPDX-License-Identifier: GPL-3.0-or-later
#include "damagedimage.h"

#include "diskmessages.h"

std::string DamagedImageMessage(int incompleteFiles) {
    // Example: 3 gives the corrupt-image text, then "3 files lack data...", then the save hint,
    // each on its own CRLF line; 0 or below adds no count line.
    std::string message = DiskMessage(TDiskCode::CorruptImage);
    if (incompleteFiles == 1)
        message += "\r\n1 file lacks data and is listed as fragment data.";
    else if (incompleteFiles > 1)
        message += "\r\n" + std::to_string(incompleteFiles) +
                   " files lack data and are listed as fragment data.";
    return message + "\r\nSave under a new name to keep what can be read.";
}

void ReportDamagedImage(TFormatResult& result, const TReadRequest& request, int incompleteFiles) {
    // Always sets the code and message; the message goes to the user only when the request allows
    // messages and has a prompt.
    result.code = TDiskCode::CorruptImage;
    result.message = DamagedImageMessage(incompleteFiles);
    if (request.options.showMessages && request.prompt) request.prompt->ShowMessage(result.message);
}
