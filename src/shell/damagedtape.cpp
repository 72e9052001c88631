// SPDX-License-Identifier: GPL-3.0-or-later
#include "damagedtape.h"

#include "fileio.h"
#include "openfile.h"

#include "formats/archive/compressedfile.h"
#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "model/blocktypes.h"
#include "model/crc32.h"
#include "model/filetypes.h"
#include "model/loadbudget.h"
#include "model/textnumbers.h"

#include <algorithm>
#include <vector>

namespace {

bool IsTapeType(TFileTypeId type) {
    return IsValidFileType(type) && (FileTypeEntry(type).mask & (fcTape | fcMicrodrive)) != 0;
}

int CountBlocks(const TSpectrumFile& file) {
    int count = 0;
    for (int row = 0; row < file.Count(); ++row)
        if (!FileInformationTypes().Contains(file.GetBlockType(row))) ++count;
    return count;
}

// Reads bytes as type into file (cleared first), keeping whatever the reader
// appended before it stopped; the blocks read, information items not counted.
int ReadBlocksBeforeError(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                          const std::string& fileName, TFileTypeId type, const TOptions& options) {
    file.Clear();
    TFileReader reader = ReaderOf(type);
    TReadRequest request;
    request.bytes = bytes;
    request.fileName = fileName;
    request.fileType = type;
    request.crcText = HexText(Crc32(bytes), 8);
    request.fileSize = static_cast<std::int64_t>(bytes.size());
    request.options = LoadOptionsOf(options);
    request.options.showMessages = false;
    {
        TUpdateGuard guard(file);
        // The reader's own failure is expected here; what it appended stays,
        // as it does when the load runs out of its memory budget.
        TLoadScope budget;
        try {
            reader(file, request);
        } catch (const TLoadBudgetExceeded&) {
        }
    }
    return CountBlocks(file);
}

} // namespace

TRecoveredTape RecoverBlocksBeforeError(TSpectrumFile& file, std::span<const std::uint8_t> bytes,
                                        const std::string& fileName, const TOptions& options) {
    // The types a load tries, in its order, so that a misnamed tape is read
    // as what the load took it for; a cartridge cut short no longer has the
    // size of its type, but is one by its name.
    std::vector<TFileTypeId> types = LoadTypeCandidates(fileName, bytes);
    TFileTypeId named = FileTypeOfName(fileName);
    if (std::find(types.begin(), types.end(), named) == types.end()) types.push_back(named);
    for (TFileTypeId type : types) {
        if (!IsTapeType(type) || !ReaderOf(type)) continue;
        int count = ReadBlocksBeforeError(file, bytes, fileName, type, options);
        if (count == 0) continue;
        ApplyPostLoadSteps(file, options);
        return {type, count};
    }
    file.Clear();
    return {};
}

TRecoveredTape RecoverArchiveMemberBlocks(TSpectrumFile& file, const std::string& archivePath,
                                          int memberIndex, const std::string& memberName,
                                          const TOptions& options) {
    file.Clear();
    TFileReadResult read = ReadWholeFile(archivePath, false);
    if (!read.ok) return {};
    TArchiveLimits limits;
    limits.entrySize = std::min(limits.entrySize, LoadBudgetBytes());
    TExtractedEntry member = ExtractArchiveEntry(read.bytes.Span(), memberIndex, false, limits);
    if (member.code != TArchiveExtractResult::Ok) return {};
    TLoadScope budget;
    try {
        ChargeLoad(member.data.size(), false);
    } catch (const TLoadBudgetExceeded&) {
        return {};
    }
    return RecoverBlocksBeforeError(file, member.data, EntryBaseName(memberName), options);
}

std::string KeepRecoveredBlocksQuestion(int blockCount) {
    return "Keep the " + std::to_string(blockCount) + (blockCount == 1 ? " block" : " blocks") +
           " read before the error?";
}
