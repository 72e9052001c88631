// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer a command gives to the not-convertible question: yes only when
// forced; whether it was asked tells a refusal from a write error.

#include "model/userprompt.h"

#include <string>

// Answers the not-convertible question from the --force switch, remembering it was asked.
class TConvertPrompt : public TPrompt {
public:
    explicit TConvertPrompt(bool force) : force_(force) {}
    void ShowMessage(std::string_view) override {}
    TPromptAnswer Ask(std::string_view text, TPromptButtons) override {
        asked = true;
        question = text;
        return force_ ? TPromptAnswer::Yes : TPromptAnswer::Cancel;
    }
    bool asked = false;
    // The question as asked, with what the writer says is lost.
    std::string question;

private:
    bool force_;
};
