// SPDX-License-Identifier: GPL-3.0-or-later
#include "mgtformat.h"

#include "diskgeometry.h"
#include "diskmessages.h"
#include "mgtheader.h"
#include "mgtimage.h"
#include "model/filetypes.h"

#include <exception>

namespace {

// MGT and IMG images share this path and differ only in the file type shown and the layout value
// the image is given before it loads the bytes.
TFormatResult ReadPlusDImage(TSpectrumFile& file, const TReadRequest& request, TFileTypeId fileType,
                             int layout) {
    TFormatResult result;
    auto image = std::make_unique<TMGTimage>();
    image->layout = layout;
    TDiskCode code;
    // An exception during loading becomes a read error, so a malformed image gives a code instead
    // of leaving the reader.
    try {
        code = image->LoadImage(request.bytes);
    } catch (const std::exception&) {
        code = TDiskCode::ReadError;
    }
    result.code = code;
    result.message = DiskMessage(code);
    if (code != TDiskCode::Ok) {
        // After a failure the list has no disk image.
        file.SetDiskImage(nullptr);
        return result;
    }
    TUpdateGuard guard(file);
    AddFileInfoItems(file, fileType, request.crcText, true, request.fileSize);
    AddGeometryBlocks(file, *image);
    if (request.progress) request.progress->SetMaximum(image->Count());
    for (int i = 0; i < image->Count(); ++i) {
        ReportProgress(request.progress, i);
        AddMgtFileBlocks(file, static_cast<const TMGTFile&>(*image->Item(i)));
    }
    // What was left out is told, and the rest of the disk loads.
    result.message = image->readMessage;
    if (!result.message.empty() && request.options.showMessages && request.prompt)
        request.prompt->ShowMessage(result.message);
    // The image is handed to the list only after all its blocks are added.
    file.SetDiskImage(std::move(image));
    result.ok = true;
    return result;
}

} // namespace

TFormatResult ReadMgtFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadPlusDImage(file, request, ftMgt, mlMgt);
}

TFormatResult ReadImgFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadPlusDImage(file, request, ftImg, mlImg);
}
