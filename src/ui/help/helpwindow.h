// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: the program's HTML pages in a browser with back, forward
// and contents. One window serves the whole program.

#include <QTextBrowser>
#include <QWidget>

class QAction;

// Pages come from the program's resources, with the placeholders filled from
// the program's own tables.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QWidget {
    Q_OBJECT
  public:
    // The program's help window, made on first use.
    static THelpWindow& Instance();
    // Shows the window with page (a file name such as "options.html").
    static void ShowPage(const QString& page);

    THelpBrowser* Browser() const { return browser_; }
    // The file name of the page shown.
    QString CurrentPage() const;

  private:
    THelpWindow();
    THelpBrowser* browser_ = nullptr;
};

// The URL of a help page in the resources.
QUrl HelpPageUrl(const QString& page);
