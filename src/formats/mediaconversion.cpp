// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediaconversion.h"

#include "builders/headerconversion.h"
#include "disk/commondiskimage.h"
#include "disk/diskwriter.h"
#include "model/blocklisttext.h"
#include "model/blocktypes.h"
#include "model/blockvalues.h"
#include "model/bytereader.h"
#include "model/spectrummemory.h"
#include "model/textnumbers.h"

#include <optional>

namespace {


bool IsDiskFamily(int family) {
    return family == hfDsk || family == hfTrd || family == hfMgt;
}

// Headers only one disk system has, beside those of the translation table.
int FamilyOfDiskOnlyHeader(TBlockTypeId type) {
    switch (type) {
    case btPlus3BrokenHeader:
    case btPlus3Headerless:
        return hfDsk;
    case btTrDosPrintHeader:
        return hfTrd;
    case btMgtAutostartCodeHeader:
    case btMgtAutostartScreenHeader:
    case btMgtSnp48Header:
    case btMgtSp128Header:
    case btMgtOpentypeHeader:
    case btMgtExecuteHeader:
    case btMgtDirectoryHeader:
    case btMgtCreateHeader:
    case btMgtSamFileHeader:
        return hfMgt;
    default:
        return hfNone;
    }
}

int FamilyOfHeader(TBlockTypeId type) {
    if (std::optional<THeaderFamily> family = HeaderFamilyOf(type)) return *family;
    return FamilyOfDiskOnlyHeader(type);
}

// Blocks that describe a disk rather than hold a file.
bool DescribesDisk(TBlockTypeId type) {
    return type == btVolumeLabel || (type >= btDiskCreatorData && type <= btDiskSpecificationFat);
}

// The data that follows a header, when there is any.
int BodyLength(const TSpectrumFile& file, int index) {
    return index + 1 < file.Count() && IsDiskBodyType(file.GetBlockType(index + 1))
               ? file.GetBlockLength(index + 1)
               : -1;
}

// What a file header says, for the headers of the table and for the disk
// systems' own kinds that stand for code (a +3DOS file without a header,
// a TR-DOS print file, +D open-type and auto-start files).
std::optional<THeaderFacts> FileFactsOf(const TSpectrumFile& file, int index) {
    if (std::optional<THeaderFacts> facts = ReadHeaderFacts(file, index)) return facts;
    TBlockTypeId type = file.GetBlockType(index);
    switch (type) {
    case btPlus3Headerless:
    case btTrDosPrintHeader:
    case btMgtOpentypeHeader:
    case btMgtCreateHeader:
    case btMgtAutostartCodeHeader:
    case btMgtAutostartScreenHeader:
        break;
    default:
        return std::nullopt;
    }
    TBlockValuesResult read = file.GetBlockValues(index);
    if (!read.ok || read.values.empty()) return std::nullopt;
    const TBlockValues& v = read.values;
    const std::string name = WithoutFolder(v[0]);
    if (type == btMgtAutostartScreenHeader) {
        THeaderFacts facts = CodeFileFacts(name, 0, 0);
        facts.kind = hkScreen;
        facts.family = hfMgt;
        return facts;
    }
    if (type == btMgtAutostartCodeHeader) {
        // Name, start and length: the format shows all three.
        THeaderFacts facts = CodeFileFacts(name, v.size() > 1 ? DecimalOr(v[1], 0) : 0,
                                           v.size() > 2 ? DecimalOr(v[2], 0) : 0);
        facts.family = hfMgt;
        return facts;
    }
    THeaderFacts facts = CodeFileFacts(name, kDefaultCodeAddress, BodyLength(file, index));
    facts.family = static_cast<THeaderFamily>(FamilyOfDiskOnlyHeader(type));
    return facts;
}

// The length a header announces for its data.
int AnnouncedLength(const THeaderFacts& facts) {
    switch (facts.kind) {
    case hkProgram:
    case hkProgramLine:
        return facts.programLength + facts.variablesLength;
    case hkScreen:
        return kScreenSize;
    default:
        return facts.length;
    }
}

void AppendBlock(TSpectrumFile& to, const TSpectrumFile& from, int index, bool joinsPrevious) {
    to.AddItem(btNone, joinsPrevious && to.Count() > 0, {});
    from.CopyBlockTo(to, index, to.Count() - 1);
}

bool JoinsPrevious(const TSpectrumFile& file, int index) {
    return index > 0 && file.GetBlockNumber(index) == file.GetBlockNumber(index - 1);
}

// META BLOCKs opened into the blocks they keep, as a disk writer takes them.
void AppendOpened(TSpectrumFile& to, const TSpectrumFile& from, int depth) {
    for (int index = 0; index < from.Count(); ++index) {
        if (from.GetBlockType(index) == btMetaBlock) {
            TSpectrumFile inner;
            if (LoadMetaBlockContent(from, index, depth, inner)) {
                AppendOpened(to, inner, depth + 1);
                continue;
            }
        }
        AppendBlock(to, from, index, JoinsPrevious(from, index));
    }
}

// Whether a list saved on a tape holds anything of a disk or a microdrive.
bool HoldsOtherMedia(const TSpectrumFile& file) {
    for (int index = 0; index < file.Count(); ++index) {
        TBlockTypeId type = file.GetBlockType(index);
        int family = FamilyOfHeader(type);
        if ((family != hfNone && family != hfTape) || DescribesDisk(type)) return true;
    }
    return false;
}

class TConversion {
  public:
    TConversion(const TSpectrumFile& source, int family)
        : source_(source), family_(family), names_(family) {
        KeepMediumNames(source, family, names_);
    }

    TMediumConversion Run() {
        auto list = std::make_unique<TSpectrumFile>();
        {
            TUpdateGuard guard(*list);
            for (int index = 0; index < source_.Count();)
                index = Convert(*list, index);
        }
        TMediumConversion result;
        result.leftOut = leftOut_;
        if (changed_) result.list = std::move(list);
        return result;
    }

  private:
    // Converts the block at index and what belongs to it; the next index.
    int Convert(TSpectrumFile& out, int index) {
        const TBlockTypeId type = source_.GetBlockType(index);
        const int family = FamilyOfHeader(type);
        const bool disk = IsDiskFamily(family_);
        if (family == family_) return CopyGroup(out, index);
        if (family != hfNone) return ConvertFile(out, index);
        if (DescribesDisk(type) && !disk) {
            // A tape has no geometry or label: left behind, as the file
            // information is.
            changed_ = true;
            return index + 1;
        }
        if (disk && IsDiskBodyType(type)) return AddCodeFile(out, index);
        AppendBlock(out, source_, index, JoinsPrevious(source_, index));
        return index + 1;
    }

    // A header of the target's own system with the blocks of its group.
    int CopyGroup(TSpectrumFile& out, int index) {
        const int number = source_.GetBlockNumber(index);
        const TBlockTypeId type = source_.GetBlockType(index);
        AppendBlock(out, source_, index, false);
        int next = index + 1;
        if (type == btMgtSnp48Header || type == btMgtSp128Header) {
            // A +D snapshot takes the registers, memory and pages up to the next header.
            for (; next < source_.Count() && FamilyOfHeader(source_.GetBlockType(next)) == hfNone;
                 ++next)
                AppendBlock(out, source_, next, JoinsPrevious(source_, next));
            return next;
        }
        for (; next < source_.Count() && source_.GetBlockNumber(next) == number; ++next)
            AppendBlock(out, source_, next, true);
        // A header whose data was moved out of its group still claims it.
        if (next == index + 1 && next < source_.Count() &&
            IsDiskBodyType(source_.GetBlockType(next)) && IsDiskFamily(family_))
            AppendBlock(out, source_, next++, true);
        return next;
    }

    int ConvertFile(TSpectrumFile& out, int index) {
        changed_ = true;
        std::optional<THeaderFacts> facts = FileFactsOf(source_, index);
        const int bodyLength = BodyLength(source_, index);
        const bool hasBody = bodyLength >= 0 && facts && AnnouncedLength(*facts) == bodyLength;
        // A disk file needs its data; a tape may hold a header alone.
        if (!facts || (IsDiskFamily(family_) && !hasBody)) {
            leftOut_ = true;
            return index + 1; // data that follows becomes a file of its own
        }
        std::string reason;
        if (!ConvertHeaderBlock(source_, index, family_, names_, out, reason)) {
            leftOut_ = true;
            return index + 1;
        }
        if (!hasBody) return index + 1;
        AppendData(out, index + 1);
        return index + 2;
    }

    // Data without a header goes on a disk as a CODE file at its address.
    int AddCodeFile(TSpectrumFile& out, int index) {
        changed_ = true;
        const int length = source_.GetBlockLength(index);
        if (length > kMaxWord) {
            leftOut_ = true;
            return index + 1;
        }
        int address = source_.GetBlockAddress(index);
        if (address < 0 || address > kMaxWord) address = kDefaultCodeAddress;
        THeaderFacts facts = CodeFileFacts(
            names_.Take("", source_.GetBlockNumber(index), 'C'), address, length);
        std::string reason;
        if (!BuildHeader(facts, TranslateHeaderType(btCodeHeader, family_), out, reason)) {
            leftOut_ = true;
            return index + 1;
        }
        AppendData(out, index);
        return index + 1;
    }

    // A disk keeps a file's bytes, not the flag and checksum a tape block
    // has: data of any flag goes on it as standard data, and a flag other
    // than a data block's is lost with the tape.
    void AppendData(TSpectrumFile& out, int index) {
        const TBlockTypeId type = source_.GetBlockType(index);
        // On a tape each block is a group of its own, as tapes are read.
        if (!IsDiskFamily(family_)) {
            AppendBlock(out, source_, index, false);
            return;
        }
        if (type != btCustomData && type != btBrokenStandardData && type != btBrokenCustomData) {
            AppendBlock(out, source_, index, true);
            return;
        }
        if (type != btBrokenStandardData) leftOut_ = true;
        out.AddSharedBlock(-1, btStandardData, true, source_.GetBlockLength(index),
                           source_.GetBlockBytes(index), -1, {});
    }

    const TSpectrumFile& source_;
    int family_;
    TMediumNames names_;
    bool changed_ = false;
    bool leftOut_ = false;
};

} // namespace

void KeepMediumNames(const TSpectrumFile& file, int family, TMediumNames& names) {
    for (int index = 0; index < file.Count(); ++index) {
        if (FamilyOfHeader(file.GetBlockType(index)) != family) continue;
        TBlockValuesResult read = file.GetBlockValues(index);
        if (!read.ok || read.values.empty()) continue;
        char letter = family == hfTrd ? TrdosRecordLetter(file, index).value_or(0) : 0;
        names.Keep(read.values[0], letter);
    }
}

bool ConvertHeaderBlock(const TSpectrumFile& file, int index, int family, TMediumNames& names,
                        TSpectrumFile& out, std::string& reason) {
    std::optional<THeaderFacts> facts = FileFactsOf(file, index);
    TBlockTypeId target = facts ? HeaderTypeOfKind(facts->kind, family) : btNone;
    if (!facts || target == btNone) {
        reason = "This kind of file has no header on the target medium.";
        return false;
    }
    char letter = family == hfTrd ? TrdosLetterOf(*facts) : 0;
    facts->name = names.Take(facts->name, file.GetBlockNumber(index), letter);
    return BuildHeader(*facts, target, out, reason);
}

TMediumConversion ConvertForMedium(const TSpectrumFile& file, int family) {
    if (family != hfTape && !IsDiskFamily(family)) return {};
    // Tapes are long and mostly need nothing: a look at the types first.
    if (family == hfTape && !HoldsOtherMedia(file)) return {};
    TSpectrumFile opened;
    const TSpectrumFile* source = &file;
    bool openedAny = false;
    if (IsDiskFamily(family)) {
        for (int index = 0; index < file.Count() && !openedAny; ++index)
            openedAny = file.GetBlockType(index) == btMetaBlock;
        if (openedAny) {
            TUpdateGuard guard(opened);
            AppendOpened(opened, file, 0);
            source = &opened;
        }
    }
    TMediumConversion result = TConversion(*source, family).Run();
    if (!result.list && openedAny) {
        // Nothing converted, but the groups were opened: that list is written.
        result.list = std::make_unique<TSpectrumFile>();
        result.list->ReplaceContent(opened);
    }
    if (result.list) {
        if (const auto* kept = dynamic_cast<const Tcommondiskimage*>(file.DiskImage()))
            result.list->SetDiskImage(kept->Clone());
    }
    return result;
}
