// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One builder per composable type (or family of types): how the composer's
// value rows and data bytes become blocks, and the inverse, which fills the
// rows and bytes from an existing block so that composing it again gives the
// same block.

#include "editors/composervalues.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <cstdint>
#include <string>
#include <vector>

// The row texts of a composer, read by position.
class TRowValues {
  public:
    explicit TRowValues(const std::vector<std::string>& texts) : texts_(texts) {}
    std::size_t Count() const { return texts_.size(); }
    std::string Text(std::size_t index) const {
        return index < texts_.size() ? texts_[index] : std::string();
    }
    int Number(std::size_t index, int fallback = 0) const {
        return static_cast<int>(ValueNumber(Text(index), fallback));
    }
    std::int64_t Wide(std::size_t index, std::int64_t fallback = 0) const {
        return ValueNumber(Text(index), fallback);
    }
    // An empty PAUSE gives none.
    int Pause(std::size_t index) const { return Number(index, -1); }
    // The text without the spaces that pad it.
    std::string Name(std::size_t index) const;

  private:
    const std::vector<std::string>& texts_;
};

struct TComposeInput {
    TBlockTypeId type;
    TRowValues rows;
    const TByteBuffer& data;
    TPrompt& prompt;
    // In edit mode, the edited blocks, for builders that rebuild from them.
    const TSpectrumFile* source = nullptr;
};

// What LoadBlock fills: the row texts in shown order (a repeat group expanded
// count times) and the bytes of the memory editor.
struct TLoadedRows {
    TBlockTypeId type = btNone; // the composable type the block is edited as
    int count = 0;              // repeat count; 0 for a type without a group
    std::vector<std::string> texts;
    TByteBuffer data;
    int first = -1; // the blocks the composed result replaces
    int last = -1;
};

// Appends the blocks of in.type to out; false (with a message through
// in.prompt, or without one when a builder refuses silently) when the values
// are refused.
using TComposeFunction = bool (*)(TSpectrumFile& out, const TComposeInput& in);
// Fills rows from the block at index (the first block of what the type
// composes); false when the block is not one this builder made.
using TLoadFunction = bool (*)(const TSpectrumFile& file, int index, TLoadedRows& rows);

struct TComposerBuilder {
    TBlockTypeId type;
    TComposeFunction compose;
    TLoadFunction load; // nullptr: cannot be edited
};

// The builder of a composable type; nullptr for a type without one.
const TComposerBuilder* FindComposerBuilder(TBlockTypeId type);

// Builder families, each in its own file; every function returns the entry
// of a type or nullptr.
const TComposerBuilder* FindHeaderBuilder(TBlockTypeId type);
const TComposerBuilder* FindDataBuilder(TBlockTypeId type);
const TComposerBuilder* FindTapeItemBuilder(TBlockTypeId type);
const TComposerBuilder* FindInfoBuilder(TBlockTypeId type);
const TComposerBuilder* FindLoaderBuilder(TBlockTypeId type);
const TComposerBuilder* FindDiskFormatBuilder(TBlockTypeId type);
const TComposerBuilder* FindMachineBuilder(TBlockTypeId type);
const TComposerBuilder* FindSignalBuilder(TBlockTypeId type);

// Whether the type composes a disk format group.
bool IsDiskFormatComposerType(TBlockTypeId type);

// Helpers shared by the families.
// The block's values read back; empty when they cannot be.
TBlockValues BlockValuesOf(const TSpectrumFile& file, int index);
// The pause text of a block as a PAUSE row shows it (empty for none).
std::string PauseRowText(const TSpectrumFile& file, int index);
// The last index of the run of blocks of type starting at index within its group.
int LastOfRun(const TSpectrumFile& file, int index, TBlockTypeId type);
// Shows message and refuses the values.
inline bool Refuse(TPrompt& prompt, std::string_view message) {
    prompt.ShowMessage(message);
    return false;
}
// Whether every line of text is at most width characters and there are at
// most lines lines; when not, asks question (Yes creates the block anyway).
bool AcceptTextLimits(TPrompt& prompt, std::string_view text, std::size_t width, std::size_t lines,
                      std::string_view question);
// The index of a drop-down text in items; fallback when not found.
int IndexOfText(const std::vector<std::string>& items, std::string_view text, int fallback = 0);

// A loaded row text that leaves the row at its default.
inline constexpr std::string_view kKeepDefaultText = "\x01";

// Row sources of a mapped load: a block value index, or one of these.
inline constexpr int kRowFromPause = -1; // the block's pause
inline constexpr int kRowFromData = -2;  // the data length, with the data copied
inline constexpr int kRowDefault = -3;   // the row keeps its default
inline constexpr int kRowMgtFolder = -4; // the folder number in front of an MGT name
// Fills one row per source from the block at index; false when the block's
// values cannot be read or a value index is beyond them.
bool LoadMappedRows(const TSpectrumFile& file, int index, std::initializer_list<int> sources,
                    TLoadedRows& rows);
