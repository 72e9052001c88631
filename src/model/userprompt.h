// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How messages and questions leave the core: the GUI answers with message
// boxes, the command-line tool and the tests with fixed answers.

#include <string>
#include <string_view>

enum class TPromptAnswer { Yes, No, Cancel, Ok };

enum class TPromptButtons { YesNoCancel, YesNo, YesCancel, Ok };

// An answer of the confirmation dialog, which offers "Don't ask me again".
struct TConfirmation {
    TPromptAnswer answer = TPromptAnswer::Cancel;
    bool dontAskAgain = false;
};

class TPrompt {
public:
    virtual ~TPrompt() = default;
    virtual void ShowMessage(std::string_view text) = 0;
    virtual TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) = 0;
    // The confirmation dialog; without one of its own a prompt asks plainly.
    virtual TConfirmation Confirm(std::string_view question, std::string_view caption,
                                  TPromptButtons buttons) {
        (void)caption;
        return {Ask(question, buttons), false};
    }
};

// Answers every question the same way and keeps the last message.
class TFixedPrompt : public TPrompt {
public:
    explicit TFixedPrompt(TPromptAnswer answer, bool dontAskAgain = false)
        : answer_(answer), dontAskAgain_(dontAskAgain) {}
    void ShowMessage(std::string_view text) override { messages += std::string(text) + "\n"; }
    TPromptAnswer Ask(std::string_view question, TPromptButtons) override {
        questions += std::string(question) + "\n";
        return answer_;
    }
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override {
        captions += std::string(caption) + "\n";
        return {Ask(question, buttons), dontAskAgain_};
    }
    std::string messages;
    std::string questions;
    std::string captions;

private:
    TPromptAnswer answer_;
    bool dontAskAgain_;
};
