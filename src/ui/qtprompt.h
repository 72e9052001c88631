// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Messages, questions and the save dialog of the flows, answered with Qt
// dialogs. The confirmation dialog offers "Don't ask me again".

#include "shell/documentflows.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TProgressbarForm;

class TQtPrompt : public TPrompt, public TFlowHost {
public:
    explicit TQtPrompt(QWidget* parent) : parent_(parent) {}

    void ShowMessage(std::string_view text) override;
    TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) override;
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override;

    TPrompt& Prompt() override { return *this; }
    std::optional<std::string> ChooseSaveName(const TFileDialogSetup& setup) override;
    std::optional<TSaveChoice> ChooseSaveTarget(const TFileDialogSetup& setup) override;
    std::optional<int> ChooseArchiveEntry(const std::vector<TArchiveEntry>& entries) override;
    std::optional<std::string> ChooseOpenName(const std::string& filter) override;
    std::unique_ptr<TProgress> LoadProgress(const std::string& path) override;

    // Where long reads show their progress; none: reads run without one.
    std::function<TProgressbarForm&()> progressForm;

    // Where the next Open dialog starts: the folder of the file last chosen
    // in a file dialog (or noted by the window).
    const QString& LastFolder() const { return lastFolder_; }
    void SetLastFolder(const QString& folder) { lastFolder_ = folder; }

  private:
    QWidget* parent_;
    QString lastFolder_;
};

// Core texts are single-byte; file names are UTF-8.
QString FromCoreText(std::string_view text);
