// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a block in the stand-in sibling program embedded in the dialog on a
// real X display (no window manager): the stand-in's main window becomes a
// child of the dialog's container while its floating tool window stays out,
// and the edited block comes back into the main list. A screenshot is kept.

#include "model/listcolumns.h"
#include "shell/fileio.h"
#include "shell/settingsstore.h"
#include "support/scriptedhost.h"
#include "ui/externalapplicationform.h"
#include "ui/hostedstandin.h"
#include "ui/mainform.h"
#include "ui/x11windows.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TByteBuffer TapeRecord(std::uint8_t flag, const TByteBuffer& data) {
    TByteBuffer record{static_cast<std::uint8_t>((data.size() + 2) & 0xFF),
                       static_cast<std::uint8_t>((data.size() + 2) >> 8), flag};
    record.insert(record.end(), data.begin(), data.end());
    std::uint8_t check = flag;
    for (std::uint8_t byte : data)
        check ^= byte;
    record.push_back(check);
    return record;
}

// A BASIC header for 20 bytes and the 20 bytes.
TByteBuffer ProgramTape() {
    TByteBuffer header{0, 'l', 'o', 'a', 'd', 'e', 'r', ' ', ' ', ' ', ' ', 20, 0, 10, 0, 20, 0};
    TByteBuffer tape = TapeRecord(0, header);
    TByteBuffer data = TapeRecord(255, TByteBuffer(20, 0x21));
    tape.insert(tape.end(), data.begin(), data.end());
    return tape;
}

int ColumnOf(const char* caption) {
    for (std::size_t i = 0; i < kListColumns.size(); ++i)
        if (std::string(kListColumns[i].caption) == caption) return static_cast<int>(i);
    return -1;
}

TEST(HostedEditingOnDisplay, StandInIsEmbeddedAndItsBlockComesBack) {
    ASSERT_TRUE(X11Available());
    QTemporaryDir runtime;
    chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    THostedStandIn standin;
    standin.environment.Set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    standin.environment.Set("TAPELOOM_STANDIN_TOOL_WINDOW", "1");
    standin.environment.Set("TAPELOOM_STANDIN_WINDOW_DELAY_MS", "1200");
    std::string tape = (standin.Folder() + QStringLiteral("/prog.tap")).toStdString();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(tape, ProgramTape(), error));

    TMemorySettingsStore store;
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.show();
    window.Start({QString::fromStdString(tape)});
    window.Channel()->programPath = [&](int program) {
        return program == fpQuillpad ? standin.Path() : QString();
    };
    QAbstractItemModel* model = window.blocksListView()->model();
    ASSERT_EQ(model->rowCount(), 4); // FILE TYPE, FILE INFO, header, program
    window.ApplySelection(TBlockSelection{3});
    window.setbuttonstates();
    ASSERT_TRUE(window.Action("EditQuillpadAction")->isVisible());
    ASSERT_TRUE(window.Action("EditQuillpadAction")->isEnabled());

    QImage shot;
    QTimer::singleShot(0, &window, [&] {
        auto* form = window.findChild<TExternalApplicationForm*>();
        ASSERT_NE(form, nullptr);
        // Whatever fails below, the dialog does not stay open.
        struct TCloser {
            TExternalApplicationForm* form;
            ~TCloser() {
                if (form->isVisible()) form->done(QDialog::Rejected);
            }
        } closer{form};
        EXPECT_TRUE(form->Embedding());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit datablock with Quillpad..."));
        ASSERT_TRUE(standin.WaitLogged(QStringLiteral("message 1 2 ")));
        ASSERT_TRUE(form->HostedContainer() != nullptr);
        quint64 standinWindow = standin.LoggedValue(QStringLiteral("window ")).toULongLong();
        quint64 toolWindow = standin.LoggedValue(QStringLiteral("tool window ")).toULongLong();
        ASSERT_NE(standinWindow, 0u);
        ASSERT_NE(toolWindow, 0u);
        // The main window sits in the container, the tool window where it was.
        EXPECT_EQ(X11ParentWindow(standinWindow),
                  static_cast<quint64>(form->HostedContainer()->effectiveWinId()));
        EXPECT_NE(X11ParentWindow(toolWindow),
                  static_cast<quint64>(form->HostedContainer()->effectiveWinId()));
        EXPECT_TRUE(form->StripHistory().contains(QStringLiteral("Loading Quillpad (1 sec.) ...")));
        EXPECT_EQ(form->StripHistory().back(), QStringLiteral("Quillpad    stand-in"));

        // What is on the screen: the stand-in's colour inside the dialog.
        WaitUntilDone([&] { return form->HostedContainer()->width() > 100; }, 5000);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        shot = form->screen()->grabWindow(form->winId()).toImage();
        shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/hosted-standin-dialog.png"));
        QPoint inside = form->HostedContainer()->mapTo(form, QPoint(8, 8));
        EXPECT_EQ(shot.pixel(inside) & 0xffffff, 0x2080c0u);

        form->okbutton()->click();
        EXPECT_TRUE(WaitUntilDone([&] { return !form->isVisible(); }));
    });
    window.Action("EditQuillpadAction")->trigger();
    EXPECT_TRUE(host.messages.empty()) << (host.messages.empty() ? "" : host.messages.front());

    EXPECT_TRUE(standin.Logged(QStringLiteral("returned")));
    EXPECT_FALSE(shot.isNull());
    QApplication::processEvents();
    // The list shows the new length, the header follows, and the change can be undone.
    int length = ColumnOf("Length:");
    ASSERT_GE(length, 0);
    EXPECT_EQ(model->data(model->index(3, length), Qt::DisplayRole).toString(),
              QStringLiteral("36"));
    EXPECT_TRUE(model->data(model->index(2, ColumnOf("Additional info:")), Qt::DisplayRole)
                    .toString()
                    .contains(QStringLiteral("36")));
    EXPECT_TRUE(window.Undo().CanUndo());
    window.Document().File().SetModified(false);
}

} // namespace
