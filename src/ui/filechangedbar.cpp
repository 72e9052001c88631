// SPDX-License-Identifier: GPL-3.0-or-later
#include "filechangedbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

// The bar starts hidden and only ShowChange brings it up. Its buttons just re-emit their clicks as
// reloadRequested and keepMineRequested, so the owner decides what Reload and Keep mine do.
TFileChangedBar::TFileChangedBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FileChangedBar"));
    setFrameShape(QFrame::StyledPanel);
    // The colours of tool tips: an information, set apart from the list.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* icon = new QLabel(this);
    // The icon is drawn at the style's small icon size, so it follows the platform's metrics
    // rather than a fixed pixel count.
    int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    layout->addWidget(icon);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("FileChangedText"));
    text_->setWordWrap(true);
    // With a stretch factor of 1, the text takes the width the icon and buttons leave and wraps
    // onto more lines instead of pushing the buttons out.
    layout->addWidget(text_, 1);
    reload_ = new QPushButton(QStringLiteral("&Reload"), this);
    reload_->setObjectName(QStringLiteral("ReloadButton"));
    reload_->setToolTip(QStringLiteral("Opens the file as the other program left it"));
    keepMine_ = new QPushButton(QStringLiteral("&Keep mine"), this);
    keepMine_->setObjectName(QStringLiteral("KeepMineButton"));
    keepMine_->setToolTip(QStringLiteral("Keeps the list as it is here"));
    layout->addWidget(reload_);
    layout->addWidget(keepMine_);
    connect(reload_, &QPushButton::clicked, this, &TFileChangedBar::reloadRequested);
    connect(keepMine_, &QPushButton::clicked, this, &TFileChangedBar::keepMineRequested);
    hide();
}

void TFileChangedBar::ShowChange(const QString& text, bool canReload) {
    text_->setText(text);
    // Each call sets Reload's visibility afresh: with canReload false only Keep mine is offered,
    // and a later call with true shows Reload again.
    reload_->setVisible(canReload);
    show();
}

QString TFileChangedBar::Text() const { return text_->text(); }
