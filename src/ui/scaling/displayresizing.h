// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scaling the windows to the display size of the option "IconScaling": the
// main window at start-up, every dialog at its first showing, and dialogs
// already shown at once when the size changes. Qt's layouts do the measuring;
// this sets the fonts, the style's sizes and what layouts do not follow by
// themselves (status bars, column widths, icon sizes of lists and toolbars),
// then sizes each dialog to its contents and centres it on its screen.

#include "shell/options.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

// A window with sizes of its own to follow the display size (thumbnails,
// grid cells), told after its controls were scaled.
class TScalableWindow {
  public:
    virtual ~TScalableWindow() = default;
    virtual void AfterScaling(TIconScaling oldScaling, TIconScaling newScaling) = 0;
};

// The status bar heights and toolbar icon sizes of a display size.
void SetBarSizes(QWidget* window, TIconScaling scaling);
// Scales a window's controls laid out for size from to size to.
void ScaleWindowControls(QWidget* window, TIconScaling from, TIconScaling to);
// Grows window to what its layout asks for, but not past its screen's free
// area, and centres it on its screen (at the screen's edge when its least
// size is larger than the screen).
void FitAndCentreWindow(QWidget* window);

class TDialogResizing : public QObject {
    Q_OBJECT
  public:
    // The program's resizer, watching every dialog from the first call on.
    static TDialogResizing& Instance();

    TIconScaling IconScaling() const { return scaling_; }
    // Dialogs shown from now on are scaled to size; those already shown are
    // scaled at once. Setting the current size again changes nothing.
    void SetIconScaling(TIconScaling scaling);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDialogResizing() = default;
    void ActivateDialog(QWidget* dialog);

    TIconScaling scaling_ = ics_small;
    QList<QPointer<QWidget>> activated_;
};

class TMainformResizing {
  public:
    TIconScaling IconScaling() const { return scaling_; }
    // Sets the program's font and style to size and scales the main window;
    // then hands the size on to the dialogs. The first call always applies,
    // later calls only when the size differs.
    void SetIconScaling(QMainWindow* window, TIconScaling scaling);

  private:
    TIconScaling scaling_ = ics_small;
    bool applied_ = false;
};
