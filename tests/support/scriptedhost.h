#pragma once
// A flow host for tests: answers questions from a script and records
// everything it was asked or shown.

#include "shell/documentflows.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Answers questions from a script and records everything it was asked or shown.
class TScriptedHost : public TFlowHost, public TPrompt {
public:
    TPrompt& Prompt() override { return *this; }
    std::optional<std::string> ChooseSaveName(const TFileDialogSetup& setup) override {
        dialogs.push_back(setup);
        return saveName;
    }
    std::optional<std::string> ChooseOpenName(const std::string& filter) override {
        openFilters.push_back(filter);
        return openName;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    TPromptAnswer Ask(std::string_view question, TPromptButtons) override {
        questions.emplace_back(question);
        return Next();
    }
    TConfirmation Confirm(std::string_view question, std::string_view caption, TPromptButtons) override {
        questions.emplace_back(question);
        captions.emplace_back(caption);
        return {Next(), dontAskAgain};
    }
    TPromptAnswer Next() {
        if (answers.empty()) return TPromptAnswer::Cancel;
        TPromptAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<TPromptAnswer> answers;
    bool dontAskAgain = false;
    std::optional<std::string> saveName;
    std::optional<std::string> openName;
    std::vector<std::string> openFilters;
    std::vector<std::string> questions, captions, messages;
    std::vector<TFileDialogSetup> dialogs;
};

