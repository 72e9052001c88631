// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/options.h"
#include "ui/optionsform.h"
#include "ui/qsettingsstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "support/privateconfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

// Failures show the option values as they would be stored.
static void PrintTo(const TOptions& options, std::ostream* out) {
    // Google Test prints a failing TOptions through this PrintTo: the options go into default
    // settings, are saved to a memory store, and each stored key and value is printed on its own
    // line.
    TSettings settings;
    settings.Options = options;
    TMemorySettingsStore store;
    SaveSettings(store, TSettingsBranch::Normal, settings);
    // Keys containing "LastUsed" are left out of the printout.
    for (const auto& [key, value] : store.Values())
        if (key.find("LastUsed") == std::string::npos) *out << "\n  " << key << '=' << value;
}

namespace {

// Looks up a descendant by object name and throws when it is missing, so a renamed control fails
// the test with its name instead of leading to a null dereference; Google Test reports the
// exception as a failure.
template <class T> T* Child(const QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child) throw std::runtime_error(std::string("no control ") + name);
    return child;
}

// The value a control shows, whatever its kind.
QVariant ControlValue(QWidget* control) {
    // Buttons are tried first, which covers check boxes and radio buttons and gives their checked
    // state; lists give their index, spin boxes their number, edits their text. Any other widget
    // gives an invalid QVariant, which equals none of the case values.
    if (auto* box = qobject_cast<QAbstractButton*>(control)) return box->isChecked();
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentIndex();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return {};
}

// Changes a control as the user would.
void SetControl(QWidget* control, const QVariant& value) {
    // A button is clicked only when its state differs, because a click toggles a check box;
    // clicking an unchecked radio button checks it.
    if (auto* box = qobject_cast<QAbstractButton*>(control)) {
        if (box->isChecked() != value.toBool()) box->click();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // Lists, spin boxes and edits are set through their setters, which emit their change
        // signals.
        list->setCurrentIndex(value.toInt());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value.toString());
    }
}

// The item texts of a list, in order.
QStringList Choices(const QComboBox* list) {
    QStringList choices;
    for (int index = 0; index < list->count(); ++index)
        choices << list->itemText(index);
    return choices;
}

// Checks the caption of each button, the items of each list, the label texts with the controls
// they are buddies of, the group and header titles, the undo range limits and two tool tips.
TEST(OptionsForm, ShowsEveryControlWithItsCaption) {
    Toptionsform form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Options"));

    const std::pair<const char*, const char*> buttons[] = {
        {"autoExplodeFilesCheckBox", "automatically explode datablocks, if possible"},
        {"pzxCompatibilityModeCheckBox", "enable compatibility mode for PZX file loading"},
        {"implodeTzxGroupsCheckBox", "implode group blocks when loading TZX files"},
        {"see6912BytesBlocksAsScreenCheckBox", "see 6912 bytes blocks as screens"},
        {"autoExpandCheckBox", "auto-expand following blocks to 6912:"},
        {"autoSelectFirstScreenCheckBox", "auto-select first screen block"},
        {"createBackupFilesCheckBox", "auto-create backup files when saving"},
        {"explodeMetablocksEnterCheckBox", "pressing Enter explodes meta blocks"},
        {"explodeMetablocksDblClickCheckBox", "mouse double click explodes meta blocks"},
        {"smallIconsRadioButton", "Small icons (16 x 16 pixels) and fonts"},
        {"mediumIconsRadioButton", "Medium icons (24 x 24 pixels) and fonts"},
        {"largeIconsRadioButton", "Large icons (32 x 32 pixels) and fonts"},
        {"okButton", "OK"},
        {"cancelButton", "Cancel"},
    };
    // Child throws when a name is not found, so each name listed here must exist in the form.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Child<QAbstractButton>(form, name)->text(), QString::fromLatin1(caption));

    const QStringList answers{"let the user decide", "always no", "always yes"};
    const QStringList selectOrShow{"only selects the block", "shows block with Glancer"};
    const QStringList nothingEditOrShow{"does nothing", "edits the block",
                                        "shows the block with Glancer"};
    // The two overwrite questions share the three answers; moving cursor and mouse click share one
    // pair of choices, and Enter and double click share the other three.
    const std::pair<const char*, QStringList> lists[] = {
        {"confirmOverwritingFilesComboBox", answers},
        {"confirmOverwritingBackupFilesComboBox", answers},
        {"movingCursorComboBox", selectOrShow},
        {"pressingEnterComboBox", nothingEditOrShow},
        {"mouseClickComboBox", selectOrShow},
        {"mouseDoubleClickComboBox", nothingEditOrShow},
        {"audioSampleRateComboBox", {"22050 Hz", "44100 Hz", "48000 Hz", "96000 Hz"}},
        {"audioBitsComboBox", {"8 bits", "16 bits"}},
    };
    for (const auto& [name, choices] : lists)
        EXPECT_EQ(Choices(Child<QComboBox>(form, name)), choices) << name;

    // Captions that name a control, and the page headings.
    const std::pair<const char*, const char*> labels[] = {
        {"Undo range:", "undoRangeEdit"},
        {"overwrite files when saving?", "confirmOverwritingFilesComboBox"},
        {"overwrite backup files when saving?", "confirmOverwritingBackupFilesComboBox"},
        {"moving cursor:", "movingCursorComboBox"},
        {"pressing Enter:", "pressingEnterComboBox"},
        {"mouse click:", "mouseClickComboBox"},
        {"mouse double click:", "mouseDoubleClickComboBox"},
        {"sample rate:", "audioSampleRateComboBox"},
        {"sample size:", "audioBitsComboBox"},
        {"Editor settings:", nullptr},
        {"Block settings", nullptr},
        {"Automatic screen block detection", nullptr},
        {"Save file options:", nullptr},
        {"Keyboard/mouse cursor movement:", nullptr},
        {"Layout style:", nullptr},
        {"Applications", nullptr},
    };
    // Finds a label by its exact text; an entry without a buddy is a page heading, so only its
    // presence is checked.
    for (const auto& [caption, buddy] : labels) {
        QLabel* found = nullptr;
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->text() == QString::fromLatin1(caption)) found = label;
        ASSERT_NE(found, nullptr) << caption;
        if (buddy) {
            ASSERT_NE(found->buddy(), nullptr) << caption;
            EXPECT_EQ(found->buddy()->objectName(), QString::fromLatin1(buddy));
        }
    }
    EXPECT_EQ(Child<QGroupBox>(form, "handlingMetaBlocksGroup")->title(),
              QStringLiteral("Handling meta blocks:"));
    EXPECT_EQ(Child<QLabel>(form, "associationHeader")->text(),
              QStringLiteral("Extension-to-Application association"));

    // The range is 2 to 100, and Unusual and Mixed each use one end of it.
    auto* undoRange = Child<QSpinBox>(form, "undoRangeEdit");
    EXPECT_EQ(undoRange->minimum(), 2);
    EXPECT_EQ(undoRange->maximum(), 100);
    EXPECT_EQ(Child<QWidget>(form, "see6912BytesBlocksAsScreenCheckBox")->toolTip(),
              QStringLiteral("sees all blocks with 6912 bytes as screen blocks"));
    EXPECT_EQ(Child<QWidget>(form, "autoExpandValuesEdit")->toolTip(),
              QStringLiteral("enter values, separated by semicolons"));
}

// Walks every tree item depth first and checks that each item with children is expanded, that
// selecting each item shows a page headed by its caption, with or without a trailing colon, and
// that no two items show the same page.
TEST(OptionsForm, TheTreeIsExpandedAndSelectsEachPage) {
    Toptionsform form;
    auto* tree = Child<QTreeWidget>(form, "optionsTree");
    auto* pages = Child<QStackedWidget>(form, "optionsPages");
    std::vector<QTreeWidgetItem*> items;
    // The walker is a std::function so that the lambda can call itself for the children.
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        items.push_back(item);
        for (int child = 0; child < item->childCount(); ++child)
            collect(item->child(child));
    };
    for (int top = 0; top < tree->topLevelItemCount(); ++top)
        collect(tree->topLevelItem(top));
    // There are as many items as pages; together with the set size checked at the end, this means
    // each item shows a page of its own.
    ASSERT_EQ(static_cast<int>(items.size()), pages->count());
    // The first page is shown before anything is selected.
    EXPECT_EQ(pages->currentIndex(), 0);

    QSet<QWidget*> shown;
    for (QTreeWidgetItem* item : items) {
        EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << item->text(0).toStdString();
        tree->setCurrentItem(item);
        QWidget* page = pages->currentWidget();
        shown.insert(page);
        // The page's heading is the tree entry's caption.
        bool headed = false;
        for (QLabel* label : page->findChildren<QLabel*>())
            headed = headed || label->text() == item->text(0) ||
                     label->text() == item->text(0) + QLatin1Char(':');
        EXPECT_TRUE(headed) << item->text(0).toStdString();
    }
    EXPECT_EQ(shown.size(), pages->count());
}

// Sets each switch it names to off, the auto-expand values to a list with a space, the undo range
// to its minimum of 2, and sample rate and size to the first choices, 22050 Hz and 8 bits.
TOptions Unusual() {
    TOptions options;
    options.AutoExplodeFiles = false;
    options.PZXCompatibilityMode = false;
    options.ImplodeTZXGroups = false;
    options.ExplodeMetablocksEnter = false;
    options.ExplodeMetablocksDblClick = false;
    options.See6912BytesBlocksAsScreen = false;
    options.AutoSelectFirstScreen = false;
    options.AutoExpand = false;
    options.AutoExpandValues = "6144; 768";
    options.MovingCursor = 1;
    options.PressingENTER = 2;
    options.MouseClick = 0;
    options.MouseDoubleClick = 0;
    options.ConfirmOverwritingFiles = raAsk;
    options.ConfirmOverwritingBackupFiles = raYes;
    options.CreateBackupFiles = false;
    options.IconScaling = ics_medium;
    options.UndoRange = 2;
    options.AudioSampleRate = 22050;
    options.AudioBitsPerSample = 8;
    return options;
}

// Changes fewer fields than Unusual and uses the other ends: empty auto-expand values, the undo
// range at its maximum of 100, 96000 Hz as the last sample-rate choice, and large icons.
TOptions Mixed() {
    TOptions options;
    options.PZXCompatibilityMode = false;
    options.ExplodeMetablocksDblClick = false;
    options.AutoSelectFirstScreen = false;
    options.AutoExpandValues = "";
    options.PressingENTER = 1;
    options.MouseDoubleClick = 2;
    options.ConfirmOverwritingFiles = raNo;
    options.ConfirmOverwritingBackupFiles = raAsk;
    options.IconScaling = ics_large;
    options.UndoRange = 100;
    options.AudioSampleRate = 96000;
    return options;
}

// Each value is shown in a form that first showed Mixed, so a control that SetOptions skipped
// would still hold Mixed's value and the round trip would fail.
TEST(OptionsForm, ShownValuesComeBack) {
    TOptions okRemembered;
    // raOk is none of the answers the overwrite lists map to in the other tests (index 0 is raAsk,
    // 1 raNo, 2 raYes), yet it must come back unchanged.
    okRemembered.ConfirmOverwritingFiles = raOk;
    okRemembered.ConfirmOverwritingBackupFiles = raOk;
    // A text containing a byte above ASCII must also come back from the edit unchanged.
    okRemembered.AutoExpandValues = "Caf\xE9";
    for (const TOptions& options : {Unusual(), Mixed(), okRemembered, TOptions{}}) {
        Toptionsform form;
        form.SetOptions(Mixed());
        form.SetOptions(options);
        EXPECT_EQ(form.Options(), options);
    }
}

// Each control, changed as the user would, changes its own value and no other;
// shown, the value sets the control.
TEST(OptionsForm, EachControlHoldsItsValue) {
    // A case names a control, the value it is set to and must afterwards show, and the change that
    // value makes to default options.
    struct TCase {
        const char* control;
        QVariant value;
        std::function<void(TOptions&)> change;
    };
    const TCase cases[] = {
        {"undoRangeEdit", 57, [](TOptions& o) { o.UndoRange = 57; }},
        {"autoExplodeFilesCheckBox", false, [](TOptions& o) { o.AutoExplodeFiles = false; }},
        {"pzxCompatibilityModeCheckBox", false,
         [](TOptions& o) { o.PZXCompatibilityMode = false; }},
        {"implodeTzxGroupsCheckBox", false, [](TOptions& o) { o.ImplodeTZXGroups = false; }},
        {"see6912BytesBlocksAsScreenCheckBox", false,
         [](TOptions& o) { o.See6912BytesBlocksAsScreen = false; }},
        {"autoExpandCheckBox", false, [](TOptions& o) { o.AutoExpand = false; }},
        {"autoExpandValuesEdit", QStringLiteral("6144;768"),
         [](TOptions& o) { o.AutoExpandValues = "6144;768"; }},
        {"autoSelectFirstScreenCheckBox", false,
         [](TOptions& o) { o.AutoSelectFirstScreen = false; }},
        {"createBackupFilesCheckBox", false, [](TOptions& o) { o.CreateBackupFiles = false; }},
        {"confirmOverwritingFilesComboBox", 1,
         [](TOptions& o) { o.ConfirmOverwritingFiles = raNo; }},
        {"confirmOverwritingBackupFilesComboBox", 2,
         [](TOptions& o) { o.ConfirmOverwritingBackupFiles = raYes; }},
        {"movingCursorComboBox", 1, [](TOptions& o) { o.MovingCursor = 1; }},
        {"pressingEnterComboBox", 2, [](TOptions& o) { o.PressingENTER = 2; }},
        {"mouseClickComboBox", 0, [](TOptions& o) { o.MouseClick = 0; }},
        {"mouseDoubleClickComboBox", 2, [](TOptions& o) { o.MouseDoubleClick = 2; }},
        {"audioSampleRateComboBox", 0, [](TOptions& o) { o.AudioSampleRate = 22050; }},
        {"audioSampleRateComboBox", 3, [](TOptions& o) { o.AudioSampleRate = 96000; }},
        {"audioBitsComboBox", 0, [](TOptions& o) { o.AudioBitsPerSample = 8; }},
        {"explodeMetablocksEnterCheckBox", false,
         [](TOptions& o) { o.ExplodeMetablocksEnter = false; }},
        {"explodeMetablocksDblClickCheckBox", false,
         [](TOptions& o) { o.ExplodeMetablocksDblClick = false; }},
        {"mediumIconsRadioButton", true, [](TOptions& o) { o.IconScaling = ics_medium; }},
        {"largeIconsRadioButton", true, [](TOptions& o) { o.IconScaling = ics_large; }},
    };
    // Each case checks both directions: setting the control on a default form must give exactly
    // the expected options, so no other field moves, and showing the expected options must put the
    // value into the control.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.control);
        TOptions expected;
        c.change(expected);
        // A case whose change left the defaults as they were would pass without showing anything
        // about the control.
        ASSERT_NE(expected, TOptions{});

        Toptionsform edited;
        SetControl(Child<QWidget>(edited, c.control), c.value);
        EXPECT_EQ(edited.Options(), expected);

        Toptionsform shown;
        shown.SetOptions(expected);
        EXPECT_EQ(ControlValue(Child<QWidget>(shown, c.control)), c.value);
    }

    // Small icons are tried starting from Mixed, where large icons are checked, so the click
    // really switches the choice.
    Toptionsform form;
    form.SetOptions(Mixed());
    SetControl(Child<QWidget>(form, "smallIconsRadioButton"), true);
    EXPECT_EQ(form.Options().IconScaling, ics_small);
}

// The values edit is enabled only while auto-expand is on; with backups on only the backup-files
// list is enabled, and with backups off only the files list.
TEST(OptionsForm, SwitchesFollowTheirCheckBoxes) {
    Toptionsform form;
    auto* autoExpand = Child<QCheckBox>(form, "autoExpandCheckBox");
    auto* values = Child<QLineEdit>(form, "autoExpandValuesEdit");
    auto* backups = Child<QCheckBox>(form, "createBackupFilesCheckBox");
    auto* files = Child<QComboBox>(form, "confirmOverwritingFilesComboBox");
    auto* backupFiles = Child<QComboBox>(form, "confirmOverwritingBackupFilesComboBox");

    struct TCase {
        bool autoExpand;
        bool backups;
    };
    // One form serves every case, so SetOptions must set the enabled states itself: after the
    // first case's clicks both boxes are off, and the second case shows both off again without any
    // click.
    for (TCase c : {TCase{true, true}, TCase{false, false}, TCase{true, false}}) {
        SCOPED_TRACE(testing::Message() << c.autoExpand << c.backups);
        TOptions options;
        options.AutoExpand = c.autoExpand;
        options.CreateBackupFiles = c.backups;
        form.SetOptions(options);
        EXPECT_EQ(values->isEnabled(), c.autoExpand);
        EXPECT_EQ(files->isEnabled(), !c.backups);
        EXPECT_EQ(backupFiles->isEnabled(), c.backups);

        // Clicking both boxes flips each state, and the enabled controls follow straight away.
        autoExpand->click();
        backups->click();
        EXPECT_EQ(values->isEnabled(), !c.autoExpand);
        EXPECT_EQ(files->isEnabled(), c.backups);
        EXPECT_EQ(backupFiles->isEnabled(), !c.backups);
    }
}

// Runs Edit, changing the controls of the open dialog and leaving it with the
// given button once its event loop runs.
bool EditWith(TOptions& options, const char* button) {
    // The timer fires inside Edit's modal loop; if no Options dialog is open, the failure is
    // recorded and nothing is clicked.
    QTimer::singleShot(0, [button] {
        auto* form = qobject_cast<Toptionsform*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "the Options dialog is not open";
            return;
        }
        // Six changes: undo range 33, auto-expand values "100; 200", backups off, the first
        // overwrite answer, the first mouse-click choice and large icons.
        SetControl(Child<QWidget>(*form, "undoRangeEdit"), 33);
        SetControl(Child<QWidget>(*form, "autoExpandValuesEdit"), QStringLiteral("100; 200"));
        SetControl(Child<QWidget>(*form, "createBackupFilesCheckBox"), false);
        SetControl(Child<QWidget>(*form, "confirmOverwritingFilesComboBox"), 0);
        SetControl(Child<QWidget>(*form, "mouseClickComboBox"), 0);
        SetControl(Child<QWidget>(*form, "largeIconsRadioButton"), true);
        Child<QPushButton>(*form, button)->click();
    });
    // Edit returns true for OK and false for Cancel; the two tests below check that the options
    // change only on OK.
    return Toptionsform::Edit(nullptr, options);
}

TEST(OptionsForm, CancelChangesNothing) {
    // Cancel must leave the options equal to Mixed even though six controls were changed.
    TOptions options = Mixed();
    EXPECT_FALSE(EditWith(options, "cancelButton"));
    EXPECT_EQ(options, Mixed());
}

// Points the per-user configuration at a temporary folder, so the user's real
// settings are never touched.
class OptionsFormStoreTest : public ::testing::Test {
  protected:
    // The temporary configuration home must exist before any store is opened.
    void SetUp() override { ASSERT_TRUE(config_.IsValid()); }

    TPrivateConfigHome config_;
};

// OK copies the six edits into the options: index 0 of the overwrite list is raAsk, and large
// icons were already Mixed's value.
TEST_F(OptionsFormStoreTest, ValuesTakenOnOkSurviveTheStore) {
    TSettings settings;
    settings.Options = Mixed();
    ASSERT_TRUE(EditWith(settings.Options, "okButton"));

    TOptions expected = Mixed();
    expected.UndoRange = 33;
    expected.AutoExpandValues = "100; 200";
    expected.CreateBackupFiles = false;
    expected.ConfirmOverwritingFiles = raAsk;
    expected.MouseClick = 0;
    expected.IconScaling = ics_large;
    EXPECT_EQ(settings.Options, expected);

    {
        // The saving store is flushed and destroyed in its own scope, so the second store is a
        // fresh one that reads back what the first one wrote.
        TQSettingsStore store;
        SaveSettings(store, TSettingsBranch::Normal, settings);
        store.Flush();
    }
    TQSettingsStore store;
    TSettings loaded;
    LoadSettings(store, TSettingsBranch::Normal, loaded);
    EXPECT_EQ(loaded.Options, expected);
}

} // namespace
