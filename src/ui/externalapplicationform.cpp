// SPDX-License-Identifier: GPL-3.0-or-later
#include "externalapplicationform.h"

#include "editors/hostedblock.h"
#include "editors/knownapps.h"
#include "qtprompt.h"
#include "x11windows.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Starting size of the dialog, passed to resize in the constructor.
inline constexpr int kClientWidth = 592;
inline constexpr int kClientHeight = 366;
// How long a started program has to come up before the dialog goes on.
inline constexpr int kStartWaitMs = 500;
// How long each socket probe in CurrentWindows may block while it waits for a connection.
inline constexpr int kProbeWaitMs = 200;
// How long the destructor and EndProgram wait for a killed process to finish.
inline constexpr int kEndWaitMs = 3000;
inline constexpr int kMinimumStripHeight = 16;
inline constexpr int kStripPadding = 4;
inline constexpr int kSmallFontHeight = 12;

// Yields an empty name when the index does not name a family program.
std::string ProgramName(int programIndex) {
    const TFamilyProgram* program = FamilyProgram(programIndex);
    return program ? program->name : std::string();
}

// Whether a program's family socket answers: in pairing mode its window is up then.
bool SocketAnswers(const QString& path) {
    // The probe connects and then aborts at once. It blocks the GUI thread for up to kProbeWaitMs
    // and may run on each tick for every entry that has no window yet.
    QLocalSocket probe;
    probe.connectToServer(path);
    bool answered = probe.waitForConnected(kProbeWaitMs);
    probe.abort();
    return answered;
}

} // namespace

std::string EndProgramQuestion(int programIndex) {
    return ProgramName(programIndex) + " does not close. End the program and close the dialog?";
}

// The 1-pixel outer margin leaves room for the raised frame. inner_ is watched so that clicks and
// resizes on it become the clicked and resized signals.
TAppPanel::TAppPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    QFont panelFont(QStringLiteral("Arial"));
    panelFont.setPointSize(8);
    setFont(panelFont);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    inner_ = new QWidget(this);
    inner_->setObjectName(QStringLiteral("innerpanel"));
    outer->addWidget(inner_);
    auto* layout = new QVBoxLayout(inner_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = new QLabel(inner_);
    strip_->setAutoFillBackground(true);
    // A font height under 12 gives a 16-pixel strip; otherwise the strip is the font height plus
    // 4. For example, a height of 14 gives an 18-pixel strip.
    int height = std::abs(QFontMetrics(font()).height());
    strip_->setFixedHeight(height < kSmallFontHeight ? kMinimumStripHeight
                                                     : height + kStripPadding);
    layout->addWidget(strip_);
    layout->addStretch(1);
    inner_->installEventFilter(this);
}

// A hosted window gets a left-aligned strip in the panel's highlight colours, taken from the
// active or inactive group and shown bold only when active. Otherwise the strip is centred, uses
// button colours and is never bold.
void TAppPanel::SetStrip(const QString& text, bool hosted, bool active) {
    strip_->setText(text);
    QPalette colours = strip_->palette();
    QFont stripFont = strip_->font();
    if (hosted) {
        strip_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        colours.setColor(QPalette::Window, palette().color(group, QPalette::Highlight));
        colours.setColor(QPalette::WindowText, palette().color(group, QPalette::HighlightedText));
        stripFont.setBold(active);
    } else {
        strip_->setAlignment(Qt::AlignCenter);
        colours.setColor(QPalette::Window, palette().color(QPalette::Button));
        colours.setColor(QPalette::WindowText, palette().color(QPalette::ButtonText));
        stripFont.setBold(false);
    }
    strip_->setPalette(colours);
    strip_->setFont(stripFont);
}

// Item 0 of the inner layout is the strip, so takeAt(1) takes whatever lies below it, which is the
// constructor's stretch the first time. Deleting a layout item does not delete a widget it wraps.
void TAppPanel::Host(QWidget* container) {
    auto* layout = static_cast<QVBoxLayout*>(inner_->layout());
    // The stretch gives way to the hosted window.
    if (QLayoutItem* stretch = layout->takeAt(1)) delete stretch;
    layout->addWidget(container, 1);
}

// Events on inner_ are reported but never consumed; they always pass on to the base filter.
bool TAppPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inner_) {
        if (event->type() == QEvent::MouseButtonPress) emit clicked();
        if (event->type() == QEvent::Resize) emit resized();
    }
    return QFrame::eventFilter(watched, event);
}

// OK and Cancel sit right-aligned below the panel. The timer drives Tick, messages coming back
// over the host channel go to BlockReturned, and a click on the panel hands focus to the hosted
// container if there is one.
TExternalApplicationForm::TExternalApplicationForm(TPrompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt), monitor_(*this), sender_(fpTapeloom) {
    setFont(QFont(QStringLiteral("Arial")));
    resize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mainpanel_ = new TAppPanel(this);
    mainpanel_->setObjectName(QStringLiteral("mainpanel"));
    layout->addWidget(mainpanel_, 1);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(6, 4, 6, 6);
    toolbar->addStretch(1);
    okbutton_ = new QPushButton(QStringLiteral("OK"), this);
    okbutton_->setObjectName(QStringLiteral("okbutton"));
    okbutton_->setDefault(true);
    cancelbutton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbutton_->setObjectName(QStringLiteral("cancelbutton"));
    toolbar->addWidget(okbutton_);
    toolbar->addWidget(cancelbutton_);
    layout->addLayout(toolbar);
    connect(okbutton_, &QPushButton::clicked, this, &TExternalApplicationForm::OkPressed);
    connect(cancelbutton_, &QPushButton::clicked, this, &TExternalApplicationForm::reject);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TExternalApplicationForm::Tick);
    connect(&hostChannel_, &THostedChannel::messageReceived, this,
            &TExternalApplicationForm::BlockReturned);
    connect(mainpanel_, &TAppPanel::clicked, this, [this] {
        if (container_) container_->setFocus();
    });
    // Embedding is used only on the xcb platform when X11 is available; everywhere else the dialog
    // runs in pairing mode.
    embedding_ = QGuiApplication::platformName() == QStringLiteral("xcb") && X11Available();
}

// The timer and the channel are shut off first, so neither Tick nor BlockReturned runs during
// teardown. A process still running is killed, with a wait of up to kEndWaitMs.
TExternalApplicationForm::~TExternalApplicationForm() {
    timer_->stop();
    disconnect(&hostChannel_, nullptr, this, nullptr);
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kEndWaitMs);
    }
}

qint64 TExternalApplicationForm::ProcessId() const {
    return process_ ? process_->processId() : 0;
}

// The stored values feed StartHosted and SendBlockToWindow. file_ is cleared once exec returns, so
// BlockReturned ignores any block that arrives later.
bool TExternalApplicationForm::ExecuteForBlock(const QString& executablePath, int programIndex,
                                               int blockIndex, TSpectrumFile& file) {
    executablePath_ = executablePath;
    programIndex_ = programIndex;
    blockIndex_ = blockIndex;
    file_ = &file;
    setWindowTitle(QStringLiteral("Edit datablock with %1...")
                       .arg(QString::fromStdString(ProgramName(programIndex))));
    int result = exec();
    file_ = nullptr;
    return result == QDialog::Accepted;
}

// activated_ makes sure the program is started only on the first show. The zero-length timer lets
// the dialog appear before StartHosted blocks in waitForStarted.
void TExternalApplicationForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, [this] { StartHosted(); });
}

// A lone carriage return gets a line feed after it, so "a\rb" becomes "a\r\nb" and a trailing "\r"
// becomes "\r\n", while an existing "\r\n" is left as it is.
void TExternalApplicationForm::ShowMessage(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        shown += text[i];
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) shown += '\n';
    }
    prompt_.ShowMessage(shown);
}

// The steps run in order: validate the program, listen on the host channel, start the process with
// the socket path and token in its environment, register it with the monitor, then start the
// timer. Each failure returns false and the dialog stays open; a failed process start shows no
// message.
bool TExternalApplicationForm::StartHosted() {
    std::string path = executablePath_.toStdString();
    TProgramValidation validation = ValidateProgram(ProgramName(programIndex_), path);
    if (validation.code != vcKnownApplication) {
        ShowMessage(validation.message);
        RefreshStrip();
        return false;
    }
    QString error;
    if (!hostChannel_.Listen(&error)) {
        ShowMessage(error.toStdString());
        return false;
    }
    QFileInfo program(executablePath_);
    process_ = new QProcess(this);
    process_->setProgram(program.absoluteFilePath());
    // An argument list, never a shell line.
    process_->setArguments({QString::fromLatin1(kAsDialogArgument)});
    process_->setWorkingDirectory(program.absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kHostSocketVariable), hostChannel_.SocketPath());
    environment.insert(QString::fromLatin1(kHostTokenVariable),
                       QString::fromLatin1(hostChannel_.Token()));
    process_->setProcessEnvironment(environment);
    // The child's output and error output go straight to this process's own channels.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start();
    // A process id that is not positive is treated as a failed start, just like a timeout.
    if (!process_->waitForStarted(kStartWaitMs) || process_->processId() <= 0) {
        process_->kill();
        return false;
    }
    qint64 pid = process_->processId();
    hostChannel_.ExpectProcess(pid);
    QString canonical = program.canonicalFilePath();
    // The canonical path resolves links; when it is empty, the absolute path is used instead.
    monitor_.AddEntry((canonical.isEmpty() ? program.absoluteFilePath() : canonical).toStdString(),
                      pid, validation.knownAppIndex);
    raise();
    activateWindow();
    // tickIntervalMs is read only at this point, so a different value has to be set before the
    // dialog is shown.
    timer_->start(tickIntervalMs);
    RefreshStrip();
    return true;
}

// In pairing mode, each running entry becomes one snapshot whose window id is its process id,
// captioned with the family's title prefix and sized 1 by 1. An entry without a window is listed
// only once its socket answers; an entry that already has one skips the probe.
std::vector<TWindowSnapshot> TExternalApplicationForm::CurrentWindows() {
    if (embedding_) return ListX11Windows();
    // Pairing: a started program's window counts as shown once its socket answers.
    std::vector<TWindowSnapshot> windows;
    for (const TApplicationItem& entry : monitor_.Entries()) {
        if (!ProcessRunning(entry.processId)) continue;
        if (entry.window == kNoWindow &&
            !SocketAnswers(TFamilyChannel::SocketPathOf(programIndex_, entry.processId)))
            continue;
        TWindowSnapshot window;
        window.window = static_cast<TWindowId>(entry.processId);
        window.processId = entry.processId;
        const TFamilyProgram* family = FamilyProgram(programIndex_);
        window.caption = family ? family->titlePrefix : "";
        window.executablePath = ProcessExecutable(entry.processId);
        window.width = 1;
        window.height = 1;
        windows.push_back(window);
    }
    return windows;
}

void TExternalApplicationForm::Tick() {
    if (ticking_) return; // a send waiting for its answer runs the event loop
    ticking_ = true;
    // When the monitor's tick returns false, the timer stops. Once Hosted has set caughtWindow_,
    // the block is sent on a later tick and tried again on each tick until a send succeeds.
    if (!monitor_.Tick(CurrentWindows())) timer_->stop();
    if (caughtWindow_ != kNoWindow && !blockSent_ && monitor_.Count() > 0) SendBlockToWindow();
    RefreshStrip();
    ticking_ = false;
}

// The strip always follows the first entry, and it is cleared when no entry is left. History grows
// only when the text differs from the last one, so showing A, A, B records A, B.
void TExternalApplicationForm::RefreshStrip() {
    if (!mainpanel_) return;
    if (monitor_.Count() == 0) {
        mainpanel_->SetStrip(QString(), false, false);
        return;
    }
    const TApplicationItem& entry = monitor_.Entries().front();
    QString text = QString::fromStdString(StripText(entry));
    if (stripHistory_.isEmpty() || stripHistory_.back() != text) stripHistory_ << text;
    mainpanel_->SetStrip(text, entry.adopted, isActiveWindow());
}

// In pairing mode nothing is reparented. When embedding, the dialog needs its own native window.
// The foreign window is wrapped by its id in a container inside the inner panel, and its geometry
// is saved so it can be handed back on release.
bool TExternalApplicationForm::Adopt(TApplicationItem& entry, const TWindowItem& window) {
    (void)entry;
    if (!embedding_) return true; // the program keeps its own window
    if (!windowHandle()) return false;
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(window.info.window));
    if (!foreign) return false;
    // A program that replaced its main window: the old one's container goes.
    if (container_) container_->deleteLater();
    foreign_ = foreign;
    placeBeforeAdoption_ = foreign_->geometry();
    container_ = QWidget::createWindowContainer(foreign_, mainpanel_->InnerPanel());
    container_->setObjectName(QStringLiteral("hostedwindow"));
    mainpanel_->Host(container_);
    container_->show();
    return true;
}

// Only the process this dialog started can count as running; any other process id answers false.
bool TExternalApplicationForm::ProcessRunning(std::int64_t processId) {
    return process_ && process_->processId() == processId &&
           process_->state() != QProcess::NotRunning;
}

void TExternalApplicationForm::Hosted(TApplicationItem& entry) {
    caughtWindow_ = entry.window; // the block goes there once this tick is over
    blockSent_ = false;
}

// With embedding, an adopted window is released back to its saved geometry and its container is
// removed later. The close check is deferred until control returns to the event loop, and it gives
// Accepted only if OK was pressed before.
void TExternalApplicationForm::EntryRemoved(TApplicationItem& entry) {
    if (embedding_ && entry.adopted && container_) {
        X11ReleaseWindow(entry.window, placeBeforeAdoption_);
        container_->deleteLater();
        foreign_ = nullptr;
    }
    caughtWindow_ = kNoWindow;
    // The program has ended: nothing is left to wait for.
    QTimer::singleShot(0, this, [this] {
        if (monitor_.Count() == 0 && isVisible())
            done(okPressed_ ? QDialog::Accepted : QDialog::Rejected);
    });
}

// The socket is found from the first entry's process id. The send fails when no window has been
// caught or the monitor is empty.
bool TExternalApplicationForm::SendToProgram(const TTransferMessage& message) {
    if (caughtWindow_ == kNoWindow || monitor_.Count() == 0) return false;
    qint64 pid = monitor_.Entries().front().processId;
    return sender_.SendMessagesTo(TFamilyChannel::SocketPathOf(programIndex_, pid), {message});
}

void TExternalApplicationForm::SendBlockToWindow() {
    // When the file is gone or the index is out of range, nothing is sent and blockSent_ stays as
    // it was.
    if (!file_ || blockIndex_ < 0 || blockIndex_ >= file_->Count()) return;
    blockSent_ = SendToProgram(BlockForProgram(*file_, blockIndex_));
}

bool TExternalApplicationForm::SendCommandToWindow(std::uint16_t subCommand) {
    return SendToProgram(SubCommandMessage(subCommand));
}

// Only a block that passes CheckReturnedBlock replaces the edited one, and OnBlockChanged fires
// only when that replacement succeeds.
void TExternalApplicationForm::BlockReturned(const TTransferMessage& message) {
    if (!file_) return;
    TReturnedBlock block = CheckReturnedBlock(message);
    if (!block.ok) return; // other commands, or a block that does not hold together
    if (ReplaceWithReturnedBlock(*file_, blockIndex_, block) && OnBlockChanged) OnBlockChanged();
}

// Without a program, OK accepts at once. Otherwise the program is told to finish, and EntryRemoved
// ends the dialog as Accepted once the program has exited.
void TExternalApplicationForm::OkPressed() {
    okPressed_ = true;
    if (monitor_.Count() == 0) {
        done(QDialog::Accepted);
        return;
    }
    SendCommandToWindow(tsHostedOk);
}

void TExternalApplicationForm::reject() {
    RequestClose();
}

// The close is ignored so the window stays open; whether it actually closes is decided by
// RequestClose.
void TExternalApplicationForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    RequestClose();
}

void TExternalApplicationForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The strip shows whether the hosted window has the focus.
    if (event->type() == QEvent::ActivationChange) RefreshStrip();
}

// The first request only asks the program to close. From the second request on, the user is asked;
// Yes kills the program and rejects the dialog, while No sends the close command again. For
// example, pressing Cancel twice brings up the question.
void TExternalApplicationForm::RequestClose() {
    if (monitor_.Count() == 0) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    // A program that hangs must not keep the user here: the second time, offer to end it.
    if (++closeRequests_ >= 2 && prompt_.Ask(EndProgramQuestion(programIndex_),
                                             TPromptButtons::YesNo) == TPromptAnswer::Yes) {
        EndProgram();
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (container_) container_->setFocus();
    SendCommandToWindow(tsHostedClose);
}

// The timer stops first so that no tick runs while the entries are being removed.
void TExternalApplicationForm::EndProgram() {
    timer_->stop();
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill(); // only the process this dialog started
        process_->waitForFinished(kEndWaitMs);
    }
    while (monitor_.Count() > 0)
        monitor_.RemoveEntry(monitor_.Entries().front().id);
}
