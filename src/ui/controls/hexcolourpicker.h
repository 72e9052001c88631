// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hexagonal colour picker: a honeycomb of colour cells, white in the
// middle, the hues around it and the saturation growing outwards, with an
// intensity slider below that darkens the whole honeycomb. Hovering a cell
// shows its colour in the hint format, clicking one chooses it.

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

class THexColourField : public QWidget {
    Q_OBJECT
  public:
    explicit THexColourField(QWidget* parent = nullptr);

    static constexpr int kRings = 6;
    int Intensity() const { return intensity_; }
    void SetIntensity(int intensity); // 0..255

    // The cell at axial position (q, r); false outside the honeycomb.
    static bool IsCell(int q, int r);
    QColor CellColour(int q, int r) const;
    QPoint CellCentre(int q, int r) const;
    // The cell under a point, false when the point is outside the honeycomb.
    bool CellAt(const QPoint& point, int& q, int& r) const;
    // "RGB(%r, %g, %b)" and "Hex: #%hex" on two lines.
    static QString HintText(const QColor& colour);

    // Chooses the cell under a point as a click would.
    void ChooseAt(const QPoint& point);
    std::function<void(const QColor& colour)> OnColourChosen;

    QSize sizeHint() const override { return {220, 200}; }
    QSize minimumSizeHint() const override { return {140, 128}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    double CellSize() const;
    QPointF Origin() const;

    int intensity_ = 255;
    bool hasChosen_ = false;
    int chosenQ_ = 0;
    int chosenR_ = 0;
};

class THexColourPicker : public QWidget {
    Q_OBJECT
  public:
    explicit THexColourPicker(QWidget* parent = nullptr);

    THexColourField* Field() const { return field_; }
    QSlider* IntensitySlider() const { return intensity_; }
    std::function<void(const QColor& colour)> OnColourChosen;

  private:
    THexColourField* field_;
    QLabel* intensityLabel_;
    QSlider* intensity_;
};
