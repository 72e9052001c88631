// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dockable preview of the selected block: a BASIC listing with its
// variables, the picture of a screen or picture block (drawn as the
// command-line render does), a hex and text dump of other data, or the
// values of an item. It reads the list only while it is visible, and never
// changes it.

#include "model/spectrumfile.h"
#include "shell/blockpreview.h"

#include <QDockWidget>

class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class TDisassemblyView;
class TDumpModel;
class TPreviewPicture;
class TBlockWaveView;

class TBlockPreview : public QDockWidget {
    Q_OBJECT
  public:
    explicit TBlockPreview(QWidget* parent = nullptr);

    // While the selection keeps moving (a held key), the panel waits for it
    // to rest this long before it draws, so that moving costs nothing extra.
    static constexpr int kSettleMilliseconds = 40;

    // The block to show; drawn once the selection has rested, and only while shown.
    void ShowBlock(const TSpectrumFile* file, int row);
    // 0: draw at the next idle moment (tests).
    void SetSettleDelay(int milliseconds);
    // Draws what ShowBlock asked for now (tests, and when the panel appears).
    void Refresh();

    TPreviewKind Kind() const { return kind_; }
    QPlainTextEdit* TextView() const { return text_; }
    TPreviewPicture* PictureView() const { return picture_; }
    QListView* DumpView() const { return dump_; }
    TDisassemblyView* CodeView() const { return code_; }
    // The signal under a block read from a recording (hidden for any other).
    TBlockWaveView* SignalView() const { return wave_; }
    // Shows the block's data as Z80 code (any block with data), or a CODE
    // file as bytes; until another block is shown.
    void ShowAsCode(bool code);
    // How many times the panel drew a block (benchmarks and tests).
    long Refreshes() const { return refreshes_; }

  protected:
    // The title in the window's font: QDockWidget keeps the font of the moment
    // it was made, before the display size is applied.
    void paintEvent(QPaintEvent* event) override;

  private:
    void ScheduleRefresh();

    QStackedWidget* pages_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    TPreviewPicture* picture_ = nullptr;
    QListView* dump_ = nullptr;
    TDumpModel* dumpModel_ = nullptr;
    TDisassemblyView* code_ = nullptr;
    TBlockWaveView* wave_ = nullptr;
    int codeRequest_ = 0; // 1 show as code, -1 as bytes, 0 as the block's kind says
    const TSpectrumFile* file_ = nullptr;
    int row_ = -1;
    bool stale_ = true;
    QTimer* settle_ = nullptr;
    TPreviewKind kind_ = TPreviewKind::Nothing;
    long refreshes_ = 0;
};
