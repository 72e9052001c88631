// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpwindow.h"

#include "shell/helptopics.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr const char* kHelpResourceFolder = ":/help/";

} // namespace

QUrl HelpPageUrl(const QString& page) {
    // Example: page "options.html" gives "qrc:/help/options.html", whose path loadResource turns
    // back into the resource file ":/help/options.html".
    return QUrl(QStringLiteral("qrc") + QLatin1String(kHelpResourceFolder) + page);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    // Only HTML pages under the qrc scheme get their placeholders filled here; images, style
    // sheets and other schemes go to QTextBrowser's own loading.
    if (type != QTextDocument::HtmlResource || name.scheme() != QLatin1String("qrc"))
        return QTextBrowser::loadResource(type, name);
    QFile file(QLatin1Char(':') + name.path());
    // When the resource cannot be opened, an empty QVariant is returned and the browser gets no
    // content for that page.
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::string html = FillHelpPlaceholders(file.readAll().toStdString());
    return QString::fromStdString(html);
}

THelpWindow::THelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tapeloom help"));
    setWindowFlag(Qt::Window);
    browser_ = new THelpBrowser(this);
    // Links to outside pages open in the system's browser instead of inside this window.
    browser_->setOpenExternalLinks(true);
    auto* bar = new QToolBar(this);
    QAction* back = bar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("Back"),
                                   browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Forward"),
                                      browser_, &QTextBrowser::forward);
    bar->addAction(QIcon::fromTheme(QStringLiteral("go-home")), QStringLiteral("Contents"), browser_,
                   [this] { browser_->setSource(HelpPageUrl(QString::fromLatin1(kHelpIndexPage))); });
    // Both start disabled because there is no history yet; the browser's availability signals
    // switch them afterwards.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle() + QStringLiteral(" - Tapeloom help")); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    // Wide enough for the file type table, and never larger than the screen.
    QSize size(760, 620);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

THelpWindow& THelpWindow::Instance() {
    // Parentless and kept for the whole run: help stays open beside any dialog.
    static THelpWindow* window = new THelpWindow;
    return *window;
}

void THelpWindow::ShowPage(const QString& page) {
    THelpWindow& window = Instance();
    // The page is set before showing, then the window is raised and activated so one already open
    // behind others comes forward.
    window.browser_->setSource(HelpPageUrl(page));
    window.show();
    window.raise();
    window.activateWindow();
}

QString THelpWindow::CurrentPage() const {
    // Only the file name part of the source URL is returned, so "qrc:/help/options.html" gives
    // "options.html", the form ShowPage takes.
    return browser_->source().fileName();
}
