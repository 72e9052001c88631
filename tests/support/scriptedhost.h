// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Prompt hands back the host itself, so questions and messages sent through the prompt land in
    // the same recording vectors as the host's own dialogs.
    TPrompt& Prompt() override { return *this; }
    // Each save dialog's setup is kept in dialogs before the scripted saveName is returned; an
    // empty saveName plays the part of a cancelled dialog.
    std::optional<std::string> ChooseSaveName(const TFileDialogSetup& setup) override {
        dialogs.push_back(setup);
        return saveName;
    }
    std::optional<std::string> ChooseOpenName(const std::string& filter) override {
        openFilters.push_back(filter);
        return openName;
    }
    // Answers with saveName and the "Files of type" entry of saveType (0: none chosen).
    std::optional<TSaveChoice> ChooseSaveTarget(const TFileDialogSetup& setup) override {
        // A cancelled name dialog cancels the whole choice, and saveType is then never looked at.
        std::optional<std::string> name = ChooseSaveName(setup);
        if (!name) return std::nullopt;
        return TSaveChoice{*name, FilterIndexOf(setup.filter, saveType)};
    }
    // The filter holds description and pattern fields that alternate, split by '|', and index
    // counts the pairs from 1; with "Tape|*.tap|Snap|*.z80" and "Snap" wanted, the first
    // description fails, the second find skips "*.tap", start moves to "Snap" and 2 comes back; 0
    // means none matched or ftNone.
    static int FilterIndexOf(const std::string& filter, TFileTypeId type) {
        if (type == ftNone) return 0;
        std::string wanted = FileTypeEntry(type).description;
        int index = 1;
        for (std::size_t start = 0; start < filter.size(); ++index) {
            std::size_t end = filter.find('|', start);
            // When no '|' follows, the rest of the string is compared, so a trailing description
            // without patterns can still match.
            if (filter.compare(start, end == std::string::npos ? std::string::npos : end - start,
                               wanted) == 0)
                return index;
            if (end == std::string::npos) break;
            // This skips the pattern field of the pair; with no '|' after it the pair was the last
            // one and the loop stops.
            end = filter.find('|', end + 1); // past the patterns
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return 0;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    TPromptAnswer Ask(std::string_view question, TPromptButtons) override {
        questions.emplace_back(question);
        return Next();
    }
    // The caption is recorded apart from the question, and the dontAskAgain flag set by the test
    // goes back with the scripted answer.
    TConfirmation Confirm(std::string_view question, std::string_view caption, TPromptButtons) override {
        questions.emplace_back(question);
        captions.emplace_back(caption);
        return {Next(), dontAskAgain};
    }
    // Answers are used in the order the test queued them; once the queue is empty every further
    // question is answered Cancel.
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
    TFileTypeId saveType = ftNone;
    std::vector<std::string> questions, captions, messages;
    std::vector<TFileDialogSetup> dialogs;
};

