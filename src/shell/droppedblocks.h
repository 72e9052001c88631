// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which blocks a save into another format leaves out, and the question that
// names them before the user agrees to lose them.

#include "model/filetypes.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <string>
#include <vector>

// How many dropped blocks the question names one by one.
inline constexpr std::size_t kNamedDroppedBlocks = 10;

// The rows the writer of fileType cannot represent. Each block group is
// written alone, so a block that only a whole file makes impossible (a
// second screen in a screen file) is not found; file information items are
// never listed, since no writer writes them.
std::vector<int> DroppedBlocks(const TSpectrumFile& file, TFileTypeId fileType,
                               const std::string& fileName);

// The plain not-convertible question followed by the dropped blocks' numbers
// and names, the first ten and a count of the rest.
std::string NotConvertibleQuestionText(const TSpectrumFile& file, const std::vector<int>& dropped);

// Passes everything on to prompt, except that the plain not-convertible
// question is asked naming the blocks that will not be written.
class TDroppedBlocksPrompt : public TPrompt {
  public:
    TDroppedBlocksPrompt(TPrompt& prompt, const TSpectrumFile& file, TFileTypeId fileType,
                         std::string fileName)
        : prompt_(prompt), file_(file), fileType_(fileType), fileName_(std::move(fileName)) {}
    void ShowMessage(std::string_view text) override { prompt_.ShowMessage(text); }
    TPromptAnswer Ask(std::string_view question, TPromptButtons buttons) override;
    TConfirmation Confirm(std::string_view question, std::string_view caption,
                          TPromptButtons buttons) override {
        return prompt_.Confirm(question, caption, buttons);
    }

  private:
    TPrompt& prompt_;
    const TSpectrumFile& file_;
    TFileTypeId fileType_;
    std::string fileName_;
};
