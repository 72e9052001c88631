// SPDX-License-Identifier: GPL-3.0-or-later
#include "blocktypes.h"

#include "textnumbers.h"

#include <array>

namespace {
// Each row of the included table is kept as its name and info only. The array is indexed by type
// number, so the rows must be listed in number order, and a row with a null name marks a type
// without a format.
const TBlockTypeFormat kBlockTypeTable[kBlockTypeCount] = {
#define BLOCK_TYPE(number, identifier, name, info) {name, info},
#include "blocktypetable.inc"
#undef BLOCK_TYPE
};
} // namespace

// This is the one range check the file relies on: 0 through kMaxBlockType (293). Negatives and 294
// upward are refused, and every lookup below tests this before indexing.
bool IsValidBlockType(int number) {
    return number >= 0 && number <= kMaxBlockType;
}

// Out-of-range numbers such as 300 or -1 collapse to btNone, while 5 comes back as type 5
// unchanged.
TBlockTypeId BlockTypeOfNumber(int number) {
    return IsValidBlockType(number) ? static_cast<TBlockTypeId>(number) : btNone;
}

// An invalid type gives the same pair of nulls as a table row without a format, so callers need no
// separate check.
TBlockTypeFormat BlockTypeFormatParts(TBlockTypeId type) {
    if (!IsValidBlockType(type)) return {nullptr, nullptr};
    return kBlockTypeTable[type];
}

// The array is built once, on the first call, under the language's guarantee for local statics,
// and each call returns a reference into it. Invalid types go to the extra last slot, which stays
// empty, so they also get a valid reference.
const std::string& BlockTypeFormat(TBlockTypeId type) {
    // Made once: the format is asked for each time a block's values are read or made.
    static const std::array<std::string, kBlockTypeCount + 1> formats = [] {
        std::array<std::string, kBlockTypeCount + 1> made; // the last: no format
        for (int number = 0; number < kBlockTypeCount; ++number) {
            TBlockTypeFormat parts = kBlockTypeTable[number];
            // A type without a name keeps the empty string, the same as the extra slot.
            if (!parts.name) continue;
            made[static_cast<std::size_t>(number)] = parts.name;
            if (parts.info) {
                // The zero character marks where the name ends and the info begins; std::string
                // keeps it as an ordinary character, so size() counts both parts.
                made[static_cast<std::size_t>(number)] += '\0';
                made[static_cast<std::size_t>(number)] += parts.info;
            }
        }
        return made;
    }();
    return formats[IsValidBlockType(type) ? static_cast<std::size_t>(type) : kBlockTypeCount];
}

bool BlockTypeHasFormat(TBlockTypeId type) {
    return BlockTypeFormatParts(type).name != nullptr;
}

// Type t lives at bit t % 64 of word t / 64, and five 64-bit words cover 320 numbers, enough for
// the 294 types. Members outside the valid range are dropped without notice.
TBlockTypeSet::TBlockTypeSet(std::initializer_list<TBlockTypeId> members) {
    for (int type : members)
        if (IsValidBlockType(type)) bits_[type / 64] |= 1ULL << (type % 64);
}

// Both ends are included by enum number, so every type numbered between them joins the set. With
// first above last, the set stays empty.
TBlockTypeSet TBlockTypeSet::Range(TBlockTypeId first, TBlockTypeId last) {
    TBlockTypeSet set;
    for (int type = first; type <= last; ++type)
        if (IsValidBlockType(type)) set.bits_[type / 64] |= 1ULL << (type % 64);
    return set;
}

// This is a union taken word by word, and neither operand is changed.
TBlockTypeSet TBlockTypeSet::operator+(const TBlockTypeSet& other) const {
    TBlockTypeSet set = *this;
    for (int i = 0; i < 5; ++i) set.bits_[i] |= other.bits_[i];
    return set;
}

// The validity test runs first, so a bad type yields false rather than reading past the five
// words.
bool TBlockTypeSet::Contains(TBlockTypeId type) const {
    return IsValidBlockType(type) && (bits_[type / 64] >> (type % 64)) & 1ULL;
}

// Each named set is a function-local static, built on the first call and then shared by reference.
const TBlockTypeSet& ProgramHeaderTypes() {
    static const TBlockTypeSet set{btProgramHeader, btPlus3ProgramHeader, btTrDosProgramHeader,
                                   btMicrodriveProgramHeader, btMgtProgramHeader};
    return set;
}
const TBlockTypeSet& ProgramLineHeaderTypes() {
    static const TBlockTypeSet set{btProgramLineHeader, btPlus3ProgramLineHeader,
                                   btTrDosProgramLineHeader, btMicrodriveProgramLineHeader,
                                   btMgtProgramLineHeader};
    return set;
}
const TBlockTypeSet& CodeHeaderTypes() {
    static const TBlockTypeSet set{btCodeHeader,      btPlus3CodeHeader,
                                   btTrDosCodeHeader, btMicrodriveCodeHeader,
                                   btMgtCodeHeader,   btMgtAutostartCodeHeader};
    return set;
}
const TBlockTypeSet& ScreenHeaderTypes() {
    static const TBlockTypeSet set{btScreenHeader,      btPlus3ScreenHeader,
                                   btTrDosScreenHeader, btMicrodriveScreenHeader,
                                   btMgtScreenHeader,   btMgtAutostartScreenHeader};
    return set;
}
// It is built from the four sets above, and these calls create them if they are not yet made.
const TBlockTypeSet& FileHeaderTypes() {
    static const TBlockTypeSet set =
        ProgramHeaderTypes() + ProgramLineHeaderTypes() + CodeHeaderTypes() + ScreenHeaderTypes();
    return set;
}
const TBlockTypeSet& AdditionTypes() {
    static const TBlockTypeSet set{btTurboDataAddition, btPureDataAddition};
    return set;
}
const TBlockTypeSet& ScreenDataTypes() {
    static const TBlockTypeSet set{btScreenSection, btScreenWithBorder, btTimexHiColourScreen,
                                   btTimexHiColourScreenMlt, btPixelsData};
    return set;
}
const TBlockTypeSet& JoinableTypes() {
    static const TBlockTypeSet set{btPulseSequence,  btCallBlock,         btSelectBlock,
                                   btArchiveInfo,    btHardwareInfo,      btEmulationInfo,
                                   btTrainerPoke,    btPulseTextSequence, btMgtSnp48Header,
                                   btMgtSp128Header, btPilotSyncSymbol,   btDataSymbol};
    return set;
}
// The ranges follow enum numbering, so any type numbered between the bounds is included.
const TBlockTypeSet& TapeBlockTypes() {
    static const TBlockTypeSet set = TBlockTypeSet::Range(btProgramHeader, btScreenHeader) +
                                     TBlockTypeSet::Range(btBrokenHeader, btFragmentData) +
                                     TBlockTypeSet{btCustomHeader};
    return set;
}
const TBlockTypeSet& TapeHeaderTypes() {
    static const TBlockTypeSet set = TBlockTypeSet::Range(btProgramHeader, btScreenHeader) +
                                     TBlockTypeSet{btCustomHeader, btBrokenHeader};
    return set;
}
// BlockSoundness reports these types as failing for blocks that have no origin.
const TBlockTypeSet& BrokenChecksumTypes() {
    static const TBlockTypeSet set{btBrokenHeader, btBrokenStandardData, btBrokenCustomData,
                                   btPlus3BrokenHeader};
    return set;
}
// The set is made of ranges and single types by enum number, so a type numbered inside one of the
// ranges becomes modifiable with no change here.
const TBlockTypeSet& ModifiableTypes() {
    static const TBlockTypeSet set =
        TBlockTypeSet::Range(btProgramHeader, btScreenHeader) + TBlockTypeSet{btCustomHeader} +
        TBlockTypeSet::Range(btFirstSection, btPureDataAddition) +
        TBlockTypeSet::Range(btTapePause, btSnapshotData) +
        TBlockTypeSet::Range(btPokeTrainerList, btTurboDataAddition) +
        TBlockTypeSet::Range(btPlus3ProgramHeader, btPlus3Headerless) +
        TBlockTypeSet::Range(btTrDosProgramHeader, btTrDosPrintHeader) +
        TBlockTypeSet{btExtendedData, btImageFormat,    btColorCharMap, btTransparentCharMap,
                      btCswRecording, btSetSignalLevel, btDescription} +
        TBlockTypeSet::Range(btPulseTextSequence, btBrowsePoint) +
        TBlockTypeSet::Range(btGeneralizedPilotSync, btGeneralizedDataStream) +
        TBlockTypeSet::Range(btMgtProgramHeader, btMgtSp128Header) +
        TBlockTypeSet{btMgtAutostartScreenHeader, btMgtOpentypeHeader, btMgtExecuteHeader,
                      btMgtCreateHeader, btMgtDirectoryHeader} +
        TBlockTypeSet::Range(btRegisters, btIff2) + TBlockTypeSet{btPort7FFD,
                                                                  btUlaPlusPalette,
                                                                  btTimexHiColourScreen,
                                                                  btBifrostCtile,
                                                                  btTimexHiColourScreenMlt,
                                                                  btNirvanaBtile,
                                                                  btNirvanaWtile,
                                                                  btPixelsData,
                                                                  btFileContent,
                                                                  btMetaBlock} +
        TBlockTypeSet::Range(btMsxHeader, btExceptionRuleBlock);
    return set;
}
const TBlockTypeSet& DataBodyTypes() {
    static const TBlockTypeSet types = TBlockTypeSet::Range(btFirstSection, btFragmentData) +
                                       TBlockTypeSet{btExtendedData, btExtendedFragmentData};
    return types;
}

// The set holds every number 0..293 whose table row has no name. The union is rebuilt on each hit,
// but this happens only once, because the result is kept.
const TBlockTypeSet& UnusedTypes() {
    static const TBlockTypeSet set = [] {
        TBlockTypeSet unused;
        for (int type = 0; type < kBlockTypeCount; ++type)
            if (!BlockTypeHasFormat(BlockTypeOfNumber(type)))
                unused = unused + TBlockTypeSet{BlockTypeOfNumber(type)};
        return unused;
    }();
    return set;
}

const TBlockTypeSet& FileInformationTypes() {
    static const TBlockTypeSet set{btFileType, btFileInfo, btVersionInfo};
    return set;
}

// The text is upper-cased and then matched against the seven names, and the code is the position
// plus one. For example, "png" becomes "PNG" at position 4 and gives 5; empty or unknown text
// gives 0.
int PictureTypeCode(std::string_view text) {
    static const char* const kNames[] = {"GIF", "JPG", "BMP", "KOL", "PNG", "SEV", "KOT"};
    std::string upper = AsciiUpperCase(text);
    for (int i = 0; i < 7; ++i)
        if (upper == kNames[i]) return i + 1;
    return 0;
}

TBlockTypeId RamPageBlockType(int page) {
    // The upper bound is the highest page the two runs hold: 8 low pages, then the run from
    // btRamPage8 to btRamPage63.
    if (page < 0 || page > btRamPage63 - btRamPage8 + 8) return btNone;
    // Page 3 maps to btRamPage0 + 3 and page 10 to btRamPage8 + 2; BlockTypeOfNumber then checks
    // the result.
    return BlockTypeOfNumber(page < 8 ? btRamPage0 + page : btRamPage8 + page - 8);
}

// This is the inverse of RamPageBlockType: btRamPage8 + 2 gives 10, btRamPage0 + 3 gives 3, and
// any other type gives -1.
int RamPageOfBlockType(TBlockTypeId type) {
    if (type >= btRamPage0 && type <= btRamPage7) return type - btRamPage0;
    if (type >= btRamPage8 && type <= btRamPage63) return type - btRamPage8 + 8;
    return -1;
}
