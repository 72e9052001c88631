#pragma once
// How messages and questions leave the core: the GUI answers with message
// boxes, the command-line tool and the tests with fixed answers.

#include <string>
#include <string_view>

enum class TPromptAnswer { Yes, No, Cancel, Ok };

enum class TPromptButtons { YesNoCancel, YesNo, YesCancel, Ok };

class TPrompt {
public:
    virtual ~TPrompt() = default;
    virtual void ShowMessage(std::string_view text) = 0;
    virtual TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) = 0;
};

// Answers every question the same way and keeps the last message.
class TFixedPrompt : public TPrompt {
public:
    explicit TFixedPrompt(TPromptAnswer answer) : answer_(answer) {}
    void ShowMessage(std::string_view text) override { messages += std::string(text) + "\n"; }
    TPromptAnswer Ask(std::string_view question, TPromptButtons) override {
        questions += std::string(question) + "\n";
        return answer_;
    }
    std::string messages;
    std::string questions;

private:
    TPromptAnswer answer_;
};
