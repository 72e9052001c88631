// SPDX-License-Identifier: GPL-3.0-or-later
// A main window in a process of its own that tests can kill: it opens a
// tape, edits it the way a user does (delete, move, compose) and waits until
// its recovery journal holds the edits, then writes the list's serialized
// text to a file and says "ready" on its standard output.
//
//   tapeloom_journaldriver --tape FILE --text OUT [--save | --hold]
//
// Without a mode it then waits to be killed. --save then saves the tape and
// is killed with SIGKILL in the middle of writing it (a limit on the size of
// files stops the write at its first kilobyte, and the signal that brings
// ends the process with SIGKILL). --hold makes no edits: it keeps the tape open, and prints
// "shown" when another window asks it to come to the front.
// The environment chooses the state folder (XDG_STATE_HOME), the socket
// folder (XDG_RUNTIME_DIR) and the platform (offscreen unless set).

#include "model/blocklisttext.h"
#include "model/transfer.h"
#include "shell/fileio.h"
#include "shell/settingsstore.h"
#include "support/scriptedhost.h"
#include "ui/composer/datablockcomposerform.h"
#include "ui/mainform.h"
#include "ui/recoverykeeper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The most bytes a file may grow to once the save has begun.
constexpr rlim_t kSaveLimit = 1024;

void KillOnFileSizeLimit(int) { ::kill(::getpid(), SIGKILL); }

// Answers Yes to everything.
class TYesHost : public TScriptedHost {
public:
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override {
        TScriptedHost::Confirm(question, caption, buttons);
        return {TPromptAnswer::Yes, false};
    }
    TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) override {
        TScriptedHost::Ask(question, buttons);
        return TPromptAnswer::Yes;
    }
};

void Select(Tmainform& window, int row) {
    TBlockSelection selection{row};
    selection.focused = row;
    window.ApplySelection(selection);
}

// Composes a code in a REM line behind a program header named name, after the selected row.
void Compose(Tmainform& window, const char* name) {
    QTimer::singleShot(0, [name] {
        auto* form = qobject_cast<Tdatablockcomposerform*>(QApplication::activeModalWidget());
        if (!form) return;
        if (form->TypeList()->findText(QStringLiteral("Code in REM line")) < 0) form->ChooseTab(ctBasic);
        form->ChooseTypeEntry(form->TypeList()->findText(QStringLiteral("Code in REM line")));
        form->EnterValue(0, QStringLiteral("5"));
        form->EnterValue(3, QString::fromLatin1(name));
        form->Place(TComposerResult::Insert);
        if (form->isVisible()) form->reject();
    });
    window.Action("EditComposeAction")->trigger();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    auto value = [&](const char* name) {
        int at = static_cast<int>(args.indexOf(QString::fromLatin1(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    QString tape = value("--tape");
    QString textPath = value("--text");
    QTextStream out(stdout);

    TMemorySettingsStore store;
    TYesHost host;
    Tmainform window(&store, &host);
    window.show();
    window.Start({});
    if (!window.OpenFile(tape, true)) {
        out << "cannot open " << tape << Qt::endl;
        return 1;
    }
    if (args.contains(QStringLiteral("--hold"))) {
        QObject::connect(window.Channel(), &TFamilyChannel::messageReceived, [&out](const TTransferMessage& message) {
            if (message.command == tcSubCommand) out << "shown" << Qt::endl;
        });
        out << "ready" << Qt::endl;
        return app.exec();
    }

    Select(window, 2);
    window.Action("EditDeleteAction")->trigger();
    Select(window, window.SpectrumFile().Count() - 1);
    window.Action("EditMoveUpAction")->trigger();
    window.Action("EditMoveUpAction")->trigger();
    Select(window, 1);
    Compose(window, "journal");
    // The journal is written by its own clock, at most once a second.
    while (window.Recovery().Pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (TJournalWriter* writer = window.Recovery().Writer()) writer->Flush();

    TByteBuffer text;
    SaveLMF(window.SpectrumFile(), text, true, nullptr);
    std::string error;
    if (!WriteFileAtomically(textPath.toStdString(), text, error)) {
        out << "cannot write " << QString::fromStdString(error) << Qt::endl;
        return 1;
    }
    out << "ready " << window.SpectrumFile().Count() << Qt::endl;
    if (args.contains(QStringLiteral("--save"))) {
        // The journal is on the disk: from now on the only file written is
        // the saved tape, and the limit cuts it off after its first kilobyte.
        out << "saving" << Qt::endl;
        std::signal(SIGXFSZ, KillOnFileSizeLimit);
        rlimit limit{kSaveLimit, kSaveLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        window.Action("FileSaveAction")->trigger();
        out << "saved" << Qt::endl; // not reached: the save ends the process
        return 2;
    }
    return app.exec();
}
