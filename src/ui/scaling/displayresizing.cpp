// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scaling/displayresizing.h"

#include "shell/displayscaling.h"
#include "ui/scaling/scalingstyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace {

void ScaleOwnFont(QWidget* widget, TIconScaling from, TIconScaling to) {
    // Controls with a font of their own (the byte editor's fixed font) do not
    // follow the program's font.
    if (!widget->testAttribute(Qt::WA_SetFont)) return;
    QFont font = widget->font();
    if (font.pixelSize() > 0) font.setPixelSize(std::max(1, ScaledLength(font.pixelSize(), from, to)));
    else font.setPointSizeF(font.pointSizeF() * DisplaySizesOf(to).scaleFactor / DisplaySizesOf(from).scaleFactor);
    widget->setFont(font);
}

void ScaleColumns(QHeaderView* header, TIconScaling from, TIconScaling to) {
    for (int section = 0; section < header->count(); ++section) {
        QHeaderView::ResizeMode mode = header->sectionResizeMode(section);
        if (mode != QHeaderView::Interactive && mode != QHeaderView::Fixed) continue;
        if (header->stretchLastSection() && section == header->count() - 1) continue;
        header->resizeSection(section, ScaledLength(header->sectionSize(section), from, to));
    }
}

} // namespace

void SetBarSizes(QWidget* window, TIconScaling scaling) {
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        bar->setFixedHeight(StatusBarHeight(scaling));
    int icons = DisplaySizesOf(scaling).iconSize;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        bar->setIconSize(QSize(icons, icons));
}

void ScaleWindowControls(QWidget* window, TIconScaling from, TIconScaling to) {
    if (from == to) return;
    for (QWidget* widget : window->findChildren<QWidget*>())
        ScaleOwnFont(widget, from, to);
    SetBarSizes(window, to);
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QSize icons = view->iconSize();
        if (icons.isValid() && icons.width() == icons.height()) {
            int size = RescaledImageListSize(icons.width(), from, to);
            view->setIconSize(QSize(size, size));
        }
        if (auto* table = qobject_cast<QTableView*>(view)) ScaleColumns(table->horizontalHeader(), from, to);
        if (auto* tree = qobject_cast<QTreeView*>(view)) ScaleColumns(tree->header(), from, to);
    }
    if (auto* scalable = dynamic_cast<TScalableWindow*>(window)) scalable->AfterScaling(from, to);
}

namespace {
// A window manager's usual frame: borders and a title bar.
const QSize kUnknownFrame(8, 40);
} // namespace

void FitAndCentreWindow(QWidget* window) {
    QSize wanted = window->size().expandedTo(window->sizeHint()).expandedTo(window->minimumSize());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect();
    // Never past the screen, where its buttons could not be reached; what
    // the layout cannot squeeze in, it scrolls or cuts.
    if (screen) {
        QSize frame = window->frameGeometry().size() - window->size();
        // Before the window manager has framed the window its frame is not
        // known yet: room for a usual one.
        if (frame.isEmpty()) frame = kUnknownFrame;
        wanted = wanted.boundedTo(area.size() - frame).expandedTo(window->minimumSize());
    }
    if (wanted != window->size()) window->resize(wanted);
    if (!screen) return;
    QRect frame = window->frameGeometry();
    window->move(area.x() + CentredOrigin(area.width(), frame.width()),
                 area.y() + CentredOrigin(area.height(), frame.height()));
}

TDialogResizing& TDialogResizing::Instance() {
    static TDialogResizing* resizing = [] {
        auto* created = new TDialogResizing;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return *resizing;
}

void TDialogResizing::SetIconScaling(TIconScaling scaling) {
    if (scaling == scaling_) return;
    TIconScaling old = scaling_;
    scaling_ = scaling;
    activated_.removeAll(nullptr);
    for (const QPointer<QWidget>& dialog : activated_) {
        ScaleWindowControls(dialog, old, scaling);
        FitAndCentreWindow(dialog);
    }
}

void TDialogResizing::ActivateDialog(QWidget* dialog) {
    for (const QPointer<QWidget>& known : activated_)
        if (known == dialog) return;
    activated_.append(dialog);
    // Dialogs are laid out for the small size.
    ScaleWindowControls(dialog, ics_small, scaling_);
    FitAndCentreWindow(dialog);
}

bool TDialogResizing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) ActivateDialog(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void TMainformResizing::SetIconScaling(QMainWindow* window, TIconScaling scaling) {
    if (applied_ && scaling == scaling_) return;
    TIconScaling old = applied_ ? scaling_ : ics_small;
    applied_ = true;
    scaling_ = scaling;
    QFont font = QApplication::font();
    font.setPixelSize(DisplaySizesOf(scaling).fontHeight);
    QApplication::setFont(font);
    QApplication::setStyle(new TScalingStyle(scaling));
    // Let every widget take the new style and font now, before sizes that
    // depend on them are worked out.
    QCoreApplication::sendPostedEvents();
    // Laid out for the small size, the bars still need their sizes there.
    SetBarSizes(window, scaling);
    ScaleWindowControls(window, old, scaling);
    TDialogResizing::Instance().SetIconScaling(scaling);
}
