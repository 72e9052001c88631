#include "actionicons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <map>

namespace {

struct TIconSource {
    const char* themeName;           // freedesktop icon name, or empty
    QStyle::StandardPixmap standard; // SP_CustomBase: none
    const char* badge;               // drawn text when neither is there
    QRgb colour;
};

constexpr QRgb kFileColour = 0xff2f6db5;
constexpr QRgb kEditColour = 0xff3c8d3c;
constexpr QRgb kBlockColour = 0xffb5642f;
constexpr QRgb kTurboColour = 0xff9b3cb5;
constexpr QRgb kToolColour = 0xff5a5a5a;
constexpr QRgb kSendColour = 0xff2f9b9b;

const std::map<std::string, TIconSource>& Sources() {
    static const std::map<std::string, TIconSource> sources = {
        {"FileNewAction", {"document-new", QStyle::SP_FileIcon, "N", kFileColour}},
        {"FileOpenAction", {"document-open", QStyle::SP_DialogOpenButton, "O", kFileColour}},
        {"FileSaveAction", {"document-save", QStyle::SP_DialogSaveButton, "S", kFileColour}},
        {"FileSaveAsAction", {"document-save-as", QStyle::SP_CustomBase, "As", kFileColour}},
        {"RunFileAction", {"media-playback-start", QStyle::SP_MediaPlay, "R", kFileColour}},
        {"PlayTapeAction", {"audio-volume-high", QStyle::SP_MediaVolume, "♪", kFileColour}},
        {"StopTapeAction", {"media-playback-stop", QStyle::SP_MediaStop, "■", kFileColour}},
        {"EditUndoAction", {"edit-undo", QStyle::SP_ArrowBack, "U", kEditColour}},
        {"EditRedoAction", {"edit-redo", QStyle::SP_ArrowForward, "R", kEditColour}},
        {"EditDeleteAction", {"edit-delete", QStyle::SP_TrashIcon, "D", kEditColour}},
        {"EditCopyAction", {"edit-copy", QStyle::SP_CustomBase, "C", kEditColour}},
        {"EditCutAction", {"edit-cut", QStyle::SP_CustomBase, "X", kEditColour}},
        {"EditPasteAction", {"edit-paste", QStyle::SP_CustomBase, "P", kEditColour}},
        {"EditMoveUpAction", {"go-up", QStyle::SP_ArrowUp, "Up", kEditColour}},
        {"EditMoveDownAction", {"go-down", QStyle::SP_ArrowDown, "Dn", kEditColour}},
        {"EditExplodeAction", {"", QStyle::SP_CustomBase, "<>", kBlockColour}},
        {"EditImplodeAction", {"", QStyle::SP_CustomBase, "><", kBlockColour}},
        {"EditSkipExpandAction", {"", QStyle::SP_CustomBase, "A", kBlockColour}},
        {"EditComposeAction", {"", QStyle::SP_CustomBase, "+", kBlockColour}},
        {"EditAddTurboAction", {"", QStyle::SP_CustomBase, "T+", kBlockColour}},
        {"EditModifyAction", {"", QStyle::SP_CustomBase, "M", kBlockColour}},
        {"EditQuillpadAction", {"", QStyle::SP_CustomBase, "Q", kBlockColour}},
        {"EditKoloristAction", {"", QStyle::SP_CustomBase, "K", kBlockColour}},
        {"EditOpforgeAction", {"", QStyle::SP_CustomBase, "Op", kBlockColour}},
        {"DeleteTurboAction", {"", QStyle::SP_CustomBase, "TD", kTurboColour}},
        {"CopyTurboAction", {"", QStyle::SP_CustomBase, "TC", kTurboColour}},
        {"CutTurboAction", {"", QStyle::SP_CustomBase, "TX", kTurboColour}},
        {"PasteTurboAction", {"", QStyle::SP_CustomBase, "TP", kTurboColour}},
        {"AdjustColumnsAction", {"", QStyle::SP_FileDialogDetailedView, "||", kToolColour}},
        {"OptionsAction", {"preferences-system", QStyle::SP_CustomBase, "Op", kToolColour}},
        {"HelpContextAction", {"help-contextual", QStyle::SP_DialogHelpButton, "?", kToolColour}},
        {"ImportFileAction", {"document-import", QStyle::SP_CustomBase, "Im", kToolColour}},
        {"CompareAction", {"", QStyle::SP_CustomBase, "=", kToolColour}},
        {"HeaderChangerAction", {"", QStyle::SP_CustomBase, "H", kToolColour}},
        {"AddRecordAction", {"list-add", QStyle::SP_CustomBase, "+", kEditColour}},
        {"CopyRecordAction", {"edit-copy", QStyle::SP_CustomBase, "C", kEditColour}},
        {"DeleteAction", {"list-remove", QStyle::SP_CustomBase, "-", kEditColour}},
        {"AppendBlockAction", {"", QStyle::SP_CustomBase, "Ap", kToolColour}},
        {"SeparateBlockAction", {"", QStyle::SP_CustomBase, "Se", kToolColour}},
        {"InsertBlockInAnotherTapeloomAction", {"", QStyle::SP_CustomBase, "→I", kSendColour}},
        {"AppendBlockToAnotherTapeloomAction", {"", QStyle::SP_CustomBase, "→A", kSendColour}},
        // The composer's memory editor.
        {"ComposerReadFileAction", {"document-open", QStyle::SP_DialogOpenButton, "R", kFileColour}},
        {"ComposerInsertFileAction", {"", QStyle::SP_CustomBase, "IF", kFileColour}},
        {"ComposerAddFileAction", {"", QStyle::SP_CustomBase, "AF", kFileColour}},
        {"ComposerInsertBufferAction", {"", QStyle::SP_CustomBase, "IB", kEditColour}},
        {"ComposerAddBufferAction", {"", QStyle::SP_CustomBase, "AB", kEditColour}},
        {"ComposerDeleteSelectionAction", {"edit-delete", QStyle::SP_TrashIcon, "D", kEditColour}},
        {"ComposerSaveSelectionAction", {"document-save", QStyle::SP_DialogSaveButton, "S", kFileColour}},
        {"ComposerFindBytesAction", {"edit-find", QStyle::SP_FileDialogContentsView, "F", kToolColour}},
        {"ComposerFindNextAction", {"go-next", QStyle::SP_ArrowRight, "F+", kToolColour}},
    };
    return sources;
}

constexpr int kBadgeSize = 32;

QIcon Badge(const QString& text, QColor colour) {
    QPixmap pixmap(kBadgeSize, kBadgeSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2.5, 2.5, kBadgeSize - 5, kBadgeSize - 5), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(text.size() > 1 ? 13 : 18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ActionIcon(const std::string& actionName, const QStyle* style) {
    auto found = Sources().find(actionName);
    if (found == Sources().end()) return {};
    const TIconSource& source = found->second;
    if (*source.themeName && QIcon::hasThemeIcon(QString::fromLatin1(source.themeName)))
        return QIcon::fromTheme(QString::fromLatin1(source.themeName));
    if (source.standard != QStyle::SP_CustomBase && style) {
        QIcon standard = style->standardIcon(source.standard);
        if (!standard.isNull()) return standard;
    }
    return Badge(QString::fromUtf8(source.badge), QColor::fromRgba(source.colour));
}
