// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's picture tools: the gallery of every screen and picture
// of the list (View > Pictures) and the palette editor on a selected ULA Plus
// palette block (Tools > Edit palette).

#include "blocklistmodel.h"
#include "formats/picture/ulapalette.h"
#include "mainform.h"
#include "paletteeditorform.h"
#include "picturesform.h"

#include <QTableView>

TPicturesForm& Tmainform::PicturesForm() {
    if (!picturesForm_) {
        picturesForm_ = new TPicturesForm(this);
        picturesForm_->SetSpectrumFile(&document_.File());
        connect(picturesForm_, &TPicturesForm::BlockActivated, this, [this](int block) {
            if (block < 0 || block >= document_.File().Count()) return;
            TBlockSelection selection;
            selection.Select(block);
            selection.focused = block;
            ApplySelection(selection);
            setbuttonstates();
        });
        // The gallery follows every change of the list while it is open.
        auto refresh = [this] { picturesForm_->Refresh(); };
        connect(listModel_, &QAbstractItemModel::modelReset, picturesForm_, refresh);
        connect(listModel_, &QAbstractItemModel::dataChanged, picturesForm_, refresh);
    }
    return *picturesForm_;
}

void Tmainform::ShowPictures() {
    TPicturesForm& form = PicturesForm();
    form.show();
    form.raise();
    form.activateWindow();
}

void Tmainform::EditPaletteBlock() {
    const int row = CurrentSelection().First();
    TSpectrumFile& file = document_.File();
    if (row < 0 || file.GetBlockType(row) != btUlaPlusPalette ||
        file.GetBlockLength(row) != kUlaPlusPaletteBlockSize)
        return;
    std::vector<std::uint8_t> bytes = file.GetBlockDataCopy(row);
    const std::vector<std::uint8_t> before = bytes;
    // The bytes change only with OK after a change; nothing else is an edit.
    if (!EditUlaPalette(this, bytes) || bytes == before) return;
    RunEdit("EditPaletteAction", [&](TBlockSelection& selection) {
        file.SetBlockData(row, TByteBuffer(bytes.begin(), bytes.end()));
        selection.Clear();
        selection.Select(row);
        selection.focused = row;
    });
}
