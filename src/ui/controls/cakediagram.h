// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 3D pie chart with a legend: a top ellipse, a front side band and one
// wedge per segment, drawn off-screen and copied in one step. The shapes
// come from TCakeGeometry.

#include "editors/diskproperties.h"

#include <QColor>
#include <QImage>
#include <QWidget>

QColor ToQColor(const TByteColor& color);

struct TSegment {
    QColor FaceColor = QColor(0xFF, 0xFF, 0xFF);
    QColor SideColor = QColor(0xC0, 0xC0, 0xC0);
    std::int64_t Angle = 0;
    QString Text;
    QString DisplayValue;
    bool ShowLegend = false;
};

class TCakeDiagram : public QWidget {
    Q_OBJECT
  public:
    explicit TCakeDiagram(QWidget* parent = nullptr);

    int CakeHeightPercent() const { return cakeHeightPercent_; }
    void SetCakeHeightPercent(int percent);
    QColor FaceColor() const { return faceColor_; }
    void SetFaceColor(const QColor& color);
    QColor SideColor() const { return sideColor_; }
    void SetSideColor(const QColor& color);
    bool Legend() const { return legend_; }
    void SetLegend(bool legend);
    const std::vector<TSegment>& Segments() const { return segments_; }
    void SetSegments(std::vector<TSegment> segments);
    void SetSegments(const TCakeSegmentList& segments);

    // The picture as painted at the control's size.
    QImage Render() const;
    QSize sizeHint() const override { return {260, 260}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int cakeHeightPercent_ = 0;
    QColor faceColor_ = QColor(0xC0, 0xC0, 0xC0);
    QColor sideColor_ = QColor(0x80, 0x80, 0x80);
    bool legend_ = true;
    std::vector<TSegment> segments_;
};
