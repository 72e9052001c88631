#include "exportrules.h"

#include "formats/picture/picturefile.h"
#include "model/filetypes.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

const std::vector<TExportKind>& ExportKinds() {
    static const std::vector<TExportKind> kinds = {
        {"ExportAsBinAction", ftBin}, {"ExportAsScrAction", ftScr}, {"ExportAsJPGAction", ftJpg},
        {"ExportAsGIFAction", ftGif}, {"ExportAsPNGAction", ftPng}, {"ExportAsBMPAction", ftBmp},
        {"ExportAsKOLAction", ftKol}, {"ExportAsKOTAction", ftKot},
    };
    return kinds;
}

std::string BlockPictureWord(const TSpectrumFile& file, int row) {
    if (file.GetBlockType(row) != btPictureData) return {};
    TBlockValues values = file.GetBlockValues(row).values;
    return AsciiUpperCase(values.size() > 1 ? values[1] : std::string());
}

bool CanExportBlockAs(const TSpectrumFile& file, int row, TFileTypeId fileType) {
    if (row < 0 || row >= file.Count() || !file.HasBlockData(row)) return false;
    if (fileType == ftBin) return true;
    if (fileType == ftScr) return file.GetBlockLength(row) == kScreenSize;
    std::string word = PictureTypeWord(fileType);
    return !word.empty() && BlockPictureWord(file, row) == word;
}

const TExportKind* ExportKindOfFileType(TFileTypeId fileType) {
    for (const TExportKind& kind : ExportKinds())
        if (kind.fileType == fileType) return &kind;
    return nullptr;
}
