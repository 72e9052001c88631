// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskwriter.h"

#include "diskmessages.h"
#include "model/blocklisttext.h"
#include "model/blocktypes.h"

namespace {

bool IsSkippedType(TBlockTypeId type) {
    return type == btVolumeLabel || FileInformationTypes().Contains(type) ||
           (type >= btDiskCreatorData && type <= btDiskSpecificationFat);
}

TDiskWriteOutcome Failed(TDiskCode code, long long first = 0, long long second = 0) {
    TDiskWriteOutcome outcome;
    outcome.code = code;
    outcome.message = DiskMessage(code, first, second);
    return outcome;
}

// The image the layout works on: a copy of the kept one, or a new blank disk.
std::unique_ptr<Tcommondiskimage> ImageToWrite(const TSpectrumFile& file,
                                               const TDiskWriterFormat& format,
                                               const TDiskGeometry& geometry, TPrompt* prompt,
                                               TDiskCode& code) {
    const auto* kept = dynamic_cast<const Tcommondiskimage*>(file.DiskImage());
    // A damaged image is no template: its readable files go on a fresh disk
    // of its geometry, where the user can rescue them.
    if (kept && format.IsOwnImage(*kept) && SameGeometry(GeometryOf(*kept), geometry)) {
        if (!kept->Damaged()) return kept->Clone();
        auto fresh = format.NewBlankImage(geometry, file);
        if (!fresh) code = TDiskCode::MissingGeometry;
        return fresh;
    }
    if (kept && prompt &&
        prompt->Ask(kReplaceImageQuestion, TPromptButtons::YesNoCancel) != TPromptAnswer::Yes) {
        code = TDiskCode::Cancelled;
        return nullptr;
    }
    auto blank = format.NewBlankImage(geometry, file);
    if (!blank) code = TDiskCode::MissingGeometry;
    return blank;
}

bool ImageIsUsable(const Tcommondiskimage& image) {
    std::int64_t capacity = image.Capacity();
    return capacity > 0 && image.BlockSize() >= 1 &&
           image.DirectorySize() >= image.DirectoryEntrySize() &&
           image.ReservedSize(rskOutsideDirectory) + image.DirectorySize() < capacity;
}

} // namespace

bool IsDiskBodyType(int type) {
    return (type >= btFirstSection && type <= btFragmentData) || type == btExtendedData ||
           type == btExtendedFragmentData;
}

namespace {

// The walk of CollectDiskFiles at one depth of META BLOCKs: notConvertible
// is only ever raised here, never cleared.
TDiskCode CollectFilesOf(const TSpectrumFile& file, const TDiskWriterFormat& format,
                         Tcollectedfilelist& files, bool& notConvertible, int depth) {
    for (int index = 0; index < file.Count();) {
        TBlockTypeId type = file.GetBlockType(index);
        if (format.IsHeaderType(type)) {
            int next = index + 1;
            TDiskCode code = format.CollectFile(file, index, files, next);
            if (code != TDiskCode::Ok) return code;
            index = next;
            continue;
        }
        if (IsDiskBodyType(type)) return TDiskCode::BodyWithoutHeader;
        if (type == btMetaBlock) {
            // A META BLOCK (a TZX group as loaded) holds its files as the
            // blocks it keeps; they go on the disk in its place, as they go
            // on tape. Collected files own their bytes, so the list read
            // from it may go when the walk is done.
            TSpectrumFile inner;
            if (LoadMetaBlockContent(file, index, depth, inner)) {
                TDiskCode code = CollectFilesOf(inner, format, files, notConvertible, depth + 1);
                if (code != TDiskCode::Ok) return code;
            } else {
                notConvertible = true;
            }
        } else if (!IsSkippedType(type)) {
            notConvertible = true;
        }
        ++index;
    }
    return TDiskCode::Ok;
}

} // namespace

TDiskCode CollectDiskFiles(const TSpectrumFile& file, const TDiskWriterFormat& format,
                           Tcollectedfilelist& files, bool& notConvertible) {
    notConvertible = false;
    if (TDiskCode code = CollectFilesOf(file, format, files, notConvertible, 0);
        code != TDiskCode::Ok)
        return code;
    if (files.HasDuplicateNames([&](const Tcommondiskfile& f) { return format.DiskNameOf(f); }))
        return TDiskCode::DuplicateFile;
    return TDiskCode::Ok;
}

namespace {

TDiskWriteOutcome Written(std::unique_ptr<Tcommondiskimage> image, bool notConvertible) {
    TDiskWriteOutcome outcome;
    outcome.code = image->SaveImage(outcome.bytes);
    if (outcome.code != TDiskCode::Ok) return Failed(outcome.code);
    outcome.notConvertible = notConvertible;
    outcome.image = std::move(image);
    return outcome;
}

bool IsShortOfRoom(TDiskCode code) {
    return code == TDiskCode::NoFreeSpace || code == TDiskCode::NoFreeSlots;
}

// Files of a list that holds no disk of the format go on its smallest
// standard blank disk that holds them all.
TDiskWriteOutcome WriteOnBlankDisk(const TSpectrumFile& file, const TDiskWriterFormat& format,
                                   const Tcollectedfilelist& files, bool notConvertible) {
    std::vector<TBlankDisk> disks = format.BlankDisks();
    if (disks.empty()) return Failed(TDiskCode::MissingGeometry);
    TLayoutResult layout;
    for (const TBlankDisk& disk : disks) {
        std::unique_ptr<Tcommondiskimage> image = format.NewBlankImage(disk.geometry, file);
        if (!image || !ImageIsUsable(*image)) return Failed(TDiskCode::InternalError);
        layout = format.LayOut(*image, files);
        if (layout.code == TDiskCode::Ok) return Written(std::move(image), notConvertible);
        if (!IsShortOfRoom(layout.code)) return Failed(layout.code, layout.first, layout.second);
    }
    TDiskWriteOutcome outcome = Failed(layout.code);
    outcome.message = DoesNotFitMessage(disks.back().name, layout.code, layout.first,
                                        layout.second);
    return outcome;
}

TDiskWriteOutcome WriteImage(const TSpectrumFile& file, const TDiskWriterFormat& format,
                             TPrompt* prompt) {
    Tcollectedfilelist files;
    bool notConvertible = false;
    TDiskCode code = CollectDiskFiles(file, format, files, notConvertible);
    if (code != TDiskCode::Ok) return Failed(code);

    std::optional<TDiskGeometry> geometry = ReadGeometryBlocks(file);
    if (!geometry || !format.AcceptsGeometry(*geometry)) {
        // No disk of this format in the list: the kept image when it is one
        // of the format, else a standard blank disk.
        const auto* kept = dynamic_cast<const Tcommondiskimage*>(file.DiskImage());
        if (!kept || !format.IsOwnImage(*kept))
            return WriteOnBlankDisk(file, format, files, notConvertible);
        geometry = GeometryOf(*kept);
    }

    std::unique_ptr<Tcommondiskimage> image = ImageToWrite(file, format, *geometry, prompt, code);
    if (!image) return Failed(code);
    if (!ImageIsUsable(*image)) return Failed(TDiskCode::WriteError);

    TLayoutResult layout = format.LayOut(*image, files);
    if (layout.code != TDiskCode::Ok) return Failed(layout.code, layout.first, layout.second);
    return Written(std::move(image), notConvertible);
}

} // namespace

TDiskWriteOutcome RunDiskWriter(const TSpectrumFile& file, const TDiskWriterFormat& format,
                                TPrompt* prompt) {
    // Laying out an image allocates; running out of memory is a failed write,
    // whichever disk family is being written.
    try {
        return WriteImage(file, format, prompt);
    } catch (const std::exception&) {
        return Failed(TDiskCode::WriteError);
    }
}

TFormatResult DiskWriteResult(TDiskWriteOutcome outcome, TByteBuffer& out) {
    TFormatResult result;
    result.code = outcome.code;
    result.message = outcome.message;
    result.ok = outcome.code == TDiskCode::Ok;
    result.notConvertible = outcome.notConvertible;
    if (result.ok) {
        out = std::move(outcome.bytes);
        result.writtenImage = std::move(outcome.image);
    }
    return result;
}
