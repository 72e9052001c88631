// SPDX-License-Identifier: GPL-3.0-or-later
// The help says where things are: every menu path a page writes leads to an
// entry of the main window's menus, every action's page says in which menu it
// is, and every dialog's page says how the dialog is reached, which is then
// done here: through the menu, or from the dialog the page names.

#include "formats/loadsave.h"
#include "mainwindowfixture.h"
#include "shell/actiontable.h"
#include "shell/fileio.h"
#include "shell/helptopics.h"
#include "support/archivewriter.h"
#include "support/sampletapes.h"
#include "ui/byteeditor.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/diskimagecontentform.h"
#include "ui/executionoptionsform.h"
#include "ui/optionsform.h"
#include "ui/picturesform.h"
#include "ui/qtprompt.h"
#include "ui/selectblockform.h"
#include "ui/visualblocksview.h"

#include "formats/disk/commondiskimage.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// A menu caption as the help writes it: no mnemonic, no trailing dots.
QString Plain(QString caption) {
    // A doubled "&&" is first swapped for \x01, then single mnemonic '&' signs are removed and "&"
    // is restored. "Sound && &Music" thus becomes "Sound & Music".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    caption = caption.trimmed();
    // Trailing ASCII dots and the ellipsis character are chopped one at a time and the rest is
    // trimmed again, so "Open …" becomes "Open".
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QChar(0x2026)))
        caption.chop(1);
    return caption.trimmed();
}

// Separators are skipped. A submenu's own entry is recorded and then walked with its path as the
// new prefix. If two entries share a path, the later one overwrites the earlier in the map.
void AddEntries(QMenu* menu, const QString& prefix, std::map<QString, QAction*>& paths) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QString path = prefix + QStringLiteral(" > ") + Plain(action->text());
        paths[path] = action;
        if (action->menu()) AddEntries(action->menu(), path, paths);
    }
}

// Every entry of the main menus by its path ("Tools > Export as > ...").
std::map<QString, QAction*> MenuPaths(QMenuBar* bar) {
    std::map<QString, QAction*> paths;
    for (QAction* top : bar->actions())
        if (top->menu()) {
            // A top-level menu is keyed by its bare caption, with no " > ".
            paths[Plain(top->text())] = top;
            AddEntries(top->menu(), Plain(top->text()), paths);
        }
    return paths;
}

// Depth-first search through the submenus, returning on the first match.
bool MenuHolds(const QMenu* menu, const QAction* action) {
    for (QAction* entry : menu->actions())
        if (entry == action || (entry->menu() && MenuHolds(entry->menu(), action))) return true;
    return false;
}

// Pages are read from the Qt resource folder ":/help/". A missing page gives an empty string,
// which callers assert against.
QString PageText(const std::string& page) {
    QFile file(QStringLiteral(":/help/") + QString::fromStdString(page));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The menu paths a page writes ("Menu &gt; Entry"), as the menus caption
// them. A marked single word is a button of a dialog, not a path.
QStringList MenuSpans(const QString& html) {
    QStringList spans;
    // The non-greedy match keeps two spans on the same line separate.
    static const QRegularExpression span(QStringLiteral("<span class=\"menu\">(.*?)</span>"));
    for (const QRegularExpressionMatch& match : span.globalMatch(html)) {
        QString path = match.captured(1);
        // Spans without " &gt; " are skipped. The entities &gt; and &amp; are decoded so the text
        // compares with Plain captions.
        if (!path.contains(QStringLiteral(" &gt; "))) continue;
        path.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        path.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        spans << path;
    }
    return spans;
}

// Runs work and returns the class of the modal dialog it showed, closed at once.
std::string ModalClassDuring(const std::function<void()>& work) {
    // The result lives in a shared_ptr so the timer lambda's copy stays valid even if the timer
    // fires after this function returns.
    auto shown = std::make_shared<std::string>();
    // A zero timer runs at the next event loop turn, which is normally inside the modal dialog's
    // own loop started by work(). The class is recorded and the dialog rejected so work() can
    // return. Without a modal widget the result stays empty.
    QTimer::singleShot(0, [shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        *shown = modal->metaObject()->className();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
    });
    work();
    // Lets the timer fire when work() opened no blocking loop, so a leftover timer does not act
    // during a later step.
    QApplication::processEvents();
    return *shown;
}

// Answers as the scripted host does, but chooses the member of an archive
// with the program's own archive dialog.
class TArchiveDialogHost : public TScriptedHost {
  public:
    // Only archive member choice goes to the Qt prompt, so its modal dialog really appears. Every
    // other answer stays scripted.
    std::optional<int> ChooseArchiveEntry(const std::vector<TArchiveEntry>& entries) override {
        return qtHost_.ChooseArchiveEntry(entries);
    }

  private:
    TQtPrompt qtHost_{nullptr};
};

class HelpReach : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        // The paths are taken once, right after Start. Entries changed later are not seen through
        // Entry.
        paths = MenuPaths(window->menuBar());
    }
    QAction* Entry(const QString& path) const {
        auto found = paths.find(path);
        return found == paths.end() ? nullptr : found->second;
    }
    QString Write(const QString& name, const TByteBuffer& bytes) {
        QString path = folder.path() + "/" + name;
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(path.toStdString(), bytes, error));
        return path;
    }
    // The sample tape (a program, a screen and code) in the window, the given row selected.
    void OpenTape(int row) {
        ASSERT_TRUE(window->OpenFile(Write("p.tap", sampletapes::ProgramScreenAndCode()), false));
        // setbuttonstates follows the selection so the menu actions' enabled state matches row.
        window->ApplySelection(TBlockSelection{row});
        window->setbuttonstates();
    }
    // The sample tape saved as a TR-DOS disk and opened.
    void OpenDisk() {
        OpenTape(0);
        TFixedPrompt yes(TPromptAnswer::Yes);
        // The prompt answers Yes. A result of any other type fails with the save message.
        TSaveOutcome saved = SaveAsFileType(File(), "p.trd", ftTrd, yes);
        ASSERT_EQ(saved.type, ftTrd) << saved.message;
        TByteBuffer bytes(saved.bytes.begin(), saved.bytes.end());
        ASSERT_TRUE(window->OpenFile(Write("p.trd", bytes), false));
        ASSERT_NE(File().DiskImage(), nullptr);
    }
    // The dialog a menu entry shows.
    std::string ThroughMenu(const QString& path) {
        QAction* action = Entry(path);
        EXPECT_NE(action, nullptr) << path.toStdString();
        if (!action) return {};
        // Enabled states are refreshed first, so an entry disabled for the current selection is
        // reported before it is triggered.
        window->setbuttonstates();
        EXPECT_TRUE(action->isEnabled()) << path.toStdString();
        return ModalClassDuring([action] { action->trigger(); });
    }
    // The dialog a composer row's "..." button shows, for a type with that row.
    std::string FromComposerRow(TBlockTypeId type, const char* row) {
        Tdatablockcomposerform composer(window.get());
        composer.SetPrompt(&host);
        // The composer is prepared for type, which must be the type the model then holds. The
        // named row must exist, and its "..." action is what gets run.
        EXPECT_TRUE(composer.PrepareCompose(&File(), window->blocksListView(), {}, type, "x"));
        EXPECT_EQ(composer.Model().Type()->blockType, type);
        const int index = composer.Model().FindRow(row);
        EXPECT_GE(index, 0) << row;
        return ModalClassDuring([&] { composer.RunValueAction(index); });
    }
    std::string FromMemoryEditor(const char* action) {
        Tdatablockcomposerform composer(window.get());
        composer.SetPrompt(&host);
        EXPECT_TRUE(composer.PrepareCompose(&File(), nullptr, {}, btStandardData, "x"));
        // Enters 16 in the first row before looking up the memory action. That action must then
        // exist and be enabled.
        composer.EnterValue(0, QStringLiteral("16"));
        QAction* memoryAction = composer.MemoryAction(action);
        EXPECT_TRUE(memoryAction && memoryAction->isEnabled()) << action;
        return memoryAction ? ModalClassDuring([&] { memoryAction->trigger(); }) : std::string();
    }

    std::map<QString, QAction*> paths;
};

TEST_F(HelpReach, EveryMenuPathOfTheHelpIsInTheMenus) {
    // Matches a word character, " &gt; " and a word character. This finds menu paths left outside
    // a menu span once the spans are removed.
    static const QRegularExpression bare(QStringLiteral("\\w &gt; \\w"));
    int spans = 0;
    for (const THelpPage& page : HelpPages()) {
        SCOPED_TRACE(page.file);
        const QString html = PageText(page.file);
        ASSERT_FALSE(html.isEmpty());
        for (const QString& path : MenuSpans(html)) {
            ++spans;
            EXPECT_NE(Entry(path), nullptr) << "no menu entry " << path.toStdString();
        }
        // A path written without its mark would escape this check.
        QString unmarked = html;
        unmarked.remove(QRegularExpression(QStringLiteral("<span class=\"menu\">.*?</span>")));
        EXPECT_FALSE(unmarked.contains(bare)) << "a menu path outside <span class=\"menu\">";
    }
    // More than 40 spans ensures the loop really checked paths and did not pass on pages without
    // any.
    EXPECT_GT(spans, 40);
    // And the check can fail: a path the menus do not have is not found.
    EXPECT_EQ(Entry(QStringLiteral("Disk > Properties")), nullptr);
    EXPECT_NE(Entry(QStringLiteral("Disk > Show disk properties")), nullptr);
}

TEST_F(HelpReach, EveryActionsPageSaysInWhichMenuItIs) {
    for (const TActionDefinition& definition : MainActions()) {
        // Actions without a help page are skipped. For the others, some span on their page must
        // lead to the action or to a menu holding it.
        const std::string page = HelpPageOfAction(definition.name);
        if (page.empty()) continue;
        QAction* action = window->Action(definition.name);
        ASSERT_NE(action, nullptr) << definition.name;
        bool said = false;
        for (const QString& path : MenuSpans(PageText(page))) {
            QAction* entry = Entry(path);
            if (entry && (entry == action || (entry->menu() && MenuHolds(entry->menu(), action))))
                said = true;
        }
        EXPECT_TRUE(said) << page << " does not say where " << definition.name << " is";
    }
}

// One way to reach a dialog: the page its class should open on F1, the texts that page must
// contain, and a check that runs the way and returns true when the expected dialog shows.
struct TDialogWay {
    const char* window;            // the dialog's class (a view's class for a page of a dialog)
    const char* page;              // its help page
    std::vector<const char*> says; // what the page says about reaching it (HTML as written)
    std::function<bool()> reach;
};

TEST_F(HelpReach, EveryDialogIsReachedAsItsPageSays) {
    // Builds a reach check that triggers the menu path and compares the modal class with dialog.
    auto menu = [this](const char* path, const char* dialog) {
        return [this, path, dialog]() { return ThroughMenu(QString::fromLatin1(path)) == dialog; };
    };
    const std::vector<TDialogWay> ways = {
        {"Toptionsform", "options.html", {"View &gt; Options"},
         [this]() { return ThroughMenu("View > Options") == "Toptionsform"; }},
        {"TExecutionOptionsForm", "running.html", {"View &gt; Options", "page \"Applications\""},
         []() {
             Toptionsform options;
             return options.findChild<TExecutionOptionsForm*>() != nullptr &&
                    options.findChild<QWidget*>(QStringLiteral("applicationsPage")) != nullptr;
         }},
        {"Tdatablockcomposerform", "composer.html", {"Edit &gt; Compose datablock"},
         menu("Edit > Compose datablock", "Tdatablockcomposerform")},
        {"TEditFileAttributesForm", "composer.html", {"the file attributes of a disk header open the file attributes dialog"},
         [this]() {
             return FromComposerRow(btPlus3ProgramHeader, "file attributes") == "TEditFileAttributesForm";
         }},
        {"TPulseSequenceEditorForm", "pulses.html", {"the \"pulse sequence\" row of a sequence of pulses"},
         [this]() {
             return FromComposerRow(btPulseTextSequence, "pulse sequence") == "TPulseSequenceEditorForm";
         }},
        {"TPaletteEditorForm", "palette.html", {"Tools &gt; Edit palette", "\"data length\" row of a ULA Plus palette"},
         [this]() {
             // The composer row is checked first. Then a palette block is appended and selected so
             // the Tools entry is enabled for it.
             bool composer = FromComposerRow(btUlaPlusPalette, "data length") == "TPaletteEditorForm";
             File().AddDataBlock(btUlaPlusPalette, false, TByteBuffer(64, 0x1C), -1);
             File().SetModified(false);
             window->ApplySelection(TBlockSelection{File().Count() - 1});
             return composer && ThroughMenu("Tools > Edit palette") == "TPaletteEditorForm";
         }},
        {"Tselectblockform", "pictures.html", {"block number row"},
         [this]() {
             OpenTape(0);
             return FromComposerRow(btJumpToBlock, "block no") == "Tselectblockform";
         }},
        {"TVisualBlocksView", "pictures.html", {"\"visual blocks list\" tab"},
         []() {
             // Looks for the tab captioned "visual blocks list" and accepts the view either as
             // that tab's widget or inside it.
             Tselectblockform form;
             for (int tab = 0; tab < form.Pages()->count(); ++tab)
                 if (form.Pages()->tabText(tab) == QStringLiteral("visual blocks list"))
                     return form.Pages()->widget(tab)->findChild<TVisualBlocksView*>() != nullptr ||
                            qobject_cast<TVisualBlocksView*>(form.Pages()->widget(tab)) != nullptr;
             return false;
         }},
        {"TBufferForm", "byteeditor.html", {"insert a buffer before the selection"},
         [this]() { return FromMemoryEditor("InsertBuffer") == "TBufferForm"; }},
        {"TByteSequenceForm", "byteeditor.html", {"\"Find bytes\" button"},
         [this]() { return FromMemoryEditor("FindBytes") == "TByteSequenceForm"; }},
        {"Tskipexpandform", "skipexpand.html", {"Edit &gt; Edit address, skip- and expand values"},
         [this]() {
             OpenTape(3);
             return ThroughMenu("Edit > Edit address, skip- and expand values") == "Tskipexpandform";
         }},
        {"THeaderChangerForm", "headerchanger.html", {"Tools &gt; Header changer"},
         [this]() {
             OpenTape(0);
             return ThroughMenu("Tools > Header changer") == "THeaderChangerForm";
         }},
        {"Tdiskimagecontentform", "disks.html", {"Disk &gt; Show disk image"},
         [this]() {
             OpenDisk();
             return ThroughMenu("Disk > Show disk image") == "Tdiskimagecontentform";
         }},
        {"TDiskPropertiesForm", "disks.html", {"Disk &gt; Show disk properties"},
         [this]() {
             OpenDisk();
             return ThroughMenu("Disk > Show disk properties") == "TDiskPropertiesForm";
         }},
        {"TBlockContentForm", "byteeditor.html", {"Disk &gt; Show disk image", "double click on a unit"},
         [this]() {
             OpenDisk();
             // A unit double click is simulated on the filled content form, which is emptied
             // afterwards.
             const auto* image = dynamic_cast<const Tcommondiskimage*>(File().DiskImage());
             if (!image) return false;
             Tdiskimagecontentform& form = window->DiskImageContentForm();
             if (!form.Fill(*image)) return false;
             std::string shown = ModalClassDuring([&] { form.BlockDblClick(0); });
             form.Empty();
             return shown == "TBlockContentForm";
         }},
        {"TOpenZipFileForm", "archives.html", {"File &gt; Open", "archive dialog"},
         [this]() {
             // A window whose host chooses archive members as the program does.
             const TByteBuffer tape = sampletapes::ProgramScreenAndCode();
             const std::string tapeText(tape.begin(), tape.end());
             // A second window with its own store and host is built. Its open dialog returns a
             // two-member zip, so File > Open has to ask which member to use.
             TArchiveDialogHost archiveHost;
             archiveHost.openName =
                 Write("two.zip", MakeTestArchive({{"a.tap", tapeText}, {"b.tap", tapeText}}, TTestArchive::Zip))
                     .toStdString();
             TMemorySettingsStore otherStore;
             Tmainform other(&otherStore, &archiveHost);
             other.Start({});
             std::map<QString, QAction*> otherPaths = MenuPaths(other.menuBar());
             // operator[] gives null for a missing path, and the open && check catches it.
             QAction* open = otherPaths[QStringLiteral("File > Open")];
             return open && ModalClassDuring([open] { open->trigger(); }) == "TOpenZipFileForm";
         }},
        {"Tcomparefileform", "archives.html", {"Tools &gt; Compare with another file"},
         [this]() {
             OpenTape(0);
             host.openName = some;
             return ThroughMenu("Tools > Compare with another file") == "Tcomparefileform";
         }},
        {"Timportfileform", "archives.html", {"Tools &gt; Import file"},
         [this]() {
             host.openName = some;
             return ThroughMenu("Tools > Import file") == "Timportfileform";
         }},
        // The hosted editors need the sibling programs; their menu entries are checked above.
        {"TExternalApplicationForm", "otherprograms.html", {"Edit &gt; Edit datablock with Quillpad"},
         [this]() { return Entry("Edit > Edit datablock with Quillpad") == window->Action("EditQuillpadAction"); }},
        {"TPicturesForm", "pictures.html", {"View &gt; Pictures"},
         [this]() {
             QAction* pictures = Entry("View > Pictures");
             if (!pictures) return false;
             pictures->trigger();
             const bool shown = window->PicturesForm().isVisible();
             window->PicturesForm().close();
             return shown;
         }},
    };
    for (const TDialogWay& way : ways) {
        SCOPED_TRACE(way.window);
        // Getting the index page means the class has no page of its own. Only a specific page has
        // to match way.page.
        const std::string tableSays = HelpPageOfWindowClass(way.window);
        if (tableSays != kHelpIndexPage) {
            EXPECT_EQ(tableSays, way.page) << "F1 opens another page";
        }
        const QString html = PageText(way.page);
        for (const char* text : way.says)
            EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << way.page << " does not say " << text;
        // Messages are cleared before each way, so a message raised while reaching the dialog
        // counts as a failure.
        host.messages.clear();
        EXPECT_TRUE(way.reach()) << "not reached as " << way.page << " says";
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        // The modified flag is cleared after each way, so changes made by one way do not carry
        // into the next.
        File().SetModified(false);
    }
}

} // namespace
