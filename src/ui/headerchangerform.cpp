// SPDX-License-Identifier: GPL-3.0-or-later
#include "headerchangerform.h"

#include "progressbarform.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The side of the square icons in pixels; it also sets the list's icon size and the smallest cell
// width in FitGridToCaptions.
constexpr int kIconSize = 48;
// The item data role that holds each row's family number, read back by SelectedFamily.
constexpr int kFamilyRole = Qt::UserRole;

// A small picture of each medium: a cassette, a 3" disk, a 5.25" disk and a
// 3.5" disk.
QIcon FamilyIcon(int family) {
    // The pixmap starts transparent so only the drawn shapes show against the list's background;
    // each case paints its own body and details with the shared dark outline pen.
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    // body is used only by the default case, a plain outlined rectangle for a family without its
    // own picture.
    const QRectF body(4, 8, kIconSize - 8, kIconSize - 16);
    switch (family) {
    case hfTape:
        painter.setBrush(QColor(0x3c, 0x3c, 0x46));
        painter.drawRoundedRect(QRectF(3, 10, kIconSize - 6, kIconSize - 20), 4, 4);
        painter.setBrush(QColor(0xf0, 0xe6, 0xc8));
        painter.drawRect(QRectF(9, 14, kIconSize - 18, 12));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(17, 20), 4, 4);
        painter.drawEllipse(QPointF(kIconSize - 17, 20), 4, 4);
        break;
    case hfDsk:
        painter.setBrush(QColor(0x2f, 0x6d, 0xb5));
        painter.drawRoundedRect(QRectF(8, 4, kIconSize - 16, kIconSize - 8), 3, 3);
        painter.setBrush(QColor(0xd0, 0xd0, 0xd0));
        painter.drawRect(QRectF(16, 6, kIconSize - 32, 14));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(13, kIconSize - 20, kIconSize - 26, 12));
        break;
    case hfTrd:
        painter.setBrush(QColor(0x20, 0x20, 0x20));
        painter.drawRect(QRectF(4, 4, kIconSize - 8, kIconSize - 8));
        painter.setBrush(QColor(0x9b, 0x3c, 0xb5));
        painter.drawEllipse(QPointF(kIconSize / 2.0, kIconSize / 2.0), 7, 7);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(kIconSize / 2.0 - 3, kIconSize - 16, 6, 10), 3, 3);
        break;
    case hfMgt:
        painter.setBrush(QColor(0xb5, 0x64, 0x2f));
        painter.drawRect(QRectF(6, 6, kIconSize - 12, kIconSize - 12));
        painter.setBrush(QColor(0xe0, 0xe0, 0xe0));
        painter.drawRect(QRectF(14, 6, kIconSize - 28, 13));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(11, kIconSize - 22, kIconSize - 22, 16));
        break;
    default:
        painter.drawRect(body);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

void THeaderChangerForm::FitGridToCaptions() {
    const QFontMetrics metrics = familyList_->fontMetrics();
    // The widest caption, but never less than kIconSize, decides the cell width.
    int widest = kIconSize;
    for (int row = 0; row < familyList_->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(familyList_->item(row)->text()));
    constexpr int kCaptionMargin = 16;
    // Example: with captions no wider than 128 px the cell stays 48*3 = 144 wide, while a 150 px
    // caption gives 166. The height holds the icon, two text lines and 8 px more.
    familyList_->setGridSize(QSize(std::max(kIconSize * 3, widest + kCaptionMargin),
                                   kIconSize + 2 * metrics.height() + 8));
    familyList_->setMinimumHeight(familyList_->gridSize().height() + 12);
    // The minimum sizes hold the single unwrapped row of cells plus the frame; for instance 4
    // cells of 144 px need 4*144+24 = 600 px.
    familyList_->setMinimumWidth(familyList_->gridSize().width() * familyList_->count() + 24);
}

bool THeaderChangerForm::eventFilter(QObject* watched, QEvent* event) {
    // The grid is recomputed when the list's font changes, and the event is still passed on so the
    // list handles it too.
    if (watched == familyList_ && event->type() == QEvent::FontChange) FitGridToCaptions();
    return QDialog::eventFilter(watched, event);
}

THeaderChangerForm::THeaderChangerForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HeaderChangerForm"));
    setWindowTitle(QString::fromLatin1(kHeaderChangerCaption));

    auto* instruction = new QLabel(QString::fromLatin1(kHeaderChangerInstruction), this);
    instruction->setObjectName(QStringLiteral("instructionLabel"));
    instruction->setWordWrap(true);

    familyList_ = new QListWidget(this);
    familyList_->setObjectName(QStringLiteral("familyList"));
    // Icon mode laid out left to right without wrapping puts the families in one row, and Static
    // movement keeps them from being dragged.
    familyList_->setViewMode(QListView::IconMode);
    familyList_->setIconSize(QSize(kIconSize, kIconSize));
    familyList_->setMovement(QListView::Static);
    familyList_->setResizeMode(QListView::Adjust);
    familyList_->setWrapping(false);
    familyList_->setFlow(QListView::LeftToRight);
    familyList_->setSpacing(8);
    // One item per family from hfTape up to kOfferedHeaderFamilies inclusive, in order, each
    // carrying its family number under kFamilyRole.
    for (int family = hfTape; family <= kOfferedHeaderFamilies; ++family) {
        auto* item = new QListWidgetItem(FamilyIcon(family),
                                         QString::fromLatin1(HeaderFamilyCaption(family)));
        item->setData(kFamilyRole, family);
        familyList_->addItem(item);
    }
    // Sizes the grid for the font the list has now; the event filter installed next redoes it when
    // that font changes.
    FitGridToCaptions();
    // A larger display size gives the list a larger font after this point.
    familyList_->installEventFilter(this);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okbutton"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelbutton"));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a family accepts the dialog, acting as OK.
    connect(familyList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addWidget(familyList_, 1);
    layout->addLayout(buttons);
}

void THeaderChangerForm::Preselect(int family) {
    // Any earlier choice is cleared first, so a family outside the offered range leaves nothing
    // selected and SelectedFamily gives hfNone.
    familyList_->clearSelection();
    familyList_->setCurrentItem(nullptr);
    if (family >= hfTape && family <= kOfferedHeaderFamilies) {
        // Rows were added one per family counting up from hfTape, so the family number picks its
        // row directly.
        QListWidgetItem* item = familyList_->item(family - 1);
        familyList_->setCurrentItem(item);
        item->setSelected(true);
    }
}

int THeaderChangerForm::SelectedFamily() const {
    const QList<QListWidgetItem*> selected = familyList_->selectedItems();
    // The family comes from the item's data rather than its row number.
    return selected.isEmpty() ? hfNone : selected.front()->data(kFamilyRole).toInt();
}

bool THeaderChangerForm::SelectHeaderFamily(int& family) {
    Preselect(family);
    // Focus goes to the list so the keyboard moves the selection at once.
    familyList_->setFocus();
    if (exec() != QDialog::Accepted) return false;
    const int chosen = SelectedFamily();
    // OK with nothing selected counts as a cancel and leaves family unchanged.
    if (chosen == hfNone) return false;
    family = chosen;
    return true;
}

// Every call forwards straight to the form, which the monitor only refers to, so the form must
// outlive the conversion run.
void TProgressbarMonitor::Start(int maximum) {
    form_.Start(maximum, QString::fromLatin1(kChangingHeadersCaption), true);
}

void TProgressbarMonitor::Step(int position) {
    form_.Step(position);
}

bool TProgressbarMonitor::Stopped() const {
    return form_.Stopped();
}

void TProgressbarMonitor::Finish() {
    form_.Finish();
}
