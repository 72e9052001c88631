// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's safety net: unsaved changes kept in a recovery journal
// and offered again at the next start after a crash, the document's file
// watched for changes by other programs, and a file that another window of
// the program already has open.

#include "filechangedbar.h"
#include "filechangewatch.h"
#include "mainform.h"
#include "recoverykeeper.h"
#include "shell/recoverytexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks another window of the program to come to the front: a sub-command
// the family's receivers ignore when they do not know it.
constexpr std::uint16_t kShowWindowSubCommand = 1005;

// The document's file when it is one on disk (not an archive entry, not
// a name without a folder).
std::string FileOnDisk(const TSpectrumFileName& name) {
    const std::string& path = name.FileName();
    if (name.FromArchive() || path.find('/') == std::string::npos) return {};
    return path;
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    QString first = QFileInfo(QString::fromStdString(a)).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(QString::fromStdString(b)).canonicalFilePath();
}

} // namespace

void Tmainform::SetUpRecovery() {
    recovery_ = std::make_unique<TRecoveryKeeper>(document_);
    recovery_->startRecoveryWindow = [](const std::string& id) {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                       {QStringLiteral("/RECOVER=") + QString::fromStdString(id)});
    };
    diskWatch_ = new TFileChangeWatch(this);
    changedBar_ = new TFileChangedBar(centralWidget());
    if (auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout()))
        layout->insertWidget(0, changedBar_);
    connect(diskWatch_, &TFileChangeWatch::changedOnDisk, this, &Tmainform::ShowChangedOnDisk);
    connect(changedBar_, &TFileChangedBar::reloadRequested, this, &Tmainform::ReloadFromDisk);
    connect(changedBar_, &TFileChangedBar::keepMineRequested, changedBar_, &QWidget::hide);

    // Every change of the list or its name passes here as well.
    auto modified = std::move(document_.File().OnModified);
    document_.File().OnModified = [this, modified](TSpectrumFile& file) {
        if (modified) modified(file);
        FollowDocumentOnDisk();
    };
    auto renamed = std::move(document_.Name().OnChange);
    document_.Name().OnChange = [this, renamed] {
        if (renamed) renamed();
        FollowDocumentOnDisk();
    };
    document_.beforeSave = [this](const std::string& path) { return ConfirmSaveOver(path); };
    document_.afterWrite = [this](const std::string& path) {
        // Our own write is no change by another program.
        if (!SameFile(path, diskWatch_->Path())) return;
        diskWatch_->Rearm();
        changedBar_->hide();
    };
}

void Tmainform::FollowDocumentOnDisk() {
    recovery_->DocumentChanged();
    std::string path = FileOnDisk(document_.Name());
    if (path == diskWatch_->Path()) return;
    diskWatch_->Watch(path);
    changedBar_->hide();
    recovery_->RecordOpenFile(path);
}

void Tmainform::DocumentFileOpened() {
    // Read again just now: whatever it holds is what the list shows.
    diskWatch_->Watch(FileOnDisk(document_.Name()));
    changedBar_->hide();
}

void Tmainform::ShowChangedOnDisk(TFileChange change) {
    if (change == TFileChange::None) {
        changedBar_->hide();
        return;
    }
    changedBar_->ShowChange(
        QString::fromUtf8(FileChangedOnDiskText(diskWatch_->Path(), change).c_str()),
        change != TFileChange::Deleted);
}

void Tmainform::ReloadFromDisk() {
    std::string path = diskWatch_->Path();
    if (path.empty() || !QFileInfo::exists(QString::fromStdString(path))) {
        changedBar_->hide();
        return;
    }
    bool modified = document_.File().Modified();
    if (modified && AskChoice(ReloadDiscardsChangesQuestion(path),
                              {QStringLiteral("&Reload"), QStringLiteral("&Cancel")}) != 0)
        return;
    // Asked already: opening must not ask again whether to save them.
    document_.File().SetModified(false);
    TBlockSelection selection;
    StopTape();
    if (document_.Open(path, true, selection)) {
        UpdateLastUsedMenu();
        ApplySelection(selection);
        DocumentFileOpened();
    } else if (modified) {
        document_.File().SetModified(true);
    }
    setbuttonstates();
}

void Tmainform::WriteRecoveryNow() { recovery_->WriteNow(); }

bool Tmainform::ConfirmSaveOver(const std::string& path) {
    // What is unsaved is on the disk before a long save starts.
    WriteRecoveryNow();
    if (!SameFile(path, diskWatch_->Path())) return true;
    TFileChange change = diskWatch_->ChangeSinceKnown();
    if (change == TFileChange::None || change == TFileChange::Deleted) return true;
    return host_->Prompt().Ask(OverwriteChangedFileQuestion(path), TPromptButtons::YesNo) ==
           TPromptAnswer::Yes;
}

bool Tmainform::ConfirmOpenHere(const QString& path) {
    const std::string& folder = recovery_->Folder();
    if (folder.empty() || path.isEmpty()) return true;
    TRecoveryInstance* own = recovery_->ExistingInstance();
    std::optional<std::int64_t> process =
        FindWindowWithFile(folder, path.toStdString(), own ? own->Id() : std::string());
    if (!process) return true;
    int choice = AskChoice(OpenInAnotherWindowQuestion(path.toStdString()),
                           {QStringLiteral("&Switch to that window"), QStringLiteral("&Open here too")});
    if (choice == 1) return true;
    if (choice == 0)
        channel_->SendMessagesTo(TFamilyChannel::SocketPathOf(fpTapeloom, *process),
                                 {SubCommandMessage(kShowWindowSubCommand)});
    return false;
}

bool Tmainform::HandleWindowRequest(const TTransferMessage& message) {
    if (message.command != tcSubCommand || message.kind != kShowWindowSubCommand) return false;
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return true;
}

int Tmainform::AskChoice(const std::string& question, const std::vector<QString>& choices) {
    if (host_ != &qtPrompt_) {
        // Hosts without buttons of their own answer Yes, No, Cancel for the first, second, third.
        TPromptAnswer answer =
            host_->Prompt().Ask(question, choices.size() > 2 ? TPromptButtons::YesNoCancel : TPromptButtons::YesNo);
        if (answer == TPromptAnswer::Yes || answer == TPromptAnswer::Ok) return 0;
        if (answer == TPromptAnswer::No) return 1;
        return choices.size() > 2 ? 2 : -1;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tapeloom"),
                    QString::fromUtf8(question.c_str()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ChoiceBox"));
    std::vector<QPushButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, buttons.empty() ? QMessageBox::AcceptRole
                                                                : QMessageBox::RejectRole));
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

void Tmainform::OfferLeftJournals(const std::string& onlyId, bool intoThisWindow) {
    const std::string& folder = recovery_->Folder();
    if (folder.empty()) return;
    TLeftJournals left = onlyId.empty() ? TLeftJournals::Find(folder) : TLeftJournals::FindOne(folder, onlyId);
    // A damaged journal is said so and kept aside; it is never opened in part.
    std::vector<TLeftJournal> whole;
    for (const TLeftJournal& journal : left.Journals()) {
        if (journal.problem.empty()) {
            whole.push_back(journal);
            continue;
        }
        std::string kept = left.SetAside(journal);
        host_->Prompt().ShowMessage(DamagedRecoveryMessage(journal.document, journal.problem, kept));
    }
    if (whole.empty()) return;
    if (onlyId.empty()) {
        std::vector<TJournalDocument> documents;
        for (const TLeftJournal& journal : whole) documents.push_back(journal.document);
        int choice = AskChoice(RecoveryQuestion(documents), {QStringLiteral("&Recover"),
                                                             QStringLiteral("&Discard"),
                                                             QStringLiteral("&Later")});
        if (choice == 1) {
            for (const TLeftJournal& journal : whole) left.Discard(journal);
            return;
        }
        if (choice != 0) return; // Later: offered again at the next start
    }
    bool here = intoThisWindow;
    for (const TLeftJournal& journal : whole) {
        if (here) {
            here = !RecoverLeftJournal(left, journal);
            continue;
        }
        // Every further one in a window of its own, which takes it over.
        left.Release(journal);
        if (!recovery_->startRecoveryWindow || !recovery_->startRecoveryWindow(journal.id))
            host_->Prompt().ShowMessage("The unsaved changes to " + RecoveredDocumentName(journal.document) +
                                        " could not be opened in another window; they are offered "
                                        "again at the next start.");
    }
}

bool Tmainform::RecoverLeftJournal(TLeftJournals& left, const TLeftJournal& journal) {
    TSpectrumFile recovered;
    std::string error;
    if (!left.Read(journal, recovered, error)) {
        std::string kept = left.SetAside(journal);
        host_->Prompt().ShowMessage(DamagedRecoveryMessage(journal.document, error, kept));
        return false;
    }
    StopTape();
    // Named after its file but without the folder, so that saving it asks where.
    const TJournalDocument& document = journal.document;
    document_.File().ReplaceContent(recovered);
    if (document.path.empty()) document_.Name().Assign("", false, ftNone);
    else document_.Name().Assign(ShownFileName(document.path), true, document.type);
    document_.File().SetModified(true);
    if (document_.onBaseUndoPoint) document_.onBaseUndoPoint();
    // Kept by this window's own journal before the old one goes.
    recovery_->DocumentChanged();
    recovery_->WriteNow();
    left.Discard(journal);
    ApplySelection({});
    setbuttonstates();
    return true;
}
