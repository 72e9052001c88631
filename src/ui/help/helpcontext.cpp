#include "ui/help/helpcontext.h"

#include "shell/helptopics.h"
#include "ui/help/helpwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr const char* kHelpPageProperty = "helpPage";

} // namespace

void SetHelpPage(QWidget* widget, const QString& page) {
    widget->setProperty(kHelpPageProperty, page);
}

QString HelpPageOf(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        QString own = at->property(kHelpPageProperty).toString();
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
        THelpWindow::ShowPage(HelpPageOf(static_cast<QWidget*>(watched)));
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
