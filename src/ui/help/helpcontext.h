#pragma once
// Context help: F1 opens the page of the window in front, and in help mode
// the next mouse click opens the page of the control under the mouse instead
// of acting on it. A control may name its own page with SetHelpPage; other
// controls take the page of their window.

#include <QObject>
#include <QString>

class QWidget;

void SetHelpPage(QWidget* widget, const QString& page);
// The page of widget: its own, an ancestor's, or its window class's.
QString HelpPageOf(const QWidget* widget);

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
