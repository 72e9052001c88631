// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionsform.h"

#include "actionicons.h"
#include "executionoptionsform.h"
#include "formats/audio/tapeaudioformat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Tree item data role holding the index in pages_ of the page that the item opens.
constexpr int kPageRole = Qt::UserRole;

QCheckBox* MakeCheckBox(const char* caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Choices are added in the order given, so an item's index is the option value that ShowChoice and
// TakeChoice map to and from.
QComboBox* MakeChoiceList(std::initializer_list<const char*> choices, const char* name,
                          QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const char* choice : choices)
        list->addItem(QString::fromLatin1(choice));
    return list;
}

// setBuddy ties the label to the field it names, so the label's shortcut moves focus to that
// field.
QLabel* MakeLabel(const char* caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(buddy);
    return label;
}

// A choice list shows no entry for a value it has no choice for; that value is
// then handed back as it came.
void ShowChoice(QComboBox* list, int value) {
    // For example, a value of 2 on the two-entry cursor list falls outside 0..1, so index -1 is
    // set and no entry is shown.
    list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}

// Writes only when an entry is current. A value that ShowChoice could not show is therefore left
// unchanged in the options.
void TakeChoice(const QComboBox* list, int& value) {
    if (list->currentIndex() >= 0) value = list->currentIndex();
}

} // namespace

// Each Make*Page call creates the widgets that the later connections and SetOptions dereference,
// so building all pages must come first.
Toptionsform::Toptionsform(QWidget* parent, const TApplicationsPageSetup& applications)
    : QDialog(parent) {
    setObjectName(QStringLiteral("optionsform"));
    setWindowTitle(QStringLiteral("Options"));

    optionsTree_ = new QTreeWidget(this);
    optionsTree_->setObjectName(QStringLiteral("optionsTree"));
    optionsTree_->setHeaderHidden(true);
    optionsTree_->setColumnCount(1);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("optionsPages"));

    // The editor page is the first top-level tree item, and the next four pages hang under it. The
    // applications page becomes a second top-level item.
    QTreeWidgetItem* root = MakeEditorPage();
    MakeBlockPage(root);
    MakeScreenPage(root);
    MakeSavePage(root);
    MakeCursorPage(root);
    MakeLayoutPage(root);
    MakeApplicationsPage(applications);
    optionsTree_->expandAll();
    // Wide enough that no page name is cut off.
    optionsTree_->header()->setStretchLastSection(false);
    // resizeColumnToContents only gives a natural width while stretching is off. The minimum width
    // is that width plus both frame borders plus 8 pixels, after which stretching is restored so
    // the column fills the tree.
    optionsTree_->resizeColumnToContents(0);
    optionsTree_->setMinimumWidth(optionsTree_->header()->sectionSize(0) +
                                  2 * optionsTree_->frameWidth() + 8);
    optionsTree_->header()->setStretchLastSection(true);

    // Picking a tree item shows its page. A null current item, as happens when the tree is
    // emptied, is ignored.
    connect(optionsTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current) pages_->setCurrentIndex(current->data(0, kPageRole).toInt());
            });
    // Selecting the editor item fires the connection above, so its page is shown.
    optionsTree_->setCurrentItem(root);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is triggered by Enter on the dialog.
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* body = new QHBoxLayout;
    body->addWidget(optionsTree_);
    body->addWidget(pages_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Changing either checkbox re-runs UpdateEnabling, so the dependent fields follow the user's
    // clicks.
    connect(autoExpandCheckBox_, &QCheckBox::toggled, this, &Toptionsform::UpdateEnabling);
    connect(createBackupFilesCheckBox_, &QCheckBox::toggled, this, &Toptionsform::UpdateEnabling);
    // Loads the default TOptions and the matching enabled states. Edit then calls SetOptions again
    // with the real options.
    SetOptions(TOptions{});
}

// Every page gets a QVBoxLayout with a bold heading. The Make*Page methods cast page->layout()
// back to QVBoxLayout and rely on this.
QWidget* Toptionsform::AddPage(const QString& caption, QTreeWidgetItem* parentItem) {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(caption, page);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    int index = pages_->addWidget(page);

    // The tree names the page; the heading on the page carries the full caption.
    QString title = caption.endsWith(QLatin1Char(':')) ? caption.chopped(1) : caption;
    // For example, "Editor settings:" appears in the tree as "Editor settings", while "Block
    // settings" stays as it is. A null parentItem makes a top-level item.
    auto* item = parentItem ? new QTreeWidgetItem(parentItem, QStringList{title})
                            : new QTreeWidgetItem(optionsTree_, QStringList{title});
    item->setData(0, kPageRole, index);
    return page;
}

QTreeWidgetItem* Toptionsform::MakeEditorPage() {
    QWidget* page = AddPage(QStringLiteral("Editor settings:"), nullptr);
    page->setObjectName(QStringLiteral("editorSettingsPage"));

    undoRangeEdit_ = new QSpinBox(page);
    undoRangeEdit_->setObjectName(QStringLiteral("undoRangeEdit"));
    // QSpinBox clamps to this range, so an UndoRange of 1 passed to SetOptions is shown, and
    // returned by Options, as 2.
    undoRangeEdit_->setRange(2, 100);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel("Undo range:", undoRangeEdit_, page));
    row->addWidget(undoRangeEdit_);
    row->addStretch(1);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(row);
    layout->addStretch(1);
    // AddPage was called with no parent, so the last top-level item is the one it just created.
    return optionsTree_->topLevelItem(optionsTree_->topLevelItemCount() - 1);
}

void Toptionsform::MakeBlockPage(QTreeWidgetItem* root) {
    QWidget* page = AddPage(QStringLiteral("Block settings"), root);
    page->setObjectName(QStringLiteral("blockSettingsPage"));
    autoExplodeFilesCheckBox_ = MakeCheckBox("automatically explode datablocks, if possible",
                                             "autoExplodeFilesCheckBox", page);
    pzxCompatibilityModeCheckBox_ = MakeCheckBox("enable compatibility mode for PZX file loading",
                                                 "pzxCompatibilityModeCheckBox", page);
    implodeTzxGroupsCheckBox_ = MakeCheckBox("implode group blocks when loading TZX files",
                                             "implodeTzxGroupsCheckBox", page);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(autoExplodeFilesCheckBox_);
    layout->addWidget(pzxCompatibilityModeCheckBox_);
    layout->addWidget(implodeTzxGroupsCheckBox_);
    layout->addStretch(1);
}

void Toptionsform::MakeScreenPage(QTreeWidgetItem* root) {
    QWidget* page = AddPage(QStringLiteral("Automatic screen block detection"), root);
    page->setObjectName(QStringLiteral("screenDetectionPage"));
    see6912BytesBlocksAsScreenCheckBox_ = MakeCheckBox("see 6912 bytes blocks as screens",
                                                       "see6912BytesBlocksAsScreenCheckBox", page);
    see6912BytesBlocksAsScreenCheckBox_->setToolTip(
        QStringLiteral("sees all blocks with 6912 bytes as screen blocks"));
    autoExpandCheckBox_ =
        MakeCheckBox("auto-expand following blocks to 6912:", "autoExpandCheckBox", page);
    // This field is enabled only while the auto-expand checkbox is checked (see UpdateEnabling).
    autoExpandValuesEdit_ = new QLineEdit(page);
    autoExpandValuesEdit_->setObjectName(QStringLiteral("autoExpandValuesEdit"));
    autoExpandValuesEdit_->setToolTip(QStringLiteral("enter values, separated by semicolons"));
    // Switched off, the field takes the colour of a button face rather than
    // that of an editable field, so it reads as not in use.
    QPalette palette = autoExpandValuesEdit_->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Active, QPalette::Button));
    autoExpandValuesEdit_->setPalette(palette);
    autoSelectFirstScreenCheckBox_ =
        MakeCheckBox("auto-select first screen block", "autoSelectFirstScreenCheckBox", page);

    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(see6912BytesBlocksAsScreenCheckBox_);
    layout->addWidget(autoExpandCheckBox_);
    layout->addWidget(autoExpandValuesEdit_);
    layout->addWidget(autoSelectFirstScreenCheckBox_);
    layout->addStretch(1);
}

void Toptionsform::MakeSavePage(QTreeWidgetItem* root) {
    QWidget* page = AddPage(QStringLiteral("Save file options:"), root);
    page->setObjectName(QStringLiteral("saveFileOptionsPage"));
    createBackupFilesCheckBox_ =
        MakeCheckBox("auto-create backup files when saving", "createBackupFilesCheckBox", page);
    // Indexed by the remembered answer: ask, no, yes.
    auto answers = {"let the user decide", "always no", "always yes"};
    // Both overwrite questions use the same three answers, so ConfirmOverwritingFiles and
    // ConfirmOverwritingBackupFiles share the 0 ask, 1 no, 2 yes mapping.
    confirmOverwritingFilesComboBox_ =
        MakeChoiceList(answers, "confirmOverwritingFilesComboBox", page);
    confirmOverwritingBackupFilesComboBox_ =
        MakeChoiceList(answers, "confirmOverwritingBackupFilesComboBox", page);

    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(createBackupFilesCheckBox_);
    layout->addWidget(
        MakeLabel("overwrite files when saving?", confirmOverwritingFilesComboBox_, page));
    layout->addWidget(confirmOverwritingFilesComboBox_);
    layout->addWidget(MakeLabel("overwrite backup files when saving?",
                                confirmOverwritingBackupFilesComboBox_, page));
    layout->addWidget(confirmOverwritingBackupFilesComboBox_);

    // Tapes saved as audio (.wav, .flac): the rate and sample size written.
    auto* audio = new QGroupBox(QStringLiteral("Tape audio files:"), page);
    audio->setObjectName(QStringLiteral("tapeAudioGroup"));
    audioSampleRateComboBox_ = new QComboBox(audio);
    audioSampleRateComboBox_->setObjectName(QStringLiteral("audioSampleRateComboBox"));
    // Each rate entry carries the rate as int64 data. SetOptions looks the stored rate up by that
    // data rather than by position.
    for (std::int64_t rate : kAudioSampleRates)
        audioSampleRateComboBox_->addItem(QStringLiteral("%1 Hz").arg(rate), QVariant::fromValue(rate));
    audioBitsComboBox_ = new QComboBox(audio);
    audioBitsComboBox_->setObjectName(QStringLiteral("audioBitsComboBox"));
    // The item data is the bit count itself, which Options copies into AudioBitsPerSample.
    audioBitsComboBox_->addItem(QStringLiteral("8 bits"), 8);
    audioBitsComboBox_->addItem(QStringLiteral("16 bits"), 16);
    auto* audioForm = new QFormLayout(audio);
    audioForm->addRow(MakeLabel("sample rate:", audioSampleRateComboBox_, audio),
                      audioSampleRateComboBox_);
    audioForm->addRow(MakeLabel("sample size:", audioBitsComboBox_, audio), audioBitsComboBox_);
    layout->addWidget(audio);
    layout->addStretch(1);
}

void Toptionsform::MakeCursorPage(QTreeWidgetItem* root) {
    QWidget* page = AddPage(QStringLiteral("Keyboard/mouse cursor movement:"), root);
    page->setObjectName(QStringLiteral("cursorMovementPage"));
    // Indexed by the option value: 0 select only (or nothing), 1 edit, 2 preview.
    auto selectOrShow = {"only selects the block", "shows block with Glancer"};
    auto nothingEditOrShow = {"does nothing", "edits the block", "shows the block with Glancer"};
    // Moving cursor and mouse click offer only two entries. A stored value of 2 shows no entry for
    // them and is passed back unchanged by TakeChoice.
    movingCursorComboBox_ = MakeChoiceList(selectOrShow, "movingCursorComboBox", page);
    pressingEnterComboBox_ = MakeChoiceList(nothingEditOrShow, "pressingEnterComboBox", page);
    mouseClickComboBox_ = MakeChoiceList(selectOrShow, "mouseClickComboBox", page);
    mouseDoubleClickComboBox_ = MakeChoiceList(nothingEditOrShow, "mouseDoubleClickComboBox", page);

    auto* form = new QFormLayout;
    form->addRow(MakeLabel("moving cursor:", movingCursorComboBox_, page), movingCursorComboBox_);
    form->addRow(MakeLabel("pressing Enter:", pressingEnterComboBox_, page),
                 pressingEnterComboBox_);
    form->addRow(MakeLabel("mouse click:", mouseClickComboBox_, page), mouseClickComboBox_);
    form->addRow(MakeLabel("mouse double click:", mouseDoubleClickComboBox_, page),
                 mouseDoubleClickComboBox_);

    auto* metaBlocks = new QGroupBox(QStringLiteral("Handling meta blocks:"), page);
    metaBlocks->setObjectName(QStringLiteral("handlingMetaBlocksGroup"));
    explodeMetablocksEnterCheckBox_ = MakeCheckBox("pressing Enter explodes meta blocks",
                                                   "explodeMetablocksEnterCheckBox", metaBlocks);
    explodeMetablocksDblClickCheckBox_ = MakeCheckBox(
        "mouse double click explodes meta blocks", "explodeMetablocksDblClickCheckBox", metaBlocks);
    auto* metaLayout = new QVBoxLayout(metaBlocks);
    metaLayout->addWidget(explodeMetablocksEnterCheckBox_);
    metaLayout->addWidget(explodeMetablocksDblClickCheckBox_);

    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(form);
    layout->addWidget(metaBlocks);
    layout->addStretch(1);
}

void Toptionsform::MakeLayoutPage(QTreeWidgetItem* root) {
    QWidget* page = AddPage(QStringLiteral("Layout style:"), root);
    page->setObjectName(QStringLiteral("layoutStylePage"));
    // The group's button ids are the TIconScaling values. SetOptions checks a button by id, and
    // Options reads checkedId.
    iconScalingGroup_ = new QButtonGroup(this);
    struct TChoice {
        TIconScaling scaling;
        const char* caption;
        const char* name;
    };
    const TChoice choices[] = {
        {ics_small, "Small icons (16 x 16 pixels) and fonts", "smallIconsRadioButton"},
        {ics_medium, "Medium icons (24 x 24 pixels) and fonts", "mediumIconsRadioButton"},
        {ics_large, "Large icons (32 x 32 pixels) and fonts", "largeIconsRadioButton"},
    };
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    for (const TChoice& choice : choices) {
        auto* button = new QRadioButton(QString::fromLatin1(choice.caption), page);
        button->setObjectName(QString::fromLatin1(choice.name));
        iconScalingGroup_->addButton(button, choice.scaling);
        layout->addWidget(button);
    }
    // Where the desktop names no icon theme (a bare X server), one can be named here.
    iconThemeComboBox_ = new QComboBox(page);
    iconThemeComboBox_->setObjectName(QStringLiteral("iconThemeComboBox"));
    QString desktop = DesktopIconTheme();
    // Each entry's data is what Options stores in IconTheme: an empty QString for the desktop's
    // theme, kOwnIconsChoice for the program's own icons, otherwise the theme name.
    iconThemeComboBox_->addItem(desktop.isEmpty()
                                    ? QStringLiteral("The desktop's (none: Tapeloom's own)")
                                    : QStringLiteral("The desktop's (%1)").arg(desktop),
                                QString());
    iconThemeComboBox_->addItem(QStringLiteral("Tapeloom's own"),
                                QString::fromLatin1(kOwnIconsChoice));
    for (const QString& theme : InstalledIconThemes()) iconThemeComboBox_->addItem(theme, theme);
    auto* themeRow = new QHBoxLayout;
    themeRow->addWidget(MakeLabel("Icon theme:", iconThemeComboBox_, page));
    themeRow->addWidget(iconThemeComboBox_, 1);
    layout->addSpacing(8);
    layout->addLayout(themeRow);
    layout->addStretch(1);
}

void Toptionsform::MakeApplicationsPage(const TApplicationsPageSetup& setup) {
    QWidget* page = AddPage(QStringLiteral("Applications"), nullptr);
    page->setObjectName(QStringLiteral("applicationsPage"));
    // Remembered so that ShowApplicationsPage can select this page's tree item.
    applicationsItem_ = optionsTree_->topLevelItem(optionsTree_->topLevelItemCount() - 1);
    // When the setup supplies no table or services, the dialog's own members are used, and these
    // live only as long as the dialog.
    TApplicationsTable& table = setup.applications ? *setup.applications : ownApplications_;
    TRunServices& services = setup.services ? *setup.services : ownRunServices_;
    executionOptionsForm_ = new TExecutionOptionsForm(table, services, setup.store, page);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(executionOptionsForm_, 1);
}

void Toptionsform::UpdateEnabling() {
    // The values field is editable only while auto-expand is on.
    autoExpandValuesEdit_->setEnabled(autoExpandCheckBox_->isChecked());
    // With backups on, a file about to be overwritten is kept as a backup, so
    // only the backup question matters; with them off only the file question.
    bool backups = createBackupFilesCheckBox_->isChecked();
    confirmOverwritingFilesComboBox_->setEnabled(!backups);
    confirmOverwritingBackupFilesComboBox_->setEnabled(backups);
}

void Toptionsform::SetOptions(const TOptions& options) {
    // A copy of all options is kept so that Options can return any field this dialog has no widget
    // for unchanged.
    options_ = options;
    undoRangeEdit_->setValue(options.UndoRange);

    autoExplodeFilesCheckBox_->setChecked(options.AutoExplodeFiles);
    pzxCompatibilityModeCheckBox_->setChecked(options.PZXCompatibilityMode);
    implodeTzxGroupsCheckBox_->setChecked(options.ImplodeTZXGroups);

    see6912BytesBlocksAsScreenCheckBox_->setChecked(options.See6912BytesBlocksAsScreen);
    autoExpandCheckBox_->setChecked(options.AutoExpand);
    // The length is passed explicitly, and each byte of AutoExpandValues becomes one Latin-1
    // character.
    autoExpandValuesEdit_->setText(QString::fromLatin1(options.AutoExpandValues.data(),
                                                       qsizetype(options.AutoExpandValues.size())));
    autoSelectFirstScreenCheckBox_->setChecked(options.AutoSelectFirstScreen);

    createBackupFilesCheckBox_->setChecked(options.CreateBackupFiles);
    ShowChoice(confirmOverwritingFilesComboBox_, options.ConfirmOverwritingFiles);
    ShowChoice(confirmOverwritingBackupFilesComboBox_, options.ConfirmOverwritingBackupFiles);
    // findData returns -1 for a rate that is not offered, which leaves no entry shown. Options
    // then keeps the stored rate.
    audioSampleRateComboBox_->setCurrentIndex(
        audioSampleRateComboBox_->findData(QVariant::fromValue(std::int64_t{options.AudioSampleRate})));
    audioBitsComboBox_->setCurrentIndex(audioBitsComboBox_->findData(options.AudioBitsPerSample));

    ShowChoice(movingCursorComboBox_, options.MovingCursor);
    ShowChoice(pressingEnterComboBox_, options.PressingENTER);
    ShowChoice(mouseClickComboBox_, options.MouseClick);
    ShowChoice(mouseDoubleClickComboBox_, options.MouseDoubleClick);
    explodeMetablocksEnterCheckBox_->setChecked(options.ExplodeMetablocksEnter);
    explodeMetablocksDblClickCheckBox_->setChecked(options.ExplodeMetablocksDblClick);

    // button() returns null for an IconScaling that has no radio button, and then no button is
    // changed.
    if (QAbstractButton* button = iconScalingGroup_->button(options.IconScaling))
        button->setChecked(true);
    QString theme = QString::fromStdString(options.IconTheme);
    // A theme no longer installed stays chosen until another is.
    if (iconThemeComboBox_->findData(theme) < 0) iconThemeComboBox_->addItem(theme, theme);
    iconThemeComboBox_->setCurrentIndex(iconThemeComboBox_->findData(theme));
    // toggled fires only when a checkbox's state actually changes, so enabling is refreshed
    // directly here to match the loaded values.
    UpdateEnabling();
}

TOptions Toptionsform::Options() const {
    // Starts from the copy kept by SetOptions and overwrites only the fields that have widgets.
    TOptions options = options_;
    options.UndoRange = undoRangeEdit_->value();

    options.AutoExplodeFiles = autoExplodeFilesCheckBox_->isChecked();
    options.PZXCompatibilityMode = pzxCompatibilityModeCheckBox_->isChecked();
    options.ImplodeTZXGroups = implodeTzxGroupsCheckBox_->isChecked();

    options.See6912BytesBlocksAsScreen = see6912BytesBlocksAsScreenCheckBox_->isChecked();
    options.AutoExpand = autoExpandCheckBox_->isChecked();
    // toLatin1 replaces characters that have no Latin-1 form with '?'.
    QByteArray values = autoExpandValuesEdit_->text().toLatin1();
    options.AutoExpandValues.assign(values.constData(), std::size_t(values.size()));
    options.AutoSelectFirstScreen = autoSelectFirstScreenCheckBox_->isChecked();

    options.CreateBackupFiles = createBackupFilesCheckBox_->isChecked();
    TakeChoice(confirmOverwritingFilesComboBox_, options.ConfirmOverwritingFiles);
    TakeChoice(confirmOverwritingBackupFilesComboBox_, options.ConfirmOverwritingBackupFiles);
    if (audioSampleRateComboBox_->currentIndex() >= 0)
        options.AudioSampleRate = static_cast<int>(audioSampleRateComboBox_->currentData().toLongLong());
    if (audioBitsComboBox_->currentIndex() >= 0)
        options.AudioBitsPerSample = audioBitsComboBox_->currentData().toInt();

    TakeChoice(movingCursorComboBox_, options.MovingCursor);
    TakeChoice(pressingEnterComboBox_, options.PressingENTER);
    TakeChoice(mouseClickComboBox_, options.MouseClick);
    TakeChoice(mouseDoubleClickComboBox_, options.MouseDoubleClick);
    options.ExplodeMetablocksEnter = explodeMetablocksEnterCheckBox_->isChecked();
    options.ExplodeMetablocksDblClick = explodeMetablocksDblClickCheckBox_->isChecked();

    // checkedId is -1 when no button is checked. Only ids from ics_small to ics_large are stored;
    // anything else leaves the old IconScaling.
    int scaling = iconScalingGroup_->checkedId();
    if (scaling >= ics_small && scaling <= ics_large)
        options.IconScaling = static_cast<TIconScaling>(scaling);
    options.IconTheme = iconThemeComboBox_->currentData().toString().toStdString();
    return options;
}

void Toptionsform::ShowApplicationsPage() {
    // Setting the current item goes through the currentItemChanged connection, which brings up the
    // applications page.
    optionsTree_->setCurrentItem(applicationsItem_);
}

// The options are written back only when the dialog is accepted. The return value tells whether
// they were.
bool Toptionsform::Edit(QWidget* parent, TOptions& options,
                        const TApplicationsPageSetup& applications, bool applicationsPage) {
    Toptionsform form(parent, applications);
    form.SetOptions(options);
    if (applicationsPage) form.ShowApplicationsPage();
    if (form.exec() != QDialog::Accepted) return false;
    options = form.Options();
    return true;
}
