// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSpectrumColourGrid: the eight ink and eight paper colours of one quarter
// (CLUT) of the shared palette as two rows of buttons, with the letters "I"
// and "P" before them. Each row is a group in which at most one button is
// down; a click on the button that is down releases it (AllowAllUp).

#include <QWidget>

#include <functional>

class TSpectrumColourGrid : public QWidget {
    Q_OBJECT
  public:
    explicit TSpectrumColourGrid(QWidget* parent = nullptr);

    int Clut() const { return clut_; }
    void SetClut(int clut); // 0..3
    // 0..7 push that button down; anything else releases every button of the row.
    int InkColour() const { return inkColour_; }
    void SetInkColour(int colour);
    int PaperColour() const { return paperColour_; }
    void SetPaperColour(int colour);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool on) { allowAllUp_ = on; }
    bool Flat() const { return flat_; }
    void SetFlat(bool on);

    // A button was clicked; InkColour and PaperColour already follow it.
    std::function<void(TSpectrumColourGrid& grid, int button, bool isPaper)> OnColourClick;

    // Redraws the swatches from the shared palette (after palette changes).
    void Repaint() { update(); }
    // The button area of a colour (0..7) in a row.
    QRect ButtonRect(int colour, bool paper) const;
    // Clicks a button as the mouse would.
    void ClickButton(int colour, bool paper);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int clut_ = 0;
    int inkColour_ = -1;
    int paperColour_ = -1;
    bool allowAllUp_ = true;
    bool flat_ = false;
};
