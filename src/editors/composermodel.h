// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The datablock composer without its window: the chosen composable type, its
// value rows (repeat groups expanded) with normalised texts, the data bytes of
// the memory editor, building the block(s) of the type into a private block
// file through the header and data block builders, and placing that result
// in the user's block file as one change.

#include "editors/composabletypes.h"
#include "editors/composervalues.h"
#include "model/spectrumfile.h"
#include "model/userprompt.h"

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kDataLengthRangeMessage =
    "Datablock length must be in range 1..49152!";
inline constexpr const char* kStepValueMessage = "Step value must be greater than 0!";
inline constexpr const char* kEndLineMessage = "End line number exceeds 9999!";
inline constexpr const char* kUnusualSizeQuestion =
    "The new block size %d is unequal to the usual\nvalue of %d bytes. Do you want to adjust the "
    "block size?";
inline constexpr const char* kOversizeQuestion =
    "The new block size %d exceeds the maximum\nvalue of %d bytes. Do you want to truncate the new "
    "data block?";
inline constexpr const char* kBasicTooLongMessage = "Basic program must be smaller than 48k!";
// Without bytes per line there would be no line to put the code in.
inline constexpr const char* kBytesPerLineMessage = "Bytes per line must be greater than 0!";
inline constexpr const char* kValuesRefusedMessage = "The block cannot be built from these values!";
inline constexpr const char* kNotComposableMessage = "This block type cannot be composed yet!";

// The dialog's captions for its three entries: new blocks, editing the
// selected block, and appending a turbo addition (only that type offered).
inline constexpr const char* kComposerCaption = "Datablock composer";
inline constexpr const char* kEditBlockCaption = "Edit datablock";
inline constexpr const char* kAppendTurboCaption = "Append turbo datablock...";
inline constexpr TBlockTypeId kAppendTurboTypes[] = {btTurboDataAddition};

// How the composed blocks are placed; the numbers are the dialog's result modes.
enum class TComposerResult : int {
    Cancel = 0,
    Add = 1,
    Insert = 2,
    Ok = 3,
    Connect = 4,
    AddFirst = 5,
};

struct TComposerRow {
    std::string caption;
    TValueKind kind = vkText;
    std::string text;
    bool readOnly = false;
    int maxLength = 0;
    int entry = 0; // 1.. in a repeated row
};

class TComposerModel {
  public:
    // Chooses a type and fills its rows with the defaults; false for a type
    // that is not composable.
    bool SelectType(TBlockTypeId type);
    bool SelectComposable(const TComposableBlockType& type);
    const TComposableBlockType* Type() const { return type_; }

    const std::vector<TComposerRow>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Normalises text by the row's kind and stores it; a count row rebuilds the
    // repeat group, a data-length row resizes the data. False for a read-only
    // row or one outside the list.
    bool SetValue(int row, std::string_view text);
    std::string Value(int row) const;
    // The first row with this label (without ":"); -1 when there is none.
    int FindRow(std::string_view label) const;

    // The memory editor's bytes; for a type with a data-length row, setting them
    // updates that row and cuts them to the kind's maximum.
    const TByteBuffer& Data() const { return data_; }
    void SetData(TByteBuffer data);
    // Types with a data source, and the palette type, whose 64 bytes are
    // typed there as well as chosen in the palette editor.
    bool HasMemoryEditor() const;
    // Whether the memory editor may read, add or insert files and buffers.
    bool CanReadFile() const;
    bool CanAddFilesAndBuffers() const;

    // The placement buttons offered (kPlace... bits); only OK in edit mode.
    std::uint8_t OfferedButtons() const;
    bool EditMode() const { return editMode_; }
    void SetEditMode(bool editMode) { editMode_ = editMode; }
    // Edit mode: chooses the composable type of the block at index (or of its
    // group's first block) and fills the rows and data from the block, so that
    // composing it again unchanged gives the same block. False when the block
    // is not one the composer can edit.
    bool LoadBlock(const TSpectrumFile& file, int index);

    // Builds the current type from the rows and data into composed (emptied
    // first). A refusal shows its message through prompt and returns false.
    bool Compose(TSpectrumFile& composed, TPrompt& prompt) const;

    // Edit mode: the types the loaded block may be turned into (its own type
    // and its sister types, in list order); empty outside edit mode.
    std::vector<TBlockTypeId> EditTypes() const;
    // Switches the edited block to another of EditTypes, keeping the values of
    // rows with the same label and the data. False for a type not offered.
    bool SelectEditType(TBlockTypeId type);
    // The blocks an edit replaces (first..last of the user's file); -1 when
    // nothing was loaded.
    int EditedFirst() const { return editedFirst_; }
    int EditedLast() const { return editedLast_; }
    // Places composed in file as result says: in edit mode OK replaces the
    // edited blocks only (the rest of their group stays); otherwise as
    // PlaceComposedBlocks. Returns the index of the first placed block or -1.
    int PlaceResult(TSpectrumFile& file, TSpectrumFile& composed, TComposerResult result,
                    int selected) const;
    // Reads a file chosen for the memory editor: a CSW recording is decoded
    // (its sampling rate goes to its row), and a READ row gets the file name.
    // False (with the format's message) when a CSW file cannot be read.
    bool ReadFileIntoEditor(std::span<const std::uint8_t> bytes, std::string_view fileName,
                            TPrompt& prompt);

    // The question a new memory editor size asks (empty when the size fits):
    // a size unequal to the type's usual one, or above the data-length kind's
    // maximum. TakeData asks it through prompt: Yes adjusts the bytes to the
    // usual size or cuts them to the maximum; No keeps an unusual size (an
    // oversized one is not taken); Cancel takes nothing. False when nothing
    // was taken.
    std::string DataSizeQuestion(std::size_t size) const;
    bool TakeData(TByteBuffer data, TPrompt& prompt);

  private:
    void BuildRows(int count);
    // The size the type's blocks usually have; 0 when there is none.
    std::size_t UsualDataSize() const;
    int DataLengthRow() const;

    const TComposableBlockType* type_ = nullptr;
    std::vector<TValueDescriptorRow> descriptorRows_;
    std::vector<TComposerRow> rows_;
    std::vector<std::string> repeatedTexts_; // values of repeat rows kept across count changes
    TByteBuffer data_;
    bool editMode_ = false;
    // A block as a record and its bytes, for keeping what an edit leaves alone.
    struct TKeptBlock {
        std::string record;
        TByteBuffer data;
    };
    void KeepUnchangedParts(TSpectrumFile& composed) const;

    TBlockTypeId loadedType_ = btNone;
    int editedFirst_ = -1;
    int editedLast_ = -1;
    std::vector<TKeptBlock> originalBlocks_; // the edited blocks as they were
    std::vector<TKeptBlock> loadedBlocks_;   // what the loaded rows compose to
    // The edited blocks after the first, for builders that rebuild from them.
    std::shared_ptr<const TSpectrumFile> sourceBlocks_;
};

// The block types last composed, newest first, at most kMaxRecentTypes.
class TRecentComposerTypes {
  public:
    static constexpr std::size_t kMaxRecentTypes = 16;
    // Moves type to the front; Connect does not count.
    void Note(TBlockTypeId type, TComposerResult result);
    const std::deque<TBlockTypeId>& Types() const { return types_; }

  private:
    std::deque<TBlockTypeId> types_;
};

// Moves the composed blocks into file as the result says, in one update
// bracket: Add appends, Insert goes before selected (appends when nothing is
// selected), Add first at the start, Connect after selected joining its group,
// Ok replaces the group of selected. composed is left empty. Returns the index
// of the first placed block, or -1 when nothing was placed.
int PlaceComposedBlocks(TSpectrumFile& file, TSpectrumFile& composed, TComposerResult result,
                        int selected);

// Replaces blocks first..last of file by the composed blocks in one update
// bracket: the first joins the group before when the replaced first block
// did, so the group around the edited blocks stays whole. Returns first.
int ReplaceComposedBlocks(TSpectrumFile& file, TSpectrumFile& composed, int first, int last);

// Whether a composed type makes a disk format group.
bool ComposesDiskFormat(TBlockTypeId type);
// Before a disk format group is placed: when file already has one, asks
// whether to replace it (Yes, No, Cancel); Yes removes the file-type items
// and the old format group (and the loaded image). False when the user
// declines; true when there was nothing to replace.
bool PrepareDiskFormatPlacement(TSpectrumFile& file, TPrompt& prompt);
inline constexpr const char* kReplaceDiskFormatQuestion =
    "There already exists a disk format block/group. Proceeding will replace\r\nthe existing "
    "format block/group. Do you want to continue anyway?";
inline constexpr const char* kReplaceDiskImageQuestion =
    "There already exists a disk format block/group\r\nand there is already an image loaded. "
    "Proceeding will erase the loaded\r\nimage structure and replace the existing format "
    "block/group.\r\nDo you want to continue anyway?";

// Why a listed type cannot be built (empty for a type that can): the Beta
// BASIC loader would have to carry the extension's own code, which is not
// part of this program. The composer shows it when the type is chosen and
// when it is composed.
inline constexpr const char* kBetaBasicLoaderMessage =
    "The Beta Basic loader needs the Beta Basic extension's own code, which is not included; "
    "load a tape that has it and copy its blocks instead.";
std::string_view UnbuildableTypeMessage(TBlockTypeId type);
