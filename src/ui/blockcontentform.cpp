// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockcontentform.h"

#include "byteeditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGlyphSize = 16;
// Room for the address, eight byte columns, the text column and a scroll bar.
constexpr int kEditorWidth = 60 + 8 * 40 + 110 + 24;
constexpr int kEditorHeight = 300;

// A small picture of how the mode writes a byte.
QIcon GlyphIcon(const QString& glyph) {
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    // 16 / 2 + 1 gives 9-pixel letters, small enough for two characters such as "0F" side by side.
    font.setPixelSize(kGlyphSize / 2 + 1);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

} // namespace

// The editor starts in decimal mode, which matches the decimal glyph the button is given below.
TBlockContentForm::TBlockContentForm(QWidget* parent)
    : QDialog(parent), editor_(new TByteEditor(this)), displayModeButton_(new QToolButton(this)) {
    setWindowTitle(QStringLiteral("Show block as bytes..."));
    editor_->SetDenied(true);
    editor_->SetDisplayMode(bd_decimal);
    editor_->SetTextPreviewFontName(QStringLiteral("Courier"));
    editor_->setMinimumSize(kEditorWidth, kEditorHeight);

    // The menu is a child of the button, so it goes away with it.
    auto* menu = new QMenu(displayModeButton_);
    decimalAction_ = AddModeAction(QStringLiteral("&Decimal"), QStringLiteral("12"), bd_decimal);
    hexadecimalAction_ =
        AddModeAction(QStringLiteral("&Hexadecimal"), QStringLiteral("0F"), bd_hexadecimal);
    asciiAction_ = AddModeAction(QStringLiteral("ASCII"), QStringLiteral("Ab"), bd_ascii);
    menu->addActions({decimalAction_, hexadecimalAction_, asciiAction_});
    displayModeButton_->setText(QStringLiteral("Display Mode"));
    displayModeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    displayModeButton_->setPopupMode(QToolButton::InstantPopup);
    displayModeButton_->setMenu(menu);
    // The button's icon is the glyph of the mode shown; each mode action replaces it when chosen.
    displayModeButton_->setIcon(decimalAction_->icon());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* toolRow = new QHBoxLayout;
    toolRow->addWidget(displayModeButton_);
    toolRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolRow);
    layout->addWidget(editor_);
    layout->addWidget(buttons);
}

// The mode travels as an int and is cast back to TByteDisplayMode when the action fires. Each
// action switches the editor and copies its own icon onto the button, so the button always shows
// the glyph of the current mode.
QAction* TBlockContentForm::AddModeAction(const QString& caption, const QString& glyph, int mode) {
    auto* action = new QAction(GlyphIcon(glyph), caption, this);
    connect(action, &QAction::triggered, this, [this, action, mode] {
        editor_->SetDisplayMode(static_cast<TByteDisplayMode>(mode));
        displayModeButton_->setIcon(action->icon());
    });
    return action;
}

// Blocks 3 to 3 give "Block no. 3 ..."; blocks 3 to 5 give "Blocks no. 3 to 5 ...".
QString TBlockContentForm::CaptionFor(int firstBlock, int lastBlock) {
    if (firstBlock == lastBlock) return QStringLiteral("Block no. %1 ...").arg(firstBlock);
    return QStringLiteral("Blocks no. %1 to %2 ...").arg(firstBlock).arg(lastBlock);
}

// Selection and scroll are reset before showing, so each call starts at the top. exec blocks until
// the dialog closes, and the editor is then given an empty buffer so it holds no block's bytes
// between calls.
void TBlockContentForm::Execute(const TByteBuffer& bytes, int firstBlock, int lastBlock) {
    setWindowTitle(CaptionFor(firstBlock, lastBlock));
    editor_->SetDataBlock(bytes);
    editor_->ClearSelection();
    editor_->scrollToTop();
    exec();
    editor_->SetDataBlock({});
}
