// SPDX-License-Identifier: GPL-3.0-or-later
// Action icons: every toolbar action has a picture of its own, drawn when the
// icon theme has none, and the Options name the theme.

#include "ui/actionicons.h"
#include "ui/optionsform.h"

#include <QComboBox>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The actions of the window's toolbars and of the memory editor's and the
// Applications page's bars, and the window's own menu entries with pictures.
const char* const kToolbarActions[] = {
    "FileNewAction", "FileOpenAction", "FileSaveAction", "FileSaveAsAction", "RunFileAction",
    "EditUndoAction", "EditRedoAction", "EditDeleteAction", "EditCopyAction", "EditCutAction",
    "EditPasteAction", "EditMoveUpAction", "EditMoveDownAction", "EditExplodeAction",
    "EditImplodeAction", "EditSkipExpandAction", "EditComposeAction", "EditAddTurboAction",
    "EditModifyAction", "EditQuillpadAction", "EditKoloristAction", "EditOpforgeAction",
    "DeleteTurboAction", "CopyTurboAction", "CutTurboAction", "PasteTurboAction",
    "AdjustColumnsAction", "OptionsAction", "HelpContextAction", "PlayTapeAction",
    "StopTapeAction", "ImportFileAction", "CompareAction", "HeaderChangerAction",
    "AppendBlockAction", "SeparateBlockAction", "InsertBlockInAnotherTapeloomAction",
    "AppendBlockToAnotherTapeloomAction", "AddRecordAction", "CopyRecordAction", "DeleteAction",
    "ComposerReadFileAction", "ComposerInsertFileAction", "ComposerAddFileAction",
    "ComposerInsertBufferAction", "ComposerAddBufferAction", "ComposerDeleteSelectionAction",
    "ComposerSaveSelectionAction", "ComposerFindBytesAction", "ComposerFindNextAction",
    "ShowPicturesAction", "EditPaletteAction"};

QImage Drawn(const char* action, int size, QIcon::Mode mode = QIcon::Normal) {
    return ActionIcon(action).pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    return opaque;
}

// Without a theme each action shows a pictogram (no blank button, no letters
// on a square), and no two actions of different meaning look alike.
TEST(ActionIcons, OwnPictogramsForEveryToolbarAction) {
    UseIconTheme(QString::fromLatin1(kOwnIconsChoice));
    EXPECT_TRUE(ActiveIconTheme().isEmpty());
    std::map<QByteArray, std::set<std::string>> looks;
    for (const char* action : kToolbarActions) {
        QIcon icon = ActionIcon(action);
        ASSERT_FALSE(icon.isNull()) << action;
        for (int size : {16, 24, 32, 48}) {
            QImage image = Drawn(action, size);
            EXPECT_EQ(image.size(), QSize(size, size)) << action;
            EXPECT_GT(OpaquePixels(image), size * size / 12) << action << " " << size;
        }
        // A disabled action is drawn differently.
        EXPECT_NE(Drawn(action, 24, QIcon::Disabled), Drawn(action, 24)) << action;
        QImage image = Drawn(action, 32);
        looks[QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())]
            .insert(action);
    }
    // Copying a record is copying; reading a file is opening one, saving the
    // selection saving: the rest are all different.
    std::set<std::set<std::string>> shared;
    for (const auto& [look, actions] : looks)
        if (actions.size() > 1) shared.insert(actions);
    EXPECT_EQ(shared, (std::set<std::set<std::string>>{
                          {"CopyRecordAction", "EditCopyAction"},
                          {"ComposerReadFileAction", "FileOpenAction"},
                          {"ComposerSaveSelectionAction", "FileSaveAction"}}));
    EXPECT_TRUE(ActionIcon("NoSuchAction").isNull());
    UseIconTheme(QString());
}

TEST(ActionIcons, TheOptionsNameTheTheme) {
    Toptionsform form;
    TOptions options;
    for (const char* theme : {"-", "", "no-such-theme"}) {
        options.IconTheme = theme;
        form.SetOptions(options);
        EXPECT_EQ(form.Options().IconTheme, theme);
    }
    auto* list = form.findChild<QComboBox*>(QStringLiteral("iconThemeComboBox"));
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->findData(QString::fromLatin1(kOwnIconsChoice)), 0);
    for (const QString& theme : InstalledIconThemes())
        EXPECT_GE(list->findData(theme), 0) << theme.toStdString();
}

} // namespace
