#include "blocktypes.h"

#include "textnumbers.h"

namespace {
const TBlockTypeFormat kBlockTypeTable[kBlockTypeCount] = {
#define BLOCK_TYPE(number, identifier, name, info) {name, info},
#include "blocktypetable.inc"
#undef BLOCK_TYPE
};
} // namespace

bool IsValidBlockType(int type) { return type >= 0 && type <= kMaxBlockType; }

TBlockTypeFormat BlockTypeFormatParts(int type) {
    if (!IsValidBlockType(type)) return {nullptr, nullptr};
    return kBlockTypeTable[type];
}

std::string BlockTypeFormat(int type) {
    TBlockTypeFormat parts = BlockTypeFormatParts(type);
    if (!parts.name) return {};
    std::string format = parts.name;
    if (parts.info) {
        format += '\0';
        format += parts.info;
    }
    return format;
}

bool BlockTypeHasFormat(int type) { return BlockTypeFormatParts(type).name != nullptr; }

TBlockTypeSet::TBlockTypeSet(std::initializer_list<int> members) {
    for (int type : members)
        if (IsValidBlockType(type)) bits_[type / 64] |= 1ULL << (type % 64);
}

TBlockTypeSet TBlockTypeSet::Range(int first, int last) {
    TBlockTypeSet set;
    for (int type = first; type <= last; ++type)
        if (IsValidBlockType(type)) set.bits_[type / 64] |= 1ULL << (type % 64);
    return set;
}

TBlockTypeSet TBlockTypeSet::operator+(const TBlockTypeSet& other) const {
    TBlockTypeSet set = *this;
    for (int i = 0; i < 5; ++i) set.bits_[i] |= other.bits_[i];
    return set;
}

bool TBlockTypeSet::Contains(int type) const {
    return IsValidBlockType(type) && (bits_[type / 64] >> (type % 64)) & 1ULL;
}

const TBlockTypeSet& ProgramHeaderTypes() {
    static const TBlockTypeSet set{1, 133, 160, 127, 257};
    return set;
}
const TBlockTypeSet& ProgramLineHeaderTypes() {
    static const TBlockTypeSet set{2, 134, 161, 128, 258};
    return set;
}
const TBlockTypeSet& CodeHeaderTypes() {
    static const TBlockTypeSet set{5, 137, 164, 131, 261, 262};
    return set;
}
const TBlockTypeSet& ScreenHeaderTypes() {
    static const TBlockTypeSet set{6, 138, 165, 132, 263, 270};
    return set;
}
const TBlockTypeSet& FileHeaderTypes() {
    static const TBlockTypeSet set =
        ProgramHeaderTypes() + ProgramLineHeaderTypes() + CodeHeaderTypes() + ScreenHeaderTypes();
    return set;
}
const TBlockTypeSet& AdditionTypes() {
    static const TBlockTypeSet set{66, 23};
    return set;
}
const TBlockTypeSet& ScreenDataTypes() {
    static const TBlockTypeSet set{10, 65, 279, 283, 285};
    return set;
}
const TBlockTypeSet& JoinableTypes() {
    static const TBlockTypeSet set{38, 47, 49, 53, 54, 55, 61, 252, 265, 266, 244, 247};
    return set;
}
const TBlockTypeSet& TapeBlockTypes() {
    static const TBlockTypeSet set = TBlockTypeSet::Range(1, 6) + TBlockTypeSet::Range(8, 22) +
                                     TBlockTypeSet{75};
    return set;
}
const TBlockTypeSet& ModifiableTypes() {
    static const TBlockTypeSet set =
        TBlockTypeSet::Range(1, 6) + TBlockTypeSet{75} + TBlockTypeSet::Range(9, 23) +
        TBlockTypeSet::Range(35, 57) + TBlockTypeSet::Range(59, 66) +
        TBlockTypeSet::Range(133, 141) + TBlockTypeSet::Range(160, 167) +
        TBlockTypeSet{142, 154, 155, 156, 242, 249, 250} + TBlockTypeSet::Range(252, 255) +
        TBlockTypeSet::Range(243, 248) + TBlockTypeSet::Range(257, 266) +
        TBlockTypeSet{270, 267, 271, 273, 272} + TBlockTypeSet::Range(86, 92) +
        TBlockTypeSet{100, 277, 279, 282, 283, 284, 293, 285, 286, 159} +
        TBlockTypeSet::Range(289, 292);
    return set;
}
const TBlockTypeSet& UnusedTypes() {
    static const TBlockTypeSet set = [] {
        TBlockTypeSet unused;
        for (int type = 0; type < kBlockTypeCount; ++type)
            if (!BlockTypeHasFormat(type)) unused = unused + TBlockTypeSet{type};
        return unused;
    }();
    return set;
}

const TBlockTypeSet& FileInformationTypes() {
    static const TBlockTypeSet set{btFileType, btFileInfo, btVersionInfo};
    return set;
}

int PictureTypeCode(std::string_view text) {
    static const char* const kNames[] = {"GIF", "JPG", "BMP", "KOL", "PNG", "SEV", "KOT"};
    std::string upper = AsciiUpperCase(text);
    for (int i = 0; i < 7; ++i)
        if (upper == kNames[i]) return i + 1;
    return 0;
}

int RamPageBlockType(int page) {
    if (page < 0 || page > btRamPage63 - btRamPage8 + 8) return -1;
    return page < 8 ? btRamPage0 + page : btRamPage8 + page - 8;
}

int RamPageOfBlockType(int type) {
    if (type >= btRamPage0 && type <= btRamPage7) return type - btRamPage0;
    if (type >= btRamPage8 && type <= btRamPage63) return type - btRamPage8 + 8;
    return -1;
}
