// SPDX-License-Identifier: GPL-3.0-or-later
#include "dskformat.h"

#include "damagedimage.h"
#include "diskgeometry.h"
#include "diskmessages.h"
#include "dskfile.h"
#include "dskimage.h"
#include "model/filetypes.h"
#include "plus3dosheader.h"

#include <exception>
#include <memory>

namespace {
// Reads a DSK file into blocks: it loads the image, maps a thrown exception to a read error, and
// carries on only for a clean or a corrupt image. The image is moved into the file at the end, so
// every use of it must come before that move.
constexpr const char* kCustomImageCaption = "Invalid/Custom image data";
}

TFormatResult ReadDskFile(TSpectrumFile& file, const TReadRequest& request) {
    TFormatResult result;
    auto image = std::make_unique<TDSKImage>();
    TDiskCode code;
    try {
        code = image->LoadImage(request.bytes);
    } catch (const std::exception&) {
        code = TDiskCode::ReadError;
    }
    result.code = code;
    result.message = DiskMessage(code);
    if (code != TDiskCode::Ok && code != TDiskCode::CorruptImage) {
        file.SetDiskImage(nullptr);
        return result;
    }

    TUpdateGuard guard(file);
    if (!image->creator.empty()) file.AddItem(btDiskCreatorData, false, {image->creator});
    AddFileInfoItems(file, ftDsk, request.crcText, true, request.fileSize);
    // Without a known format record or a block size, no directory can be read, so the whole
    // logical image goes into one block instead of per-file blocks.
    if (image->specification.formatType == dftUnknown || image->BlockSize() == 0) {
        file.AddDataBlock(btCustomInfo, false, image->GetImageData(), -1, {kCustomImageCaption});
    } else {
        file.AddItem(btFileType, true, {image->VariantText()});
        AddGeometryBlocks(file, *image);
        if (request.progress) request.progress->SetMaximum(image->Count());
        for (int i = 0; i < image->Count(); ++i) {
            ReportProgress(request.progress, i);
            AddDSKFileBlocks(file, static_cast<const TDSKFile&>(*image->Item(i)));
        }
    }
    // A corrupt image still ends with ok set; the damage report carries the count of files whose
    // units lie outside the data.
    if (image->Damaged()) ReportDamagedImage(result, request, image->filesWithMissingUnits);
    file.SetDiskImage(std::move(image));
    result.ok = true;
    return result;
}
