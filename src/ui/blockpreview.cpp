// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockpreview.h"

#include "blockpreviewviews.h"
#include "blockwaveview.h"
#include "disassemblyview.h"
#include "qtpicturedecoder.h"

#include "formats/code/codeblocks.h"
#include "formats/picture/blockpicture.h"

#include <QAction>
#include <QFontDatabase>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyleOptionDockWidget>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTimer>

namespace {

// Each line is read as Latin-1 and ends with a newline, the last one too.
QString LinesText(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) {
        text += QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Text, picture, byte dump and disassembly are pages of one stack with the wave view beneath it; a
// single-shot timer delays Refresh until the selection has settled.
TBlockPreview::TBlockPreview(QWidget* parent) : QDockWidget(QStringLiteral("Preview"), parent) {
    setObjectName(QStringLiteral("BlockPreviewDock"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    pages_ = new QStackedWidget(this);
    text_ = new QPlainTextEdit(pages_);
    text_->setObjectName(QStringLiteral("PreviewText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(fixed);
    text_->setPlaceholderText(QStringLiteral("Select a block to see its content."));
    picture_ = new TPreviewPicture(pages_);
    picture_->setObjectName(QStringLiteral("PreviewPicture"));
    dump_ = new QListView(pages_);
    dump_->setObjectName(QStringLiteral("PreviewDump"));
    dump_->setFont(fixed);
    // Equal rows let the view find any row without asking for the others.
    dump_->setUniformItemSizes(true);
    dump_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dumpModel_ = new TDumpModel(dump_);
    dump_->setModel(dumpModel_);
    pages_->addWidget(text_);
    pages_->addWidget(picture_);
    pages_->addWidget(dump_);
    code_ = new TDisassemblyView(pages_);
    code_->setObjectName(QStringLiteral("PreviewCode"));
    pages_->addWidget(code_);
    // The dump's context menu asks for code and the disassembly view's BytesRequested asks for
    // bytes; both set codeRequest_ through ShowAsCode.
    auto* asCode = new QAction(QStringLiteral("Show as Z80 &Code"), dump_);
    dump_->addAction(asCode);
    dump_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(asCode, &QAction::triggered, this, [this] { ShowAsCode(true); });
    connect(code_, &TDisassemblyView::BytesRequested, this, [this] { ShowAsCode(false); });
    wave_ = new TBlockWaveView(this);
    setWidget(TBlockWaveView::Under(pages_, wave_, this));
    // Wide enough for a dump line and a screen at its own size.
    QFontMetrics metrics(fixed);
    // 76 fixed-width zeros plus 24 pixels for frame and scroll bar, but never more than 560
    // pixels.
    pages_->setMinimumWidth(
        std::min(metrics.horizontalAdvance(QString(76, QLatin1Char('0'))) + 24, 560));

    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMilliseconds);
    // A timeout while hidden does nothing and stale_ stays true, so becoming visible schedules the
    // refresh again.
    connect(settle_, &QTimer::timeout, this, [this] {
        if (isVisible()) Refresh();
    });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && stale_) ScheduleRefresh();
    });
}

// The frame is drawn only for a floating panel; the title uses the widget's own font.
void TBlockPreview::paintEvent(QPaintEvent*) {
    QStyleOptionDockWidget title;
    initStyleOption(&title);
    // No title area: the window system draws the title of a floating panel.
    if (title.rect.isEmpty()) return;
    QStylePainter painter(this);
    if (isFloating()) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameDockWidget, frame);
    }
    painter.setFont(font());
    title.fontMetrics = QFontMetrics(font());
    painter.drawControl(QStyle::CE_DockWidgetTitle, title);
}

// A change of file or row drops the user's choice between code and bytes, so that choice holds
// only for the row it was made on.
void TBlockPreview::ShowBlock(const TSpectrumFile* file, int row) {
    if (file != file_ || row != row_) codeRequest_ = 0;
    file_ = file;
    row_ = row;
    stale_ = true;
    // Hidden, it only remembers the row: a hidden panel costs nothing.
    if (isVisible()) ScheduleRefresh();
}

// 1 asks for code, -1 for the ordinary view, 0 leaves it to the row's kind. The refresh runs at
// once, without the settling wait.
void TBlockPreview::ShowAsCode(bool code) {
    codeRequest_ = code ? 1 : -1;
    Refresh();
}

void TBlockPreview::SetSettleDelay(int milliseconds) {
    settle_->setInterval(milliseconds);
}

void TBlockPreview::ScheduleRefresh() {
    // Every move starts the wait again.
    settle_->start();
}

// The pages are tried in order: BASIC listing, disassembly, picture, byte dump, then values; the
// first that applies is shown.
void TBlockPreview::Refresh() {
    stale_ = false;
    ++refreshes_;
    kind_ = TPreviewKind::Nothing;
    bool inList = file_ && row_ >= 0 && row_ < file_->Count();
    std::vector<std::string> listing =
        inList ? PreviewBasicLines(*file_, row_) : std::vector<std::string>{};
    TRgbaImage drawn;
    // Code applies to rows with data, either when asked for or, with no request, when the row is a
    // code block.
    bool asCode = inList && file_->HasBlockData(row_) &&
                  (codeRequest_ > 0 || (codeRequest_ == 0 && IsCodeRow(*file_, row_)));
    // A request for code drops the BASIC listing, so the disassembly is shown instead.
    if (asCode && codeRequest_ > 0) listing.clear();
    if (!listing.empty()) {
        kind_ = TPreviewKind::Basic;
        text_->setPlainText(LinesText(listing));
        pages_->setCurrentWidget(text_);
    } else if (asCode && (codeRequest_ > 0 || !RenderBlockPicture(drawn, *file_, row_, true))) {
        kind_ = TPreviewKind::Disassembly;
        code_->ShowSource(CodeSourceOfRow(*file_, row_));
        pages_->setCurrentWidget(code_);
    } else if (inList && RenderBlockPicture(drawn, *file_, row_, true)) {
        // The same drawing as the command line's render, at the picture's own size.
        kind_ = TPreviewKind::Picture;
        picture_->SetImage(ToQImage(drawn));
        pages_->setCurrentWidget(picture_);
    } else if (inList && file_->HasBlockData(row_)) {
        kind_ = TPreviewKind::Bytes;
        dumpModel_->SetBytes(file_->GetBlockBytes(row_));
        dump_->scrollToTop();
        pages_->setCurrentWidget(dump_);
    } else {
        // A row without data shows its values; outside the list the kind stays Nothing and the
        // text is empty.
        if (inList) kind_ = TPreviewKind::Values;
        text_->setPlainText(inList ? LinesText(PreviewValueLines(*file_, row_)) : QString());
        pages_->setCurrentWidget(text_);
    }
    // The pages not shown are emptied, so none of them keeps an earlier block's content.
    if (kind_ != TPreviewKind::Bytes) dumpModel_->SetBytes({});
    if (kind_ != TPreviewKind::Picture) picture_->SetImage({});
    if (kind_ != TPreviewKind::Disassembly) code_->ShowSource({});
    // Flag and checksum count with the data on tape.
    wave_->ShowOrigin(inList ? file_->GetBlockOrigin(row_) : nullptr,
                      inList ? static_cast<std::int64_t>(file_->GetBlockDataSize(row_)) + 2 : 0);
}
