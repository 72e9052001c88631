// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/composer/composerbuilder.h"

#include "model/textnumbers.h"

#include <algorithm>

// Only trailing spaces are cut, so "  AB  " becomes "  AB"; an index past the rows gives an empty
// name through Text.
std::string TRowValues::Name(std::size_t index) const {
    std::string text = Text(index);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

const TComposerBuilder* FindComposerBuilder(TBlockTypeId type) {
    // The families are asked in this order and the first non-null entry wins, so a type listed by
    // two families would be built by the earlier one.
    for (auto find :
         {FindHeaderBuilder, FindDataBuilder, FindTapeItemBuilder, FindInfoBuilder,
          FindLoaderBuilder, FindDiskFormatBuilder, FindMachineBuilder, FindSignalBuilder})
        if (const TComposerBuilder* builder = find(type)) return builder;
    return nullptr;
}

TBlockValues BlockValuesOf(const TSpectrumFile& file, int index) {
    TBlockValuesResult result = file.GetBlockValues(index);
    // A failed read and a block with no values both give an empty result, so callers cannot tell
    // the two apart.
    return result.ok ? result.values : TBlockValues{};
}

std::string PauseRowText(const TSpectrumFile& file, int index) {
    const int pause = file.GetBlockPause(index);
    // A negative pause becomes an empty row, which TRowValues::Pause reads back with its fallback
    // of -1.
    return pause < 0 ? std::string() : DecimalText(pause);
}

int LastOfRun(const TSpectrumFile& file, int index, TBlockTypeId type) {
    int last = index;
    // The run grows while the next block has the given type and the same block number as the block
    // at index; the block at index is not itself checked, and the file end stops the run. Example:
    // blocks 5 to 7 of that type share one number and block 8 does not, so LastOfRun(file, 5,
    // type) gives 7.
    while (last + 1 < file.Count() && file.GetBlockType(last + 1) == type &&
           file.GetBlockNumber(last + 1) == file.GetBlockNumber(index))
        ++last;
    return last;
}

int IndexOfText(const std::vector<std::string>& items, std::string_view text, int fallback) {
    auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? fallback : static_cast<int>(found - items.begin());
}

bool LoadMappedRows(const TSpectrumFile& file, int index, std::initializer_list<int> sources,
                    TLoadedRows& rows) {
    TBlockValuesResult result = file.GetBlockValues(index);
    if (!result.ok) return false;
    const TBlockValues& values = result.values;
    // Texts are rebuilt from scratch, but data is only replaced when kRowFromData is among the
    // sources.
    rows.texts.clear();
    // Checked over the whole list so that value 0 is stripped of its folder whatever position the
    // folder source has.
    const bool mgtName = std::find(sources.begin(), sources.end(), kRowMgtFolder) != sources.end();
    for (int source : sources) {
        if (source == kRowFromPause) {
            rows.texts.push_back(PauseRowText(file, index));
        } else if (source == kRowFromData) {
            rows.data = file.GetBlockDataCopy(index);
            rows.texts.push_back(DecimalText(static_cast<std::int64_t>(rows.data.size())));
        } else if (source == kRowDefault) {
            rows.texts.emplace_back(kKeepDefaultText);
        } else if (source == kRowMgtFolder) {
            // An MGT name shown as "folder/NAME" keeps its folder number there.
            const std::string& name = values.empty() ? std::string() : values[0];
            std::size_t slash = name.rfind('/');
            rows.texts.push_back(slash == std::string::npos ? "0" : name.substr(0, slash));
        } else {
            // A failure here leaves texts partly filled and first and last unchanged.
            if (static_cast<std::size_t>(source) >= values.size()) return false;
            std::string text = values[static_cast<std::size_t>(source)];
            if (source == 0 && mgtName && text.find('/') != std::string::npos)
                text = text.substr(text.rfind('/') + 1);
            rows.texts.push_back(std::move(text));
        }
    }
    // A mapped load always replaces just the single block at index.
    rows.first = rows.last = index;
    return true;
}

bool AcceptTextLimits(TPrompt& prompt, std::string_view text, std::size_t width, std::size_t lines,
                      std::string_view question) {
    std::vector<std::string> shown;
    std::size_t start = 0;
    // CR and LF split alike and empty pieces are skipped, so "AB\r\nCD" counts two lines, blank
    // lines never count, and empty text has no lines and fits.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) shown.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    const bool fits = shown.size() <= lines &&
                      std::all_of(shown.begin(), shown.end(),
                                  [&](const std::string& line) { return line.size() <= width; });
    return fits || prompt.Ask(question, TPromptButtons::YesNo) == TPromptAnswer::Yes;
}
