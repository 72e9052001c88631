// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Context help: F1 opens the page of the window in front, and in help mode
// the next mouse click opens the page of the control under the mouse instead
// of acting on it. A control or an action may name its own page with
// SetHelpPage; a button or menu entry takes the page of its action, other
// controls the page of their window.

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

// An empty page leaves the object to the page of its window.
void SetHelpPage(QObject* object, const QString& page);
// The page of widget: its action's, its own, an ancestor's, or its window class's.
QString HelpPageOf(const QWidget* widget);
// The page of what is at position (in widget's coordinates): the entry of a
// menu, menu bar or toolbar there, else the widget's.
QString HelpPageAt(const QWidget* widget, const QPoint& position);

class THelpContext : public QObject {
    Q_OBJECT
  public:
    // Installed on the application once; F1 works from then on.
    static THelpContext& Install();

    // The next click opens help instead of reaching its control.
    void EnterHelpMode();
    void LeaveHelpMode();
    bool InHelpMode() const { return helpMode_; }

  signals:
    void HelpModeChanged(bool active);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    THelpContext() = default;
    bool helpMode_ = false;
    bool swallowRelease_ = false;
};
