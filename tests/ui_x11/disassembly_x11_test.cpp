// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a display with the preview showing a CODE file of a
// shared tape as Z80 code, kept as screenshots/disassembly-preview.png.

#include "formats/code/codeblocks.h"
#include "model/spectrumfile.h"
#include "shell/settingsstore.h"
#include "support/scriptedhost.h"
#include "ui/blockpreview.h"
#include "ui/disassemblyview.h"
#include "ui/mainform.h"
#include "waitforexposed.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(DisassemblyOnScreen, PreviewOfACodeFileFromItsEntryPoint) {
    std::filesystem::path tape =
        std::filesystem::path(TAPELOOM_SHARED_TESTDATA) / "tap" / "rustzx_z80full.tap";
    // The test is skipped rather than failed when the shared sample tape is absent, so it only
    // checks anything where the shared test data is present.
    if (!std::filesystem::exists(tape)) GTEST_SKIP() << "missing samples: " << tape;
    QTemporaryDir folder;
    // The window gets a runtime directory of its own, and the directory disappears with `folder`
    // when the test ends.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    TMemorySettingsStore store;
    TScriptedHost host;
    Tmainform window(&store, &host);
    window.Preview()->SetSettleDelay(0);
    window.Start({QString::fromStdString(tape.string())});
    window.resize(1100, 640);
    window.show();
    WaitForExposed(window);
    const TSpectrumFile& file = window.SpectrumFile();
    // The search starts at block 0 for the first CODE header, and the +1 moves to the block after
    // it, which is the one previewed; a negative result leaves `code` at 0 or below, which the
    // next assertion rejects.
    int code = file.FindBlockOfTypes(0, CodeHeaderTypes()) + 1;
    ASSERT_GT(code, 0);
    window.ApplySelection(TBlockSelection{code});
    window.Preview()->show();
    // Refresh and the event pass come before Kind is read, so the preview has settled on what it
    // shows.
    window.Preview()->Refresh();
    QApplication::processEvents();
    ASSERT_EQ(window.Preview()->Kind(), TPreviewKind::Disassembly);
    TDisassemblyView* view = window.Preview()->CodeView();
    EXPECT_TRUE(view->isVisible());
    // The start field shows the entry point in hex with a leading '#'; #8000 is address 32768.
    EXPECT_EQ(view->StartField()->text(), QStringLiteral("#8000"));
    EXPECT_GT(view->Model()->rowCount(), 1000);
    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TAPELOOM_SCREENSHOT_DIR "/disassembly-preview.png"));
    QImage page = view->grab().toImage();
    QSet<QRgb> colours;
    // Every second pixel in each direction is sampled, a quarter of the page; more than five
    // distinct colours means listing text was drawn.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            colours.insert(page.pixel(x, y));
    EXPECT_GT(colours.size(), 5) << "the code page looks blank";
}

} // namespace
