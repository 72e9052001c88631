// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's Z80 code page, offscreen: a CODE file from the entry point
// its loader calls, the start changed in the field, lines marked as data, any
// data block shown as code on request and a CODE file as bytes.

#include "shell/openfile.h"
#include "support/sampletapes.h"
#include "ui/blockpreview.h"
#include "ui/disassemblyview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 10 RANDOMIZE USR 32770, and a CODE file at 32768.
TByteBuffer LoaderAndCode() {
    return sampletapes::UsrLoaderAndCodeTape({0x21, 0x00, 0xC9, 0xDD, 0x7E, 0xFE, 0xC9});
}

QString LineText(const TDisassemblyView* view, int row) {
    const TDisassemblyModel* model = view->Model();
    return model->data(model->index(row, 0), Qt::DisplayRole).toString();
}

QAction* ActionNamed(QWidget* widget, const QString& text) {
    for (QAction* action : widget->actions())
        if (action->text().remove(QLatin1Char('&')) == text) return action;
    return nullptr;
}

TEST(DisassemblyPreview, ShowsCodeFromTheEntryPointAndOnRequest) {
    TSpectrumFile file;
    ASSERT_NE(OpenBytesIntoList(file, TBlockBytes(LoaderAndCode()), "l.tap", TOptions{}).type, 0);
    int code = file.FindBlockOfTypes(0, CodeHeaderTypes()) + 1;
    TBlockPreview preview;
    preview.SetSettleDelay(0);
    preview.show();
    preview.ShowBlock(&file, code);
    preview.Refresh();
    ASSERT_EQ(preview.Kind(), TPreviewKind::Disassembly);
    TDisassemblyView* view = preview.CodeView();
    ASSERT_TRUE(view->isVisible());
    ASSERT_EQ(view->Model()->rowCount(), 4);
    EXPECT_EQ(LineText(view, 0), QStringLiteral("8000  21 00       DEFB #21,#00"));
    EXPECT_EQ(LineText(view, 1), QStringLiteral("8002  C9          RET"));
    EXPECT_EQ(LineText(view, 2), QStringLiteral("8003  DD 7E FE    LD A,(IX-#02)"));
    EXPECT_EQ(view->StartField()->text(), QStringLiteral("#8002"));
    EXPECT_TRUE(view->Note()->text().startsWith(QStringLiteral("Entry point")));
    EXPECT_EQ(view->Lines()->currentIndex().row(), 1); // the entry's line

    // The start typed in the field.
    view->StartField()->setText(QStringLiteral("8000h"));
    QTest::keyClick(view->StartField(), Qt::Key_Return);
    EXPECT_EQ(LineText(view, 0), QStringLiteral("8000  21 00 C9    LD HL,#C900"));
    EXPECT_EQ(view->StartField()->text(), QStringLiteral("#8000"));
    view->StartField()->setText(QStringLiteral("nonsense"));
    QTest::keyClick(view->StartField(), Qt::Key_Return);
    EXPECT_TRUE(view->Note()->text().startsWith(QStringLiteral("Not an address")));
    EXPECT_EQ(LineText(view, 0), QStringLiteral("8000  21 00 C9    LD HL,#C900"));

    // A line marked as data, then the marks cleared; the chosen start stays.
    view->Lines()->setCurrentIndex(view->Model()->index(1, 0));
    QAction* asData = ActionNamed(view->Lines(), QStringLiteral("Mark as Data (DEFB)"));
    ASSERT_NE(asData, nullptr);
    asData->trigger();
    EXPECT_EQ(LineText(view, 1), QStringLiteral("8003  DD 7E FE    DEFB #DD,#7E,#FE"));
    EXPECT_EQ(LineText(view, 0), QStringLiteral("8000  21 00 C9    LD HL,#C900"));
    ActionNamed(view->Lines(), QStringLiteral("Clear Data Marks"))->trigger();
    EXPECT_EQ(LineText(view, 1), QStringLiteral("8003  DD 7E FE    LD A,(IX-#02)"));

    // The CODE file as bytes, from the page's menu.
    QAction* asBytes = ActionNamed(view->Lines(), QStringLiteral("Show as Bytes"));
    ASSERT_NE(asBytes, nullptr);
    asBytes->trigger();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Bytes);
    EXPECT_EQ(view->Model()->rowCount(), 0);

    // The loader's data is no code, but shows as code when asked.
    preview.ShowBlock(&file, file.FindBlockOfTypes(0, ProgramLineHeaderTypes()) + 1);
    preview.Refresh();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Basic);
    int header = file.FindBlockOfTypes(0, CodeHeaderTypes());
    preview.ShowBlock(&file, header);
    preview.Refresh();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Disassembly) << "the header row shows its file";
    preview.ShowBlock(&file, header - 1);
    preview.Refresh();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Basic);
    preview.ShowBlock(&file, 0);
    preview.Refresh();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Values);
}

TEST(DisassemblyPreview, AnyDataBlockAsCodeOnRequest) {
    TSpectrumFile file;
    file.AddDataBlock(btStandardData, false, TByteBuffer{0xF3, 0xAF, 0xC9}, -1);
    TBlockPreview preview;
    preview.SetSettleDelay(0);
    preview.show();
    preview.ShowBlock(&file, 0);
    preview.Refresh();
    ASSERT_EQ(preview.Kind(), TPreviewKind::Bytes);
    QAction* asCode = ActionNamed(preview.DumpView(), QStringLiteral("Show as Z80 Code"));
    ASSERT_NE(asCode, nullptr);
    asCode->trigger();
    ASSERT_EQ(preview.Kind(), TPreviewKind::Disassembly);
    EXPECT_EQ(LineText(preview.CodeView(), 0), QStringLiteral("0000  F3          DI"));
    EXPECT_EQ(preview.CodeView()->Note()->text(), QStringLiteral("No load address known"));
    // The request holds for the block it was made for only.
    file.AddDataBlock(btStandardData, false, TByteBuffer{0x00}, -1);
    preview.ShowBlock(&file, 1);
    preview.Refresh();
    EXPECT_EQ(preview.Kind(), TPreviewKind::Bytes);
}

} // namespace
