// SPDX-License-Identifier: GPL-3.0-or-later
#include "actionicons.h"

#include "pictograms.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <map>
#include <vector>

namespace {

// How an action's icon is found: the theme names are looked up first, and the pictogram name is
// handed to DrawPictogram when none of them is in the theme.
struct TIconSource {
    std::vector<const char*> themeNames; // freedesktop names, tried in order
    const char* pictogram;               // drawn when the theme has none
};

// Keyed by the action's object name and built once, on the first call. Several actions share the
// same theme names and pictograms, for example both copy actions.
const std::map<std::string, TIconSource>& Sources() {
    static const std::map<std::string, TIconSource> sources = {
        {"FileNewAction", {{"document-new"}, "document-new"}},
        {"FileOpenAction", {{"document-open"}, "document-open"}},
        {"FileSaveAction", {{"document-save"}, "document-save"}},
        {"FileSaveAsAction", {{"document-save-as"}, "document-save-as"}},
        {"RunFileAction", {{"system-run", "media-playback-start"}, "run-file"}},
        {"PlayTapeAction", {{}, "tape-play"}},
        {"StopTapeAction", {{"media-playback-stop"}, "media-playback-stop"}},
        {"EditUndoAction", {{"edit-undo"}, "edit-undo"}},
        {"EditRedoAction", {{"edit-redo"}, "edit-redo"}},
        {"EditDeleteAction", {{"edit-delete"}, "edit-delete"}},
        {"EditCopyAction", {{"edit-copy"}, "edit-copy"}},
        {"EditCutAction", {{"edit-cut"}, "edit-cut"}},
        {"EditPasteAction", {{"edit-paste"}, "edit-paste"}},
        {"EditMoveUpAction", {{"go-up"}, "go-up"}},
        {"EditMoveDownAction", {{"go-down"}, "go-down"}},
        {"EditExplodeAction", {{}, "block-explode"}},
        {"EditImplodeAction", {{}, "block-implode"}},
        {"EditSkipExpandAction", {{}, "block-skip-expand"}},
        {"EditComposeAction", {{}, "block-compose"}},
        {"EditAddTurboAction", {{}, "block-add-turbo"}},
        {"EditModifyAction", {{}, "block-modify"}},
        {"EditQuillpadAction", {{}, "edit-with-quillpad"}},
        {"EditKoloristAction", {{}, "edit-with-kolorist"}},
        {"EditOpforgeAction", {{}, "edit-with-opforge"}},
        {"DeleteTurboAction", {{}, "turbo-delete"}},
        {"CopyTurboAction", {{}, "turbo-copy"}},
        {"CutTurboAction", {{}, "turbo-cut"}},
        {"PasteTurboAction", {{}, "turbo-paste"}},
        {"AdjustColumnsAction", {{}, "adjust-columns"}},
        {"OptionsAction", {{"configure", "preferences-system"}, "preferences-system"}},
        {"HelpContextAction", {{"help-contextual", "help-contents", "help-browser"}, "help-contextual"}},
        {"ImportFileAction", {{"document-import"}, "document-import"}},
        {"CompareAction", {{}, "compare-files"}},
        {"HeaderChangerAction", {{}, "header-changer"}},
        {"ShowPicturesAction", {{"view-preview", "image-x-generic"}, "pictures-gallery"}},
        {"EditPaletteAction", {{"color-management", "preferences-desktop-color"}, "palette-edit"}},
        {"AddRecordAction", {{"list-add"}, "list-add"}},
        {"CopyRecordAction", {{"edit-copy"}, "edit-copy"}},
        {"DeleteAction", {{"list-remove"}, "list-remove"}},
        {"AppendBlockAction", {{}, "block-append"}},
        {"SeparateBlockAction", {{}, "block-separate"}},
        {"InsertBlockInAnotherTapeloomAction", {{}, "send-insert"}},
        {"AppendBlockToAnotherTapeloomAction", {{}, "send-append"}},
        // The composer's memory editor.
        {"ComposerReadFileAction", {{"document-open"}, "document-open"}},
        {"ComposerInsertFileAction", {{}, "bytes-insert-file"}},
        {"ComposerAddFileAction", {{}, "bytes-add-file"}},
        {"ComposerInsertBufferAction", {{}, "bytes-insert-buffer"}},
        {"ComposerAddBufferAction", {{}, "bytes-add-buffer"}},
        {"ComposerDeleteSelectionAction", {{}, "bytes-delete"}},
        {"ComposerSaveSelectionAction", {{"document-save"}, "document-save"}},
        {"ComposerFindBytesAction", {{"edit-find"}, "edit-find"}},
        {"ComposerFindNextAction", {{"go-next"}, "edit-find-next"}},
    };
    return sources;
}

// Set by UseIconTheme when the own-icons choice is picked; while it is true ThemeIcon returns
// nothing and ActiveIconTheme reports no theme, so every action draws its pictogram.
bool ownIconsOnly = false;

// The theme's icon of the first name it has, or a null icon.
QIcon ThemeIcon(const std::vector<const char*>& names) {
    // With no theme name set there is nothing to look up, and the null icon makes the engine draw
    // the pictogram.
    if (ownIconsOnly || QIcon::themeName().isEmpty()) return {};
    for (const char* name : names) {
        QString themeName = QString::fromLatin1(name);
        // hasThemeIcon is asked first so that the first name the theme really has wins, rather
        // than the first name in the list.
        if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    }
    return {};
}

// Decides between theme and pictogram each time it draws.
class TActionIconEngine : public QIconEngine {
  public:
    // The engine keeps its own copy of the source, and clone copies it again, so every copy of the
    // QIcon stands on its own.
    explicit TActionIconEngine(const TIconSource& source) : source_(source) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Painting goes through pixmap so that both paths make the same choice between theme and
        // pictogram.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The theme is asked on every call and nothing is cached, so after UseIconTheme changes
        // the theme the next repaint already shows the new icons.
        QIcon themed = ThemeIcon(source_.themeNames);
        if (!themed.isNull()) return themed.pixmap(size, mode, state);
        // The pictogram fills the whole requested size on a transparent background.
        QPixmap drawn(size);
        drawn.fill(Qt::transparent);
        {
            // The painter lives in its own block so it has finished with the pixmap before the
            // pixmap is returned or handed to the style.
            QPainter painter(&drawn);
            DrawPictogram(painter, QString::fromLatin1(source_.pictogram), QRectF(drawn.rect()));
        }
        // Only the Disabled and Selected modes get the style's generated look; Normal and Active
        // return the drawing as it is, and so does any mode when the application has no style.
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            option.palette = QApplication::palette();
            if (const QStyle* style = QApplication::style())
                return style->generatedIconPixmap(mode, drawn, &option);
        }
        return drawn;
    }

    // The pixmap is drawn at device pixels and then marked with the ratio: 16 by 16 at scale 2 is
    // drawn 32 by 32 but is laid out as 16 by 16.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap result = pixmap(size * scale, mode, state);
        result.setDevicePixelRatio(scale);
        return result;
    }

    // Pictograms are drawn at any size asked for, so the asked size is the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TActionIconEngine(source_); }
    QString key() const override { return QStringLiteral("TActionIconEngine"); }

  private:
    TIconSource source_;
};

// The static is filled on the first call only, so it holds the theme in force at that moment;
// later setThemeName calls do not change it.
QString& DesktopThemeAtStart() {
    static QString theme = QIcon::themeName();
    return theme;
}

} // namespace

// An action name missing from Sources gives a null icon; each call makes a new engine over a copy
// of the source.
QIcon ActionIcon(const std::string& actionName, const QStyle*) {
    auto found = Sources().find(actionName);
    if (found == Sources().end()) return {};
    return QIcon(new TActionIconEngine(found->second));
}

// hicolor is reported as an empty name.
QString DesktopIconTheme() {
    const QString& theme = DesktopThemeAtStart();
    // The fallback every theme falls back to is no theme of the desktop's.
    return theme == QStringLiteral("hicolor") ? QString() : theme;
}

// Empty while own icons are used or when only the hicolor fallback is set.
QString ActiveIconTheme() {
    if (ownIconsOnly) return {};
    QString theme = QIcon::themeName();
    return theme == QStringLiteral("hicolor") ? QString() : theme;
}

// An empty choice returns to the desktop's theme; the own-icons choice also sets the desktop's
// theme, and ownIconsOnly then makes every lookup skip it; any other choice is set as the theme
// name.
void UseIconTheme(const QString& choice) {
    QString desktop = DesktopIconTheme(); // noted before the first change
    ownIconsOnly = choice == QLatin1String(kOwnIconsChoice);
    QIcon::setThemeName(choice.isEmpty() || ownIconsOnly ? desktop : choice);
    // Icons look the theme up when drawn: drawing again is enough.
    if (qApp)
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
}

// Each folder under each theme search path is a candidate theme when it holds an index.theme; a
// name found under several paths is listed once, and the result is sorted without regard to case.
QStringList InstalledIconThemes() {
    QStringList themes;
    for (const QString& path : QIcon::themeSearchPaths()) {
        for (const QFileInfo& folder : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QString index = QDir(folder.filePath()).filePath(QStringLiteral("index.theme"));
            if (!QFileInfo::exists(index)) continue;
            // QSettings reads a comma-separated value as a string list, whose string form is
            // empty, so Directories is tested both ways and the folder is skipped only when both
            // are empty.
            QSettings theme(index, QSettings::IniFormat);
            // Cursor themes have an index too, but no icon folders.
            if (theme.value(QStringLiteral("Icon Theme/Directories")).toString().isEmpty() &&
                theme.value(QStringLiteral("Icon Theme/Directories")).toStringList().isEmpty())
                continue;
            // Themes that mark themselves Hidden are not offered.
            if (theme.value(QStringLiteral("Icon Theme/Hidden")).toString() == QLatin1String("true"))
                continue;
            QString name = folder.fileName();
            // hicolor and default are not offered as choices.
            if (name == QLatin1String("hicolor") || name == QLatin1String("default")) continue;
            if (!themes.contains(name)) themes << name;
        }
    }
    themes.sort(Qt::CaseInsensitive);
    return themes;
}
