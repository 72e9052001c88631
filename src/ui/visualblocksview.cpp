// SPDX-License-Identifier: GPL-3.0-or-later
#include "visualblocksview.h"

#include "formats/picture/blockpicture.h"
#include "model/spectrumfile.h"
#include "qtpicturedecoder.h"
#include "shell/visualblocks.h"

#include <QAbstractListModel>
#include <QPainter>

// The view's virtual items: captions and thumbnails on demand, thumbnails
// kept once drawn until the file, the types or the sizes change.
class TVisualBlocksModel : public QAbstractListModel {
  public:
    // Parented to the view that creates it, so the view's lifetime bounds the model's.
    explicit TVisualBlocksModel(QObject* parent) : QAbstractListModel(parent) {}

    // The fields are public and set directly by TVisualBlocksView, which then calls Recount. The
    // file is not owned.
    const TSpectrumFile* file = nullptr;
    TBlockTypeSet types;
    QSize iconSize{kVisualIconWidth, kVisualIconHeight};
    QColor background;
    // Maps each item row to a block index in the file. BlockIndexOfItem and ItemOfBlockIndex read
    // this vector directly.
    std::vector<int> blocks;

    // Runs between beginResetModel and endResetModel so attached views drop all rows and ask
    // again. The thumbnails are keyed by item row, and rows can map to other blocks after a
    // recount, so they are cleared too. A null file gives no items.
    void Recount() {
        beginResetModel();
        blocks = file ? VisualBlockIndices(*file, types) : std::vector<int>{};
        thumbnails_.clear();
        endResetModel();
    }

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(blocks.size());
    }

    // Returns the caption for the display role and the thumbnail for the decoration role.
    // Out-of-range rows, a missing file and any other role give an empty QVariant.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!file || !index.isValid() || index.row() >= static_cast<int>(blocks.size())) return {};
        int block = blocks[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(VisualItemCaption(*file, block).c_str());
        if (role == Qt::DecorationRole) return Thumbnail(index.row(), block);
        return {};
    }

  private:
    // Returns the cached pixmap for an item, or renders a new one: a background-filled pixmap of
    // iconSize with the block's picture centred on it. A block that fails to render still caches
    // its blank pixmap, so it is not tried again until Recount.
    QPixmap Thumbnail(int item, int block) const {
        auto found = thumbnails_.constFind(item);
        if (found != thumbnails_.constEnd()) return *found;
        QPixmap pixmap(iconSize);
        pixmap.fill(background);
        TRgbaImage picture(iconSize.width(), iconSize.height());
        if (RenderBlockPicture(picture, *file, block, false)) {
            QPainter painter(&pixmap);
            QImage image = ToQImage(picture);
            TCellOffset offset =
                CentredOffset(iconSize.width(), iconSize.height(), image.width(), image.height());
            painter.drawImage(offset.x, offset.y, image);
        }
        thumbnails_.insert(item, pixmap);
        return pixmap;
    }

    mutable QHash<int, QPixmap> thumbnails_;
};

// Sets an icon-mode grid that stays put and re-flows when resized. Uniform item sizes let the view
// skip measuring each item. The thumbnail background comes from the palette's Base colour, so
// thumbnail margins match the view.
TVisualBlocksView::TVisualBlocksView(QWidget* parent)
    : QListView(parent), model_(new TVisualBlocksModel(this)), iconWidth_(kVisualIconWidth),
      iconHeight_(kVisualIconHeight), spacingWidth_(kVisualSpacingWidth),
      spacingHeight_(kVisualSpacingHeight) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    model_->background = palette().color(QPalette::Base);
    setModel(model_);
    ApplySizes();
    // Connected after setModel, because setModel gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    emit OnSelectVisualBlock(current.row(), BlockIndexOfItem(current.row()));
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit OnActivateVisualBlock(index.row(), BlockIndexOfItem(index.row()));
    });
}

void TVisualBlocksView::SetSpectrumFile(const TSpectrumFile* file) {
    model_->file = file;
    Update();
}

const TSpectrumFile* TVisualBlocksView::SpectrumFile() const {
    return model_->file;
}

void TVisualBlocksView::SetVisualTypes(const TBlockTypeSet& types) {
    model_->types = types;
    Update();
}

// Recounting also drops the thumbnails, so every visible item is drawn again.
void TVisualBlocksView::Update() {
    model_->Recount();
}

int TVisualBlocksView::ItemCount() const {
    return model_->rowCount();
}

int TVisualBlocksView::BlockIndexOfItem(int item) const {
    if (item < 0 || item >= static_cast<int>(model_->blocks.size())) return -1;
    return model_->blocks[static_cast<std::size_t>(item)];
}

// A linear search that returns the first item showing that block.
int TVisualBlocksView::ItemOfBlockIndex(int blockIndex) const {
    for (std::size_t i = 0; i < model_->blocks.size(); ++i)
        if (model_->blocks[i] == blockIndex) return static_cast<int>(i);
    return -1;
}

// Each size setter reapplies all sizes, which recounts and redraws every thumbnail.
void TVisualBlocksView::SetIconWidth(int width) {
    iconWidth_ = width;
    ApplySizes();
}

void TVisualBlocksView::SetIconHeight(int height) {
    iconHeight_ = height;
    ApplySizes();
}

void TVisualBlocksView::SetSpacingWidth(int width) {
    spacingWidth_ = width;
    ApplySizes();
}

void TVisualBlocksView::SetSpacingHeight(int height) {
    spacingHeight_ = height;
    ApplySizes();
}

// Sets the grid cell to the icon plus spacing on both sides, plus two caption lines. For example,
// icon 100x80, spacing 4x4 and a 15-pixel font give a 108x118 cell. Recount follows because cached
// thumbnails were drawn at the old size.
void TVisualBlocksView::ApplySizes() {
    QSize icon(iconWidth_, iconHeight_);
    setIconSize(icon);
    model_->iconSize = icon;
    // Each cell: the icon, the spacing on both sides, and two lines of caption.
    setGridSize(QSize(iconWidth_ + 2 * spacingWidth_,
                      iconHeight_ + 2 * spacingHeight_ + 2 * fontMetrics().height()));
    model_->Recount();
    viewport()->update();
}
