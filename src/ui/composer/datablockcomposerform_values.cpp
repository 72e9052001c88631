// SPDX-License-Identifier: GPL-3.0-or-later
// The composer window's value actions (the "..." buttons, several-line texts,
// the nested composers) and its memory editor.

#include "editors/composerrowkinds.h"
#include "formats/tape/cswformat.h"
#include "ui/actionicons.h"
#include "ui/byteeditor.h"
#include "ui/composer/composerexternaleditors.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/composer/editfileattributesform.h"
#include "ui/controls/databasegrid.h"
#include "ui/selectblockform.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>

namespace {

// Upper end of the toolbar calculator's range, 0 to 65535, the largest value that fits in 16 bits.
constexpr int kCalculatorMaximum = 65535;
constexpr int kDecimalBase = 10;
constexpr int kHexadecimalBase = 16;

// Turns each byte into one Latin-1 character, so all 256 byte values survive in the QString; the
// size is passed explicitly, so embedded NUL bytes are kept too.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The reverse of Latin1; toLatin1 cannot map characters beyond Latin-1 one to one, so only Latin-1
// text survives a round trip.
std::string FromLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

// Several-line rows keep their lines separated by CR; the text editor by LF.
QString EditorLines(const std::string& text) {
    // The row's line separator becomes LF, so the multi-line editor shows one line per row line.
    QString lines = Latin1(text);
    lines.replace(QLatin1Char(kRowLineSeparator), QLatin1Char('\n'));
    return lines;
}

std::string RowLines(const QString& text) {
    QString lines = text;
    // CR is removed before LF is replaced, so a CRLF from the editor becomes one row separator and
    // not two, e.g. "a\r\nb" turns into "a", separator, "b".
    lines.remove(QLatin1Char('\r'));
    lines.replace(QLatin1Char('\n'), QLatin1Char(kRowLineSeparator));
    return FromLatin1(lines);
}

// A memory action's key in memoryActions_ and the text used as its caption and tool tip.
struct TMemoryActionDefinition {
    const char* name;
    const char* tip;
};

// The toolbar shows the actions in this order; each name is also the key for MemoryAction and part
// of its icon's name.
constexpr TMemoryActionDefinition kMemoryActions[] = {
    {"ReadFile", "reads a file content into the memory editor"},
    {"InsertFile", "inserts a file before the selection"},
    {"AddFile", "adds a file at the end"},
    {"InsertBuffer", "inserts a buffer before the selection"},
    {"AddBuffer", "adds a buffer at the end"},
    {"DeleteSelection", "deletes the selected bytes"},
    {"SaveSelection", "saves the selected bytes to disk"},
    {"FindBytes", "Find bytes ..."},
    {"FindNext", "Find next"},
};

// E.g. "ReadFile" looks up the icon "ComposerReadFileAction".
QIcon MemoryIcon(const char* name, const QStyle* style) {
    return ActionIcon(std::string("Composer") + name + "Action", style);
}

} // namespace

// The memory editor -----------------------------------------------------------------

void Tdatablockcomposerform::BuildMemoryToolBar() {
    // Needs memoryBar_ and memoryEditor_ to exist already: the file, buffer and find actions come
    // first, then the three display modes, the editor's load address action and the calculator,
    // and finally the hooks that route the editor's new data through the model.
    memoryBar_->setIconSize(QSize(20, 20));
    for (const TMemoryActionDefinition& definition : kMemoryActions) {
        QAction* action = memoryBar_->addAction(MemoryIcon(definition.name, style()),
                                                QString::fromLatin1(definition.tip));
        action->setToolTip(QString::fromLatin1(definition.tip));
        // Kept by name, so UpdateMemoryEditor can enable them and MemoryAction can return them.
        memoryActions_[definition.name] = action;
    }
    // Reading goes through the form so a CSW recording can be decoded; every other action goes
    // straight to the editor.
    connect(memoryActions_["ReadFile"], &QAction::triggered, this,
            &Tdatablockcomposerform::ReadDataFile);
    connect(memoryActions_["InsertFile"], &QAction::triggered, memoryEditor_,
            &TByteEditor::InsertFile);
    connect(memoryActions_["AddFile"], &QAction::triggered, memoryEditor_, &TByteEditor::AddFile);
    connect(memoryActions_["InsertBuffer"], &QAction::triggered, memoryEditor_,
            &TByteEditor::InsertBuffer);
    connect(memoryActions_["AddBuffer"], &QAction::triggered, memoryEditor_,
            &TByteEditor::AddBuffer);
    connect(memoryActions_["DeleteSelection"], &QAction::triggered, memoryEditor_,
            &TByteEditor::DeleteSelection);
    connect(memoryActions_["SaveSelection"], &QAction::triggered, memoryEditor_,
            &TByteEditor::SaveSelection);
    connect(memoryActions_["FindBytes"], &QAction::triggered, memoryEditor_,
            &TByteEditor::FindBytes);
    connect(memoryActions_["FindNext"], &QAction::triggered, memoryEditor_, &TByteEditor::FindNext);
    memoryBar_->addSeparator();

    // An exclusive group by default, so checking one mode unchecks the other two.
    auto* modes = new QActionGroup(this);
    const std::pair<const char*, const char*> modeActions[] = {
        {"Decimal", "Dec"}, {"Hexadecimal", "Hex"}, {"Ascii", "Asc"}};
    // The index is cast to TByteDisplayMode in SetDisplayMode and also indexes its names array, so
    // this order has to match the enum's values.
    int mode = 0;
    for (const auto& [name, caption] : modeActions) {
        QAction* action = memoryBar_->addAction(QString::fromLatin1(caption));
        action->setCheckable(true);
        action->setToolTip(QString::fromLatin1(name));
        modes->addAction(action);
        memoryActions_[name] = action;
        // mode is captured by value, so each action keeps its own index, 0, 1 or 2.
        connect(action, &QAction::triggered, this, [this, mode] { SetDisplayMode(mode); });
        ++mode;
    }
    // Decimal is checked at start; the editor's mode itself is not set here.
    memoryActions_["Decimal"]->setChecked(true);
    memoryBar_->addAction(memoryEditor_->LoadAddressAction());
    memoryBar_->addSeparator();
    calculator_ = new QSpinBox(memoryBar_);
    calculator_->setRange(0, kCalculatorMaximum);
    calculator_->setToolTip(QStringLiteral("calculator"));
    memoryBar_->addWidget(calculator_);

    // Runs before the editor takes new bytes: returning false rejects them, and AcceptNewData may
    // replace them with what the model kept.
    memoryEditor_->Core().OnDatablockChanging = [this](TByteBuffer& bytes) {
        return AcceptNewData(bytes);
    };
    // Once the editor holds new bytes, they are written back into the model or the name row.
    connect(memoryEditor_, &TByteEditor::DatablockChanged, this,
            &Tdatablockcomposerform::EditorDataChanged);
}

QAction* Tdatablockcomposerform::MemoryAction(const char* name) const {
    // find, not operator[], so an unknown name gives nullptr and adds no empty entry to the map.
    auto found = memoryActions_.find(name);
    return found == memoryActions_.end() ? nullptr : found->second;
}

// mode must be 0 to 2, the index into names below; only hexadecimal switches the calculator to
// base 16.
void Tdatablockcomposerform::SetDisplayMode(int mode) {
    const auto displayMode = static_cast<TByteDisplayMode>(mode);
    memoryEditor_->SetDisplayMode(displayMode);
    calculator_->setDisplayIntegerBase(displayMode == bd_hexadecimal ? kHexadecimalBase
                                                                      : kDecimalBase);
    const char* names[] = {"Decimal", "Hexadecimal", "Ascii"};
    // Checking the action here keeps the toolbar in step when the mode is set by SetNumberFormat
    // rather than by a click.
    memoryActions_[names[mode]]->setChecked(true);
}

void Tdatablockcomposerform::SetNumberFormat(const std::string& format) {
    // Any text other than "Hex" or "Asc", an empty one included, gives decimal.
    SetDisplayMode(format == "Hex" ? bd_hexadecimal : format == "Asc" ? bd_ascii : bd_decimal);
}

std::string Tdatablockcomposerform::NumberFormat() const {
    switch (memoryEditor_->DisplayMode()) {
    case bd_hexadecimal:
        return "Hex";
    case bd_ascii:
        return "Asc";
    default:
        return "Dec";
    }
}

bool Tdatablockcomposerform::IsNameRow(int row) const {
    // A name row exists only for types without a memory editor, because the editor then has
    // nothing else to show.
    if (row < 0 || row >= model_.RowCount() || model_.HasMemoryEditor()) return false;
    const TValueKind kind = model_.Rows()[static_cast<std::size_t>(row)].kind;
    return kind == vkName || kind == vkDskName;
}

// The editor shows the type's data, or the bytes of the current name row, so
// that any byte can be typed into a name.
void Tdatablockcomposerform::UpdateMemoryEditor() {
    // The grid's current row minus one is the model row, the same offset every method here uses; a
    // negative result is no name row.
    const int row = valueGrid_->Table().CurrentRow() - 1;
    const bool nameRow = IsNameRow(row);
    const bool data = model_.HasMemoryEditor();
    memoryBox_->setEnabled(data || nameRow);
    // Text mode only for types whose textMode is tmAsciiText; with no type it is off.
    memoryEditor_->Core().SetTextMode(model_.Type() && model_.Type()->textMode == tmAsciiText);
    const std::string filter(model_.Type() ? DataSourceFileFilter(model_.Type()->dataSource) : "");
    // With no type, or no filter for its data source, the open dialog offers all files.
    memoryEditor_->FileDialogs().OpenFilter = filter.empty() ? "All files (*.*)|*" : filter;
    // Reading and adding both need a type with data and the model's consent; a name row only gets
    // saving.
    const bool canRead = data && model_.CanReadFile();
    const bool canAdd = data && model_.CanAddFilesAndBuffers();
    memoryActions_["ReadFile"]->setEnabled(canRead);
    for (const char* name : {"InsertFile", "AddFile", "InsertBuffer", "AddBuffer", "DeleteSelection"})
        memoryActions_[name]->setEnabled(canAdd);
    memoryActions_["SaveSelection"]->setEnabled(data || nameRow);
    // Done last, so the editor shows the bytes of whatever the settings above now mean.
    PushDataToEditor();
}

void Tdatablockcomposerform::PushDataToEditor() {
    const int row = valueGrid_->Table().CurrentRow() - 1;
    TByteBuffer bytes;
    // A name row's characters become the bytes; with neither a name row nor data the editor is
    // emptied.
    if (IsNameRow(row)) {
        const std::string name = model_.Value(row);
        bytes.assign(name.begin(), name.end());
    } else if (model_.HasMemoryEditor()) {
        bytes = model_.Data();
    }
    // Equal bytes are not pushed again, so refreshing after every change does not reset the editor
    // for nothing.
    if (bytes == memoryEditor_->DataBlock()) return;
    // Marks the push as the form's own, so AcceptNewData and EditorDataChanged do not feed it back
    // into the model.
    pushingData_ = true;
    memoryEditor_->SetDataBlock(std::move(bytes));
    pushingData_ = false;
}

// New bytes from the user: a size the type does not expect is asked about.
bool Tdatablockcomposerform::AcceptNewData(TByteBuffer& bytes) {
    // The form's own pushes are always accepted.
    if (pushingData_) return true;
    const int row = valueGrid_->Table().CurrentRow() - 1;
    // Bytes of a name may be overwritten but not added or removed: a 10-character name accepts
    // only 10 bytes.
    if (IsNameRow(row)) return bytes.size() == model_.Value(row).size();
    if (!model_.HasMemoryEditor()) return false;
    // TakeData may ask through prompt_ and refuse; on success the bytes become the model's data,
    // so the editor shows what the model kept.
    if (!model_.TakeData(bytes, *prompt_)) return false;
    bytes = model_.Data();
    return true;
}

void Tdatablockcomposerform::EditorDataChanged() {
    if (pushingData_) return;
    const int row = valueGrid_->Table().CurrentRow() - 1;
    const TByteBuffer& bytes = memoryEditor_->DataBlock();
    // The editor's bytes become the name's characters, one byte each.
    if (IsNameRow(row)) {
        model_.SetValue(row, std::string(bytes.begin(), bytes.end()));
    } else if (model_.HasMemoryEditor()) {
        model_.SetData(bytes);
        // A file read in names its row.
        const int readRow = model_.FindRow("read from file");
        const int fileRow = readRow >= 0 ? readRow : model_.FindRow("file name");
        if (fileRow >= 0 && !memoryEditor_->FileName().isEmpty() &&
            model_.Rows()[static_cast<std::size_t>(fileRow)].kind == vkRead)
            model_.SetValue(fileRow, FromLatin1(QFileInfo(memoryEditor_->FileName()).fileName()));
    }
    // The refresh shows the new data in the grid; the push does nothing when the model kept the
    // bytes unchanged.
    RefreshCells();
    PushDataToEditor();
}

void Tdatablockcomposerform::ReadDataFile() {
    // Only CSW recordings take this form's own dialog; every other type reads through the editor.
    if (!model_.Type() || model_.Type()->blockType != btCswRecording) {
        memoryEditor_->ReadFile();
        return;
    }
    const QString filter = Latin1(std::string(DataSourceFileFilter(dsCswFile)));
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString(), QString(filter).replace(QLatin1Char('|'), QStringLiteral(";;")));
    if (!name.isEmpty()) ReadDataFileNamed(name);
}

bool Tdatablockcomposerform::ReadDataFileNamed(const QString& fileName) {
    // Files for other types are read by the editor, whose checks and hooks then apply.
    if (!model_.Type() || model_.Type()->blockType != btCswRecording)
        return memoryEditor_->ReadFileNamed(fileName);
    QFile file(fileName);
    // A CSW file is never larger than the recording it unpacks to.
    if (!file.open(QIODevice::ReadOnly) ||
        file.size() > static_cast<qint64>(TByteEditorModel::kMaxDataSize)) {
        prompt_->ShowMessage(CswMessage(TCswResult::ReadError));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The model decodes the recording, sets the sampling rate and uses prompt_ for its messages;
    // on failure nothing here changes.
    if (!model_.ReadFileIntoEditor(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size())),
                                   FromLatin1(QFileInfo(fileName).fileName()), *prompt_))
        return false;
    // Grid and editor are updated from the model, which now holds the decoded data.
    RefreshCells();
    PushDataToEditor();
    return true;
}

bool Tdatablockcomposerform::AskForLargeData(std::int64_t size) {
    // No question for sizes up to kLargeDataBytes or for the size already held; anything else
    // needs a Yes.
    if (size <= static_cast<std::int64_t>(kLargeDataBytes) ||
        size == static_cast<std::int64_t>(model_.Data().size()))
        return true;
    return prompt_->Ask(LargeDataQuestion(static_cast<std::size_t>(size)),
                        TPromptButtons::YesNo) == TPromptAnswer::Yes;
}

// "..." actions -------------------------------------------------------------------------

void Tdatablockcomposerform::RunValueAction(int row) {
    // Rows out of range and read-only rows have no action.
    if (row < 0 || row >= model_.RowCount()) return;
    const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
    if (r.readOnly) return;
    switch (ValueKindAction(r.kind)) {
    case TValueAction::chooseBlock:
        ChooseBlockNumber(row);
        break;
    case TValueAction::fileAttributes:
        EditAttributes(row);
        break;
    case TValueAction::chooseFile:
        ChooseFileName(row);
        break;
    case TValueAction::pulseSequence:
        // A pulse sequence only needs its cells redrawn; the palette actions go through
        // AfterValueChange without a rebuild.
        if (EditPulseSequenceValue(this, model_, row)) RefreshCells();
        break;
    case TValueAction::ulaPalette:
        if (ReadUlaPaletteFileValue(this, model_, row)) AfterValueChange(row, false);
        break;
    case TValueAction::ulaBytes:
        if (EditUlaPaletteValue(this, model_, row)) AfterValueChange(row, false);
        break;
    case TValueAction::pokes:
        EditNestedRow(row, TNestedComposer::pokes);
        break;
    case TValueAction::pilotSymbols:
        EditNestedRow(row, TNestedComposer::pilotSymbols);
        break;
    case TValueAction::dataSymbols:
        EditNestedRow(row, TNestedComposer::dataSymbols);
        break;
    case TValueAction::textLines:
        EditTextLines(row);
        break;
    case TValueAction::none:
        break;
    }
}

void Tdatablockcomposerform::ChooseBlockNumber(int row) {
    // Choosing a block needs the user's file; the dialog starts at the row's number, and a
    // negative result is ignored.
    if (!userFile_) return;
    Tselectblockform form(this);
    int number = static_cast<int>(ValueNumber(model_.Value(row), 1));
    if (!form.Execute(listView_, userFile_, false, number, {}) || number < 0) return;
    ValueEdited(row, std::to_string(number));
}

void Tdatablockcomposerform::EditAttributes(int row) {
    std::string text = model_.Value(row);
    // +3DOS files know all three attributes, MGT/+D files read-only and hidden.
    const bool dsk = model_.Rows()[static_cast<std::size_t>(row)].kind == vkDskAttr;
    // The text is edited in place and taken only when the dialog confirms.
    if (!EditFileAttributes(this, text, true, dsk, true)) return;
    ValueEdited(row, text);
}

void Tdatablockcomposerform::ChooseFileName(int row) {
    const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
    // For a vkRead row the editor reads the file, and EditorDataChanged then writes its name into
    // the row.
    if (r.kind == vkRead) {
        // The memory editor reads it and the row takes its name.
        ReadDataFile();
        return;
    }
    const std::string filter(DataSourceFileFilter(dsSnapshot));
    QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                Latin1(filter).replace(QLatin1Char('|'), QStringLiteral(";;")));
    if (name.isEmpty()) return;
    // The path is stored as UTF-8, not Latin-1, so characters beyond Latin-1 survive.
    ValueEdited(row, name.toUtf8().toStdString());
}

void Tdatablockcomposerform::EditTextLines(int row) {
    const TComposerRow& r = model_.Rows()[static_cast<std::size_t>(row)];
    bool ok = false;
    // The row's caption labels the dialog, and its text is shown with one line per row line.
    const QString text = QInputDialog::getMultiLineText(this, windowTitle(), Latin1(r.caption),
                                                        EditorLines(r.text), &ok);
    if (!ok) return;
    ValueEdited(row, RowLines(text));
    // The whole grid is refilled, not just the edited cell.
    FillGrid();
}

void Tdatablockcomposerform::EditNestedRow(int row, TNestedComposer kind) {
    // A new dialog of its own: this one stays as it is while the other runs.
    Tdatablockcomposerform nested(this);
    // Only a prompt set from outside is shared; the form's own is left to this form, and nullptr
    // makes the nested one use message boxes.
    nested.SetPrompt(prompt_ == ownPrompt_.get() ? nullptr : prompt_);
    nested.SetBlockImages(blockImages_);
    // The row's value goes in and replaces the row only when the nested dialog is accepted.
    std::optional<std::string> lines = nested.EditNested(kind, model_.Value(row), userFile_);
    if (!lines) return;
    ValueEdited(row, *lines);
    FillGrid();
}

std::optional<std::string> Tdatablockcomposerform::EditNested(TNestedComposer kind,
                                                              const std::string& lines,
                                                              const TSpectrumFile* userFile) {
    // Every kind other than pokes and pilot symbols gives data symbols.
    const TBlockTypeId type = kind == TNestedComposer::pokes          ? btTrainerPoke
                              : kind == TNestedComposer::pilotSymbols ? btPilotSyncSymbol
                                                                      : btDataSymbol;
    const char* title = kind == TNestedComposer::pokes          ? "Editing POKES..."
                        : kind == TNestedComposer::pilotSymbols ? "Editing Pilot/Sync symbols..."
                                                                : "Editing data symbols...";
    // Set before PrepareCompose so preparation sees the nested kind, and again afterwards so it
    // holds the kind whatever preparation did to it.
    nested_ = kind;
    // A single allowed and preselected type, with no list view; when preparation fails the
    // caller's row stays as it is.
    if (!PrepareCompose(userFile, nullptr, {type}, type, QString::fromLatin1(title)))
        return std::nullopt;
    nested_ = kind;
    // The lines are loaded only after preparation, so they fill the freshly prepared rows.
    if (kind == TNestedComposer::pokes)
        LoadPokeLines(model_, lines);
    else
        LoadSymbolLines(model_, lines);
    FillGrid();
    UpdateButtons();
    // Cancel or closing gives nothing, so the caller keeps its row.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return kind == TNestedComposer::pokes ? PokeLines(model_) : SymbolLines(model_);
}

bool Tdatablockcomposerform::NestedResultValid() {
    // Pokes and non-nested composing always pass; for symbols the first row's value is the count,
    // e.g. a count of 1 for data symbols shows the message and returns false.
    if (!nested_ || *nested_ == TNestedComposer::pokes) return true;
    const int count = model_.RowCount() > 0 ? static_cast<int>(ValueNumber(model_.Value(0))) : 0;
    if (*nested_ == TNestedComposer::pilotSymbols && count < 1) {
        prompt_->ShowMessage("There must be at least one pilot/sync symbol!");
        return false;
    }
    if (*nested_ == TNestedComposer::dataSymbols && count < 2) {
        prompt_->ShowMessage("There must be at least two data symbols!");
        return false;
    }
    return true;
}
