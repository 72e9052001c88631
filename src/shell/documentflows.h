// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The current document of the main window and its flows: asking to save
// changes, New, Open, Save, Save as, Save a copy and the safe write with its
// backup and overwrite questions. Questions go through the prompt; the file
// dialog through the flow's host, so the flows run the same under tests.

#include "formats/archive/compressedfile.h"
#include "model/filetypes.h"
#include "model/progress.h"
#include "model/selection.h"
#include "model/spectrumfile.h"
#include "model/spectrumfilename.h"
#include "model/userprompt.h"
#include "options.h"
#include "savedstate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the flows need from the window.
class TFlowHost {
public:
    virtual ~TFlowHost() = default;
    virtual TPrompt& Prompt() = 0;
    // The name chosen in a save dialog prepared with setup; nothing when cancelled.
    virtual std::optional<std::string> ChooseSaveName(const TFileDialogSetup& setup) = 0;
    // The name and the 1-based "Files of type" entry chosen (0: not known);
    // nothing when cancelled. Hosts whose dialogs tell the entry override it.
    struct TSaveChoice {
        std::string fileName;
        int filterIndex = 0;
    };
    virtual std::optional<TSaveChoice> ChooseSaveTarget(const TFileDialogSetup& setup) {
        std::optional<std::string> name = ChooseSaveName(setup);
        if (!name) return std::nullopt;
        return TSaveChoice{*name, 0};
    }
    // The entry of a compressed archive to open (the `index` of one of the
    // entries); nothing when cancelled.
    virtual std::optional<int> ChooseArchiveEntry(const std::vector<TArchiveEntry>& entries) {
        if (entries.empty()) return std::nullopt;
        return entries.front().index;
    }
    // A progress display for reading path, alive while the read runs (it
    // closes when dropped); none: reads run without one.
    virtual std::unique_ptr<TProgress> LoadProgress(const std::string& path) {
        (void)path;
        return nullptr;
    }
    // The file chosen in an open dialog with this filter; nothing when cancelled.
    virtual std::optional<std::string> ChooseOpenName(const std::string& filter) {
        (void)filter;
        return std::nullopt;
    }
};

inline constexpr const char* kConfirmationCaption = "Confirmation...";

inline constexpr std::string_view kDiskWritingError = "Disk writing error! File not saved.";

class TDocument {
public:
    TDocument(TSettings& settings, TFlowHost& host);

    TSpectrumFile& File() { return file_; }
    const TSpectrumFile& File() const { return file_; }
    TSpectrumFileName& Name() { return name_; }
    const TSpectrumFileName& Name() const { return name_; }

    // Called when the undo list must start again from the current state.
    std::function<void()> onBaseUndoPoint;
    // Called after Save as replaced the list by the file it wrote, with the
    // rows to select as after opening that file.
    std::function<void(const TBlockSelection&)> onReloaded;
    // Called before a save writes path (false: not saved), and once it has
    // written path.
    std::function<bool(const std::string& path)> beforeSave;
    std::function<void(const std::string& path)> afterWrite;

    // purpose 0: before running the file; 1: before discarding it. True when
    // the flow may go on.
    bool ConfirmSaveChanges(int purpose);
    bool New();
    // Opens path (after asking to save changes); selection receives the row
    // the window selects after loading.
    // member names the archive entry to open without asking; a missing one
    // says so.
    bool Open(const std::string& path, bool recordUndoPoint, TBlockSelection& selection,
              const std::string& member = {});
    bool Save();
    // Save as into another type than the document's reads the file written
    // back as the document, as opening it would; into the same type the list
    // stays as it is (its rows, selection and exploded blocks).
    bool SaveAs();
    bool SaveACopy();
    // Builds the file's bytes and writes them to path with the backup and
    // overwrite rules; typeHint is the type the bytes are written as when the
    // name fits it.
    bool SaveToFile(const std::string& path, TFileTypeId typeHint, bool keepWrittenImage = true);

    // Whether the list holds what was last opened or saved (undo back to it).
    bool AtSavedState() const { return saved_.Matches(file_); }

    // The type the Save-as dialog proposes for the current file.
    TFileTypeId ProposedSaveType() const;
    void AddLastUsedFile(const std::string& path);

private:
    // The chosen name (with the chosen type's extension when none was typed)
    // and the type hint for it; nothing when cancelled.
    std::optional<std::pair<std::string, TFileTypeId>> RunSaveDialog();
    // After a failed open: offers the blocks read before the error, of the
    // file at path or, with memberIndex, of that member of the archive at path.
    bool OfferRecovery(const std::string& path, const std::string& message, int memberIndex = -1,
                       const std::string& memberName = {});
    // After a save: the information items describe the file written.
    void Saved(const std::string& path);
    // After Save as into another type: the bytes written become the document,
    // as opening path would load them. False (the list as it was) when they
    // cannot be read back.
    bool ReloadWritten(const std::string& path);
    // A list just loaded from path becomes the document; the rows to select
    // after loading a file of that type, as the options ask.
    TBlockSelection ShowLoaded(TSpectrumFile& loaded, const std::string& name, bool fromArchive,
                               TFileTypeId type);

    TSettings& settings_;
    TFlowHost& host_;
    TSpectrumFile file_;
    TSpectrumFileName name_;
    TSavedState saved_;
    // What the last SaveToFile wrote, for the information items.
    TFileTypeId writtenType_ = ftNone;
    bool writtenConverted_ = false; // its headers were converted for the medium
    TBlockBytes writtenBytes_;
};

// The backup name of a file: its extension replaced by ".bak".
std::string BackupNameOf(const std::string& path);

// The first screen block (expand 6912, a 6912-byte block when asked, or a
// screen data type), -1 when none; the next one from a row in a direction,
// wrapping around.
int FindFirstScreen(const TSpectrumFile& file, bool see6912BytesAsScreen);
int FindNextScreen(const TSpectrumFile& file, int from, int direction, bool see6912BytesAsScreen);
