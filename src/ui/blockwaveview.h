// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signal under a block read from a recording, below the preview: the
// whole block with its pilot, sync and data marked, and a close look at its
// first byte in doubt (in red) or at its sync. Samples are read from the
// recording when drawn; a block without a recording at hand hides the view.

#include "model/blockorigin.h"
#include "shell/blocksignal.h"

#include <QWidget>

#include <optional>
#include <vector>

class QStackedWidget;

class TBlockWaveView : public QWidget {
    Q_OBJECT
  public:
    explicit TBlockWaveView(QWidget* parent = nullptr);

    // The block's origin (none: nothing to show) and its length on tape, flag to checksum.
    void ShowOrigin(const TBlockOrigin* origin, std::int64_t bytesOnTape);
    bool HasSignal() const { return origin_.has_value(); }
    // The two stretches drawn, for tests.
    TSignalWindow Overview() const;
    TSignalWindow Detail() const;

    // The preview's pages with this view under them, as the panel's one widget.
    static QWidget* Under(QWidget* pages, TBlockWaveView* view, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

  private:
    void DrawStrip(class QPainter& painter, const QRect& area, TSignalWindow window,
                   const QString& title);

    // The columns of a stretch as last read: painting again (a window
    // passing over the panel) reads nothing from the recording.
    struct TDrawnColumns {
        TSignalWindow window;
        std::vector<TSignalColumn> columns;
    };
    const std::vector<TSignalColumn>& ColumnsOf(TSignalWindow window, int width);

    std::optional<TBlockOrigin> origin_;
    std::int64_t bytesOnTape_ = 0;
    std::vector<TDrawnColumns> drawn_;
};
