// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtprompt.h"

#include "filedialogs.h"
#include "loadprogress.h"
#include "openzipfileform.h"
#include "qtfilter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The return after the switch covers a value outside the enum, which gets a single OK button.
QMessageBox::StandardButtons ButtonsOf(TPromptButtons buttons) {
    switch (buttons) {
    case TPromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TPromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case TPromptButtons::YesCancel: return QMessageBox::Yes | QMessageBox::Cancel;
    case TPromptButtons::Ok: return QMessageBox::Ok;
    }
    return QMessageBox::Ok;
}

// Any other result, Cancel or a box closed without a button, counts as Cancel.
TPromptAnswer AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Yes: return TPromptAnswer::Yes;
    case QMessageBox::No: return TPromptAnswer::No;
    case QMessageBox::Ok: return TPromptAnswer::Ok;
    default: return TPromptAnswer::Cancel;
    }
}

} // namespace

// Bytes that decode to a replacement character are taken as not UTF-8 and read as Latin-1 instead,
// so a single Latin-1 byte for "é" still shows as "é".
QString FromCoreText(std::string_view text) {
    // Messages may quote file names, which are UTF-8; other texts are Latin-1.
    QString utf8 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void TQtPrompt::ShowMessage(std::string_view text) {
    // Core texts break lines with CRLF; the box gets plain LF.
    QMessageBox::warning(parent_, QStringLiteral("Tapeloom"), FromCoreText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TPromptAnswer TQtPrompt::Ask(std::string_view question, TPromptButtons buttons) {
    QString text = FromCoreText(question).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return AnswerOf(QMessageBox::question(parent_, QStringLiteral("Tapeloom"), text, ButtonsOf(buttons)));
}

TConfirmation TQtPrompt::Confirm(std::string_view question, std::string_view caption,
                                 TPromptButtons buttons) {
    // Unlike ShowMessage and Ask, the caption is the caller's and line breaks are passed on
    // unchanged.
    QMessageBox box(QMessageBox::Question, FromCoreText(caption), FromCoreText(question),
                    ButtonsOf(buttons), parent_);
    // The check box is parented to the box, which owns and deletes it; its state is read before
    // the box goes out of scope.
    auto* dontAsk = new QCheckBox(QStringLiteral("Don't ask me again"), &box);
    box.setCheckBox(dontAsk);
    int button = box.exec();
    // The check state is returned whatever button was pressed, Cancel included.
    return {AnswerOf(button), dontAsk->isChecked()};
}

// Same dialog as ChooseSaveTarget; the type chosen is dropped.
std::optional<std::string> TQtPrompt::ChooseSaveName(const TFileDialogSetup& setup) {
    std::optional<TSaveChoice> chosen = ChooseSaveTarget(setup);
    if (!chosen) return std::nullopt;
    return chosen->fileName;
}

std::optional<TFlowHost::TSaveChoice> TQtPrompt::ChooseSaveTarget(const TFileDialogSetup& setup) {
    QStringList filters = ToQtNameFilters(setup.filter);
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    FitFileDialog(dialog);
    // filterIndex is 1-based; 0 or a value past the list leaves the dialog's default selection.
    if (setup.filterIndex >= 1 && setup.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[setup.filterIndex - 1]);
    // No default suffix: a name typed without an extension gets the one of
    // the type chosen in the dialog, which the flow adds.
    // A name without a folder (a new list) is proposed in the folder last used.
    if (setup.proposedName.find('/') == std::string::npos && !lastFolder_.isEmpty())
        dialog.setDirectory(lastFolder_);
    // A name with a folder selects that folder and file; a bare name lands in the folder set
    // above, or the dialog's default when none was used yet.
    dialog.selectFile(QString::fromUtf8(setup.proposedName.c_str()));
    // The flows ask about overwriting themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The folder of the chosen file is where the next dialog starts.
    lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
    // Back to the 1-based index filterIndex uses; a filter not found in the list gives indexOf -1,
    // hence 0.
    int chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return TSaveChoice{dialog.selectedFiles().front().toStdString(), chosenFilter};
}

std::optional<int> TQtPrompt::ChooseArchiveEntry(const std::vector<TArchiveEntry>& entries) {
    return TOpenZipFileForm::Choose(parent_, entries);
}

std::unique_ptr<TProgress> TQtPrompt::LoadProgress(const std::string& path) {
    // Without a progressForm provider, reads run with no progress shown.
    if (!progressForm) return nullptr;
    QString name = QFileInfo(QString::fromStdString(path)).fileName();
    // The caption names only the file, not its folder.
    return std::make_unique<TLoadProgress>(progressForm(), QStringLiteral("Reading ") + name);
}

std::optional<std::string> TQtPrompt::ChooseOpenName(const std::string& filter) {
    // An empty name is taken as a cancelled dialog.
    QString name = ChooseFileToOpen(parent_, filter, lastFolder_);
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}
