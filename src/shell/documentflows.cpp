// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentflows.h"

#include "blocksoundness.h"
#include "fileio.h"
#include "model/diskimage.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"

#include "damagedtape.h"
#include "droppedblocks.h"
#include "fileinformation.h"
#include "openfile.h"
#include "savetarget.h"
#include "model/spectrummemory.h"

#include <filesystem>

namespace {

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasFolder(const std::string& path) { return path.find('/') != std::string::npos; }

bool FileExists(const std::string& path) {
    std::error_code code;
    return std::filesystem::exists(path, code);
}

// Asks through the confirmation dialog unless a Yes or OK answer is remembered.
bool ConfirmWithRememberedAnswer(TPrompt& prompt, const std::string& question, int& remembered) {
    remembered = RememberedAnswerBeforeOverwriting(remembered);
    if (remembered == raYes || remembered == raOk) return true;
    TConfirmation confirmation = prompt.Confirm(question, kConfirmationCaption, TPromptButtons::YesNo);
    remembered = RememberAnswer(remembered, confirmation.answer, confirmation.dontAskAgain);
    return confirmation.answer == TPromptAnswer::Yes || confirmation.answer == TPromptAnswer::Ok;
}

// Types whose files open at their first row.
bool SelectsFirstRow(TFileTypeId type) {
    return type == ftText || IsPictureFileType(type) || type == ftQol || type == ftQry ||
           type == ftQpd || type == ftKol || type == ftKot;
}

bool IsScreenBlock(const TSpectrumFile& file, int row, bool see6912BytesAsScreen) {
    return file.GetBlockExpand(row) == kScreenSize ||
           (see6912BytesAsScreen && file.GetBlockLength(row) == kScreenSize) ||
           ScreenDataTypes().Contains(file.GetBlockType(row));
}

} // namespace

std::string BackupNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".bak";
    return path.substr(0, dot) + ".bak";
}

int FindFirstScreen(const TSpectrumFile& file, bool see6912BytesAsScreen) {
    for (int row = 0; row < file.Count(); ++row)
        if (IsScreenBlock(file, row, see6912BytesAsScreen)) return row;
    return -1;
}

int FindNextScreen(const TSpectrumFile& file, int from, int direction, bool see6912BytesAsScreen) {
    int count = file.Count();
    if (count == 0) return -1;
    int step = direction < 0 ? -1 : 1;
    int row = from;
    for (int tried = 0; tried < count; ++tried) {
        row = ((row + step) % count + count) % count;
        if (IsScreenBlock(file, row, see6912BytesAsScreen)) return row;
    }
    return -1;
}

TDocument::TDocument(TSettings& settings, TFlowHost& host) : settings_(settings), host_(host) {}

bool TDocument::ConfirmSaveChanges(int purpose) {
    TPrompt& prompt = host_.Prompt();
    // A file that is not on disk (an archive's member, blocks from another
    // program) must be saved before a program can run it; before it is
    // discarded, only when there are changes to lose.
    bool running = purpose == 0;
    if (name_.HasName() && !HasFolder(name_.FileName()) && (running || file_.Modified())) {
        std::string question = running
                                   ? "The file must be saved to disk before it can be executed."
                                   : "The file must be saved to disk, otherwise the changes are lost.";
        question += "\r\nDo you want to save the file (it will be stored in the temp file folder)?";
        TPromptAnswer answer = prompt.Ask(question, TPromptButtons::YesNoCancel);
        if (answer == TPromptAnswer::Cancel) return false;
        if (answer == TPromptAnswer::No) return true;
        std::string folder = PrivateTemporaryFolder();
        if (folder.empty()) {
            prompt.ShowMessage(std::string(kDiskWritingError) +
                               "\r\nNo private temporary folder can be made.");
            return false;
        }
        // A name from an archive or another program is only a base name here.
        name_.Assign(folder + "/" + BaseName(name_.FileName()), false, name_.FileType());
        return Save();
    }
    if (!file_.Modified()) return true;
    std::string question = name_.HasName()
                               ? BaseName(name_.FileName()) + "\r\nhas been changed. Do you want to save it?"
                               : "Your file has been changed. Do you want to save it?";
    TPromptAnswer answer = prompt.Ask(question, TPromptButtons::YesNoCancel);
    if (answer == TPromptAnswer::Cancel) return false;
    if (answer == TPromptAnswer::No) return true;
    return Save();
}

bool TDocument::New() {
    if (!ConfirmSaveChanges(1)) return false;
    file_.Clear();
    name_.Assign("", false, ftNone);
    file_.SetModified(false);
    saved_.Forget();
    if (onBaseUndoPoint) onBaseUndoPoint();
    return true;
}

bool TDocument::Open(const std::string& path, bool recordUndoPoint, TBlockSelection& selection,
                     const std::string& member) {
    std::error_code code;
    if (path.empty() || !std::filesystem::is_regular_file(path, code)) return false;
    if (!ConfirmSaveChanges(1)) return false;
    const TOptions& options = settings_.Options;
    // Loaded beside the current list, which stays as it is when the load fails.
    TSpectrumFile loaded;
    std::unique_ptr<TProgress> progress = host_.LoadProgress(path);
    TOpenResult opened = OpenFileIntoList(
        loaded, path, options, true,
        [this, &member](const std::vector<TArchiveEntry>& entries) {
            return member.empty() ? host_.ChooseArchiveEntry(entries) : FindArchiveMember(entries, member);
        },
        &host_.Prompt(), true, progress.get());
    progress.reset();
    // Stopped by the user: the list stays as it was, without a word.
    if (opened.failure == TOpenFailure::Stopped) return false;
    if (opened.cancelled) {
        if (!member.empty()) host_.Prompt().ShowMessage(kNoArchiveEntryMessage);
        return false;
    }
    if (opened.type == ftNone) {
        // A member that broke off or outgrew the budget while loading is
        // offered as a plain file is; one that could not be unpacked is not.
        bool recoverable = !opened.fromArchive ||
                           (opened.failure == TOpenFailure::Load && opened.memberIndex >= 0);
        if (recoverable && OfferRecovery(path, opened.message, opened.fromArchive ? opened.memberIndex : -1,
                                         opened.loadedName)) {
            selection.Clear();
            if (recordUndoPoint && onBaseUndoPoint) onBaseUndoPoint();
            return true;
        }
        return false;
    }
    // An entry's name is a base name only, so that it never steers a later save path.
    selection = ShowLoaded(loaded, opened.loadedName, opened.fromArchive, opened.type);
    if (recordUndoPoint && onBaseUndoPoint) onBaseUndoPoint();
    AddLastUsedFile(path);
    return true;
}

TBlockSelection TDocument::ShowLoaded(TSpectrumFile& loaded, const std::string& name,
                                     bool fromArchive, TFileTypeId type) {
    const TOptions& options = settings_.Options;
    file_.ReplaceContent(loaded);
    file_.SetModified(false);
    name_.Assign(name, fromArchive, type);
    saved_.Mark(file_);
    TBlockSelection selection;
    int row = SelectsFirstRow(type) && file_.Count() > 0 ? 0 : -1;
    if (options.AutoSelectFirstScreen) {
        int screen = FindFirstScreen(file_, options.See6912BytesBlocksAsScreen);
        if (screen >= 0) row = screen;
    }
    if (row >= 0) {
        selection.Select(row);
        selection.focused = row;
    }
    return selection;
}

bool TDocument::OfferRecovery(const std::string& path, const std::string& message, int memberIndex,
                              const std::string& memberName) {
    TPrompt& prompt = host_.Prompt();
    // The message names the file, since a drop or the command line may not show which one failed.
    std::string shownPath = memberIndex >= 0 ? path + "|" + memberName : path;
    std::string named = "\"" + shownPath + "\"";
    std::string text = message.find(path) == std::string::npos ? named + "\r\n" + message : message;
    TSpectrumFile recovered;
    TRecoveredTape tape;
    if (memberIndex >= 0) {
        tape = RecoverArchiveMemberBlocks(recovered, path, memberIndex, memberName, settings_.Options);
    } else {
        TFileReadResult read = ReadWholeFile(path);
        if (read.ok) tape = RecoverBlocksBeforeError(recovered, read.bytes.Span(), path, settings_.Options);
    }
    if (tape.type == 0) {
        if (!message.empty()) prompt.ShowMessage(text);
        return false;
    }
    if (prompt.Ask(text + "\r\n\r\n" + KeepRecoveredBlocksQuestion(tape.blockCount),
                   TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    file_.ReplaceContent(recovered);
    // Named after the file (or member) but without its folder, so that Save
    // asks for a name instead of writing over the damaged original.
    name_.Assign(BaseName(memberIndex >= 0 ? memberName : path), true, tape.type);
    saved_.Forget();
    file_.SetModified(true);
    return true;
}

bool TDocument::Save() {
    if (name_.NeedsSaveAs()) return SaveAs();
    if (!SaveToFile(name_.FileName(), name_.FileType())) return false;
    // Headers converted for the medium (tape files added to a disk): the
    // list shows the file as written.
    if (!writtenConverted_ || !ReloadWritten(name_.FileName())) Saved(name_.FileName());
    else if (onBaseUndoPoint) onBaseUndoPoint();
    return true;
}

void TDocument::Saved(const std::string& path) {
    if (writtenType_ != ftNone)
        RefreshFileInformation(file_, writtenBytes_.Span(), path, writtenType_);
    writtenBytes_ = TBlockBytes();
    file_.SetModified(false);
    saved_.Mark(file_);
}

bool TDocument::ReloadWritten(const std::string& path) {
    TSpectrumFile loaded;
    std::unique_ptr<TProgress> progress = host_.LoadProgress(path);
    TOpenResult opened = OpenBytesIntoList(loaded, writtenBytes_, path, settings_.Options,
                                           &host_.Prompt(), progress.get());
    progress.reset();
    if (opened.type == ftNone) return false;
    writtenBytes_ = TBlockBytes();
    TBlockSelection selection = ShowLoaded(loaded, path, false, opened.type);
    if (onReloaded) onReloaded(selection);
    return true;
}

TFileTypeId TDocument::ProposedSaveType() const {
    if (SaveAsFileTypes().count(name_.FileType())) return name_.FileType();
    std::string disk = file_.DiskImage() ? file_.DiskImage()->LoadedText() : std::string();
    if (disk.rfind("DSK", 0) == 0) return ftDsk;
    if (disk.rfind("TRD", 0) == 0) return ftTrd;
    if (disk.rfind("MGT", 0) == 0) return ftMgt;
    if (disk.rfind("IMG", 0) == 0) return ftImg;
    return ftTzx;
}

std::optional<std::pair<std::string, TFileTypeId>> TDocument::RunSaveDialog() {
    TSpectrumFileName proposal;
    proposal.Assign(name_.FileName(), name_.FromArchive(), ProposedSaveType());
    TFileDialogSetup setup = PrepareFileDialog(proposal, SaveAsFileTypes(), 0);
    std::optional<TFlowHost::TSaveChoice> chosen = host_.ChooseSaveTarget(setup);
    if (!chosen || chosen->fileName.empty()) return std::nullopt;
    TSaveTarget target = SaveTargetOf(chosen->fileName, setup.filter, chosen->filterIndex);
    return std::make_pair(target.fileName, target.typeHint);
}

bool TDocument::SaveAs() {
    std::optional<std::pair<std::string, TFileTypeId>> chosen = RunSaveDialog();
    if (!chosen) return false;
    const auto& [path, typeHint] = *chosen;
    TFileTypeId before = name_.FileType();
    if (!SaveToFile(path, typeHint)) return false;
    // Into another type the file may hold other blocks than the list (headers
    // made for a disk, blocks the type cannot hold left out): the list shows
    // what was written. Into the same type it holds the list's blocks.
    if ((writtenType_ == before && !writtenConverted_) || !ReloadWritten(path)) {
        name_.Assign(path, false, SaveTypeOf(path, typeHint));
        Saved(path);
    }
    AddLastUsedFile(path);
    if (onBaseUndoPoint) onBaseUndoPoint();
    return true;
}

bool TDocument::SaveACopy() {
    std::optional<std::pair<std::string, TFileTypeId>> chosen = RunSaveDialog();
    if (!chosen) return false;
    // A copy elsewhere leaves the list's disk layout that of its own file.
    bool written = SaveToFile(chosen->first, chosen->second, false);
    writtenBytes_ = TBlockBytes();
    return written;
}

bool TDocument::SaveToFile(const std::string& path, TFileTypeId typeHint, bool keepWrittenImage) {
    TPrompt& prompt = host_.Prompt();
    writtenType_ = ftNone;
    writtenBytes_ = TBlockBytes();
    if (beforeSave && !beforeSave(path)) return false;
    // No file type keeps the mark of a repaired or voted block: say which
    // they are before their bytes pass for sound ones.
    if (std::vector<int> unsure = UnsureBlocks(file_); !unsure.empty() &&
        prompt.Ask(UnsureBlocksQuestion(file_, unsure), TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    TDroppedBlocksPrompt naming(prompt, file_, SaveTypeOf(path, typeHint), path);
    const TAudioOutput audio{settings_.Options.AudioSampleRate, settings_.Options.AudioBitsPerSample};
    TSaveOutcome saved = SaveToStream(file_, path, typeHint, naming, nullptr, audio);
    if (saved.type == ftNone) {
        if (!saved.message.empty()) prompt.ShowMessage(saved.message);
        return false;
    }
    TOptions& options = settings_.Options;
    if (FileExists(path)) {
        if (options.CreateBackupFiles) {
            std::string backup = BackupNameOf(path);
            if (FileExists(backup)) {
                std::string question = "There is already a backup file [" + backup +
                                       "]. Do you want to overwrite it?";
                if (!ConfirmWithRememberedAnswer(prompt, question, options.ConfirmOverwritingBackupFiles))
                    return false;
                std::error_code code;
                if (!std::filesystem::remove(backup, code)) {
                    prompt.ShowMessage("Old BAK file could not be deleted! File not saved.");
                    return false;
                }
            }
            // The backup is a second name for the old file, so the file itself
            // stays in place until the new content has fully replaced it.
            std::string error;
            if (!MakeBackupCopy(path, backup, error)) {
                prompt.ShowMessage("Could not rename file to BAK! File not saved.\r\n" + error);
                return false;
            }
        } else {
            std::string question = "The file [" + path + "] already exists. Do you want to overwrite it?";
            if (!ConfirmWithRememberedAnswer(prompt, question, options.ConfirmOverwritingFiles))
                return false;
        }
    }
    std::string error;
    if (!WriteFileAtomically(path, saved.bytes, error)) {
        // The system's reason tells a full disk from a missing permission.
        prompt.ShowMessage(std::string(kDiskWritingError) + "\r\n" + error);
        return false;
    }
    if (afterWrite) afterWrite(path);
    // The list keeps a disk layout only once it is safely on disk, so that
    // the next save places new files around the units of the kept ones.
    if (saved.writtenImage && keepWrittenImage) file_.SetDiskImage(std::move(saved.writtenImage));
    writtenType_ = saved.type;
    writtenConverted_ = saved.listConverted;
    writtenBytes_ = TBlockBytes(std::move(saved.bytes));
    return true;
}

void TDocument::AddLastUsedFile(const std::string& path) {
    std::vector<std::string>& files = settings_.LastUsedFiles;
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kMaxLastUsedFiles) files.resize(kMaxLastUsedFiles);
}
