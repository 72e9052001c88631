// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturesform.h"

#include "formats/picture/blockpicture.h"
#include "model/spectrumfile.h"
#include "qtpicturedecoder.h"
#include "shell/visualblocks.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A cell holds a standard screen at its own size.
constexpr int kCellWidth = 256;
constexpr int kCellHeight = 192;
// Margin on every side of a cell: the grid adds twice it to each dimension, so a column is 256 + 2
// × 12 = 280 pixels wide, and the constructor sizes the window from the same sums.
constexpr int kCellSpacing = 12;

} // namespace

// The gallery's items: one per picture block, each drawn when first shown
// and kept until the list changes.
class TPicturesModel : public QAbstractListModel {
  public:
    explicit TPicturesModel(QObject* parent) : QAbstractListModel(parent) {}

    // Not owned; data() answers nothing while it is null, and Recount then leaves the list empty.
    const TSpectrumFile* file = nullptr;
    // Row k of the view shows block blocks[k]; only Recount fills it, and it clears the cached
    // pictures at the same time.
    std::vector<int> blocks;
    // Fill colour of each cell around its fitted picture; the form sets it once from the palette's
    // base colour.
    QColor background;

    // The cache is keyed by row, not by block, so it has to be emptied inside the same reset as
    // the row list, or a row would keep the picture of the block it showed before.
    void Recount() {
        beginResetModel();
        blocks = file ? PictureBlockIndices(*file) : std::vector<int>{};
        pictures_.clear();
        endResetModel();
    }

    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(blocks.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // A missing file or an out-of-range row yields an empty QVariant, which the view draws as
        // nothing.
        if (!file || !index.isValid() || index.row() >= static_cast<int>(blocks.size())) return {};
        const int block = blocks[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(VisualItemCaption(*file, block).c_str()).simplified();
        if (role == Qt::DecorationRole) {
            // The same picture when selected: the caption shows the selection,
            // a tinted picture would show wrong colours.
            const QPixmap pixmap = QPixmap::fromImage(Picture(index.row()));
            QIcon icon;
            icon.addPixmap(pixmap, QIcon::Normal);
            icon.addPixmap(pixmap, QIcon::Selected);
            return icon;
        }
        return {};
    }

    // The cell's picture: the block drawn in its own size, as the preview
    // draws it, then fitted into the cell the way the preview fits it.
    QImage Picture(int item) const {
        // The first request for a row draws and stores its cell and later ones return the stored
        // image; storing from this const method is why pictures_ is mutable.
        auto found = pictures_.constFind(item);
        if (found != pictures_.constEnd()) return *found;
        // A cell is always full size, even when nothing is drawn: it is then plain background, so
        // every item fits the uniform grid.
        QImage cell(kCellWidth, kCellHeight, QImage::Format_RGB32);
        cell.fill(background);
        const QImage drawn = Drawn(blocks[static_cast<std::size_t>(item)]);
        if (!drawn.isNull()) {
            const TShownSize shown =
                FittedPictureSize(kCellWidth, kCellHeight, drawn.width(), drawn.height());
            QPainter painter(&cell);
            // Enlarged pictures keep hard pixel edges; reduced ones are smoothed.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.width < drawn.width());
            // The fitted picture is centred, and the margins left around it keep the background
            // fill.
            const TCellOffset offset =
                CentredOffset(kCellWidth, kCellHeight, shown.width, shown.height);
            painter.drawImage(QRect(offset.x, offset.y, shown.width, shown.height), drawn);
        }
        pictures_.insert(item, cell);
        return cell;
    }

  private:
    QImage Drawn(int block) const {
        TRgbaImage picture;
        // An empty image here, for no file or a failed render, makes Picture keep the plain
        // background cell.
        if (!file || !RenderBlockPicture(picture, *file, block, true)) return {};
        return ToQImage(picture);
    }

    mutable QHash<int, QImage> pictures_;
};

TPicturesForm::TPicturesForm(QWidget* parent)
    : QDialog(parent), model_(new TPicturesModel(this)), view_(new QListView(this)),
      emptyNote_(new QLabel(QStringLiteral("The list holds no screens or pictures."), this)) {
    setObjectName(QStringLiteral("PicturesForm"));
    setWindowTitle(QStringLiteral("Pictures"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    emptyNote_->setAlignment(Qt::AlignCenter);
    emptyNote_->setVisible(false);
    layout->addWidget(emptyNote_);
    view_->setObjectName(QStringLiteral("PicturesView"));
    view_->setViewMode(QListView::IconMode);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    // Every cell has one size, so the view can lay out from one item's size instead of measuring
    // each row.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(true);
    view_->setIconSize(QSize(kCellWidth, kCellHeight));
    // Height leaves room for two wrapped caption lines below each picture.
    view_->setGridSize(QSize(kCellWidth + 2 * kCellSpacing,
                             kCellHeight + 2 * kCellSpacing + 2 * fontMetrics().height()));
    model_->background = palette().color(QPalette::Base);
    view_->setModel(model_);
    layout->addWidget(view_, 1);
    // Activation maps the row back to its block; a row out of range gives -1 and emits nothing.
    connect(view_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const int block = BlockIndexOfItem(index.row());
        if (block >= 0) emit BlockActivated(block);
    });
    // Four screens side by side, two rows.
    resize(4 * (kCellWidth + 2 * kCellSpacing) + 40,
           2 * (kCellHeight + 2 * kCellSpacing + 2 * fontMetrics().height()) + 40);
}

TPicturesForm::~TPicturesForm() = default;

void TPicturesForm::SetSpectrumFile(const TSpectrumFile* file) {
    model_->file = file;
    // Marked stale before Refresh, so that if the window is hidden the next show still rebuilds.
    stale_ = true;
    Refresh();
}

void TPicturesForm::Refresh() {
    stale_ = true;
    // While hidden only the stale flag is kept, so repeated list changes cost nothing until
    // showEvent calls this again.
    if (!isVisible()) return;
    stale_ = false;
    model_->Recount();
    // Exactly one of note and view is visible: the note when there are no picture blocks.
    emptyNote_->setVisible(model_->blocks.empty());
    view_->setVisible(!model_->blocks.empty());
}

void TPicturesForm::showEvent(QShowEvent* event) {
    // The first time below the middle of the main window, so that the list
    // whose blocks a double click selects stays in view.
    if (!placed_ && parentWidget()) {
        placed_ = true;
        const QRect main = parentWidget()->window()->geometry();
        // Width is the current width capped by the main window's width less 24, but the cap is
        // never below 200: for an 800-wide main window min(1160, max(776, 200)) = 776.
        const int width = std::min(this->width(), std::max(main.width() - 2 * kCellSpacing, 200));
        // One row of cells plus three text lines and a margin.
        const int height = kCellHeight + 2 * kCellSpacing + 3 * fontMetrics().height() + 40;
        resize(width, height);
        // Centred horizontally on the main window, with the bottom of the gallery on the main
        // window's bottom edge.
        move(main.x() + (main.width() - width) / 2, main.bottom() - height);
    }
    QDialog::showEvent(event);
    // Catches up on a change that Refresh put off while the window was hidden.
    if (stale_) Refresh();
}

int TPicturesForm::ItemCount() const {
    return model_->rowCount();
}

int TPicturesForm::BlockIndexOfItem(int item) const {
    if (item < 0 || item >= static_cast<int>(model_->blocks.size())) return -1;
    return model_->blocks[static_cast<std::size_t>(item)];
}

QImage TPicturesForm::ItemPicture(int item) const {
    // Checked here because Picture indexes blocks without a bounds check.
    if (item < 0 || item >= ItemCount()) return {};
    return model_->Picture(item);
}
