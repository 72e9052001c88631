// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog that edits one block in a sibling program of the family: it
// starts the program, catches its main window and embeds it (on X11), or
// pairs with the program's own window where a foreign window cannot be
// embedded, hands it the block, and replaces the block when the program
// sends it back.

#include "channel/familychannel.h"
#include "channel/hostedchannel.h"
#include "editors/appmonitor.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QRect>

#include <functional>

class QLabel;
class QProcess;
class QPushButton;
class QTimer;
class QWindow;

// A raised panel holding an inner panel; the hosted window sits in the inner
// one below a strip with its caption.
class TAppPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TAppPanel(QWidget* parent = nullptr);
    QWidget* InnerPanel() const { return inner_; }
    QLabel* Strip() const { return strip_; }
    void SetStrip(const QString& text, bool hosted, bool active);
    // Puts the container of a hosted window below the strip.
    void Host(QWidget* container);

  signals:
    void clicked();
    void resized();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* inner_;
    QLabel* strip_;
};

class TExternalApplicationForm : public QDialog, private TMonitorHost {
    Q_OBJECT
  public:
    explicit TExternalApplicationForm(TPrompt& prompt, QWidget* parent = nullptr);
    ~TExternalApplicationForm() override;

    // Edits the block at blockIndex of file in the program at executablePath
    // (a family program by index). True when the dialog ended with OK.
    bool ExecuteForBlock(const QString& executablePath, int programIndex, int blockIndex,
                         TSpectrumFile& file);
    // Raised after a returned block replaced the edited one.
    std::function<void()> OnBlockChanged;

    // Embedding a foreign window needs X11; elsewhere the dialog pairs with the program's window.
    bool Embedding() const { return embedding_; }
    TApplicationMonitor& Monitor() { return monitor_; }
    TAppPanel* mainpanel() const { return mainpanel_; }
    QPushButton* okbutton() const { return okbutton_; }
    QPushButton* cancelbutton() const { return cancelbutton_; }
    QWidget* HostedContainer() const { return container_; }
    const THostedChannel& HostChannel() const { return hostChannel_; }
    qint64 ProcessId() const;
    // Every strip text shown so far, in order.
    const QStringList& StripHistory() const { return stripHistory_; }
    // The monitor's tick; 1000 ms unless a test asks otherwise.
    int tickIntervalMs = kMonitorTickMs;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool StartHosted();
    void Tick();
    void RequestClose();
    void OkPressed();
    // The edited block, and commands, to the caught window's program.
    void SendBlockToWindow();
    bool SendCommandToWindow(std::uint16_t subCommand);
    bool SendToProgram(const TTransferMessage& message);
    void BlockReturned(const TTransferMessage& message);
    void RefreshStrip();
    void EndProgram();
    std::vector<TWindowSnapshot> CurrentWindows();
    void ShowMessage(const std::string& text);

    // TMonitorHost
    bool Adopt(TApplicationItem& entry, const TWindowItem& window) override;
    bool ProcessRunning(std::int64_t processId) override;
    void Hosted(TApplicationItem& entry) override;
    void EntryRemoved(TApplicationItem& entry) override;

    TPrompt& prompt_;
    TApplicationMonitor monitor_;
    TFamilyChannel sender_;
    THostedChannel hostChannel_;
    TAppPanel* mainpanel_ = nullptr;
    QPushButton* okbutton_ = nullptr;
    QPushButton* cancelbutton_ = nullptr;
    QTimer* timer_ = nullptr;
    QProcess* process_ = nullptr;
    QPointer<QWidget> container_;
    QWindow* foreign_ = nullptr;
    QRect placeBeforeAdoption_;

    QString executablePath_;
    int programIndex_ = -1;
    TSpectrumFile* file_ = nullptr;
    int blockIndex_ = -1;
    TWindowId caughtWindow_ = kNoWindow;
    bool embedding_ = false;
    bool activated_ = false;
    bool ticking_ = false;
    bool blockSent_ = false;
    bool okPressed_ = false;
    int closeRequests_ = 0;
    QStringList stripHistory_;
};

// The question after a second close request while the program still runs.
std::string EndProgramQuestion(int programIndex);
