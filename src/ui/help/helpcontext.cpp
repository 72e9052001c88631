// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpcontext.h"

#include "shell/helptopics.h"
#include "ui/help/helpwindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

constexpr const char* kHelpPageProperty = "helpPage";

QString OwnHelpPage(const QObject* object) {
    return object ? object->property(kHelpPageProperty).toString() : QString();
}

// The action a click at position would run: a menu's or toolbar's entry.
const QAction* ActionAt(const QWidget* widget, const QPoint& position) {
    if (auto* menu = qobject_cast<const QMenu*>(widget)) return menu->actionAt(position);
    if (auto* bar = qobject_cast<const QMenuBar*>(widget)) return bar->actionAt(position);
    if (auto* bar = qobject_cast<const QToolBar*>(widget)) return bar->actionAt(position);
    return nullptr;
}

} // namespace

void SetHelpPage(QObject* object, const QString& page) {
    object->setProperty(kHelpPageProperty, page);
}

QString HelpPageAt(const QWidget* widget, const QPoint& position) {
    QString page = OwnHelpPage(ActionAt(widget, position));
    return page.isEmpty() ? HelpPageOf(widget) : page;
}

QString HelpPageOf(const QWidget* widget) {
    // A toolbar button tells about the action it runs.
    if (auto* button = qobject_cast<const QToolButton*>(widget)) {
        QString page = OwnHelpPage(button->defaultAction());
        if (!page.isEmpty()) return page;
    }
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        QString own = OwnHelpPage(at);
        if (!own.isEmpty()) return own;
        if (at->isWindow()) {
            std::string page = HelpPageOfWindowClass(at->metaObject()->className());
            // A window the table does not know asks the window it belongs to.
            if (page != kHelpIndexPage || !at->parentWidget()) return QString::fromStdString(page);
        }
    }
    return QString::fromLatin1(kHelpIndexPage);
}

THelpContext& THelpContext::Install() {
    static THelpContext* context = [] {
        auto* created = new THelpContext;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return *context;
}

void THelpContext::EnterHelpMode() {
    if (helpMode_) return;
    helpMode_ = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    emit HelpModeChanged(true);
}

void THelpContext::LeaveHelpMode() {
    if (!helpMode_) return;
    helpMode_ = false;
    QApplication::restoreOverrideCursor();
    emit HelpModeChanged(false);
}

bool THelpContext::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!helpMode_ || !watched->isWidgetType()) break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) break;
        // The click is the question, not a command for the control.
        LeaveHelpMode();
        swallowRelease_ = true;
        THelpWindow::ShowPage(
            HelpPageAt(static_cast<QWidget*>(watched), mouse->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (swallowRelease_) {
            swallowRelease_ = false;
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (helpMode_ && key->key() == Qt::Key_Escape) {
            LeaveHelpMode();
            return true;
        }
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) break;
        // An open menu has the keys but not the focus: its highlighted entry is asked about.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QString page = OwnHelpPage(menu->activeAction());
            THelpWindow::ShowPage(page.isEmpty() ? HelpPageOf(menu) : page);
            return true;
        }
        // Every widget on the way sees the key press; answer it once, for the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) focus = QApplication::activeWindow();
        if (watched != focus && focus) break;
        THelpWindow::ShowPage(HelpPageOf(watched->isWidgetType() ? static_cast<QWidget*>(watched) : focus));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
