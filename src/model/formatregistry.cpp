/*
 * Ties each file type to its reader and writer through one static table that ReaderOf and WriterOf
 * search. A type may have a reader but no writer, so it can be opened but not saved in its own
 * format. ResolveLoadType then corrects the type guessed from a file name by looking at the bytes:
 * a tap-named file may be a Warajevo tape, a microdrive file must have one exact size, and a
 * dsk-named file of the +D image size is read as ftImg.
 */
#include "formatregistry.h"

#include "filetypes.h"
#include "formats/basic/basformat.h"
#include "formats/basic/basinformat.h"
#include "formats/basic/documentformat.h"
#include "formats/basic/pokformat.h"
#include "formats/bytereader.h"
#include "formats/disk/dskformat.h"
#include "formats/disk/dskwriter.h"
#include "formats/snapshot/achformat.h"
#include "formats/snapshot/prgformat.h"
#include "formats/snapshot/rawformat.h"
#include "formats/snapshot/semformat.h"
#include "formats/snapshot/sitformat.h"
#include "formats/snapshot/snaformat.h"
#include "formats/snapshot/snpformat.h"
#include "formats/snapshot/sltformat.h"
#include "formats/snapshot/snxformat.h"
#include "formats/snapshot/spformat.h"
#include "formats/snapshot/szxformat.h"
#include "formats/snapshot/z80format.h"
#include "formats/snapshot/zxformat.h"
#include "formats/tape/cswformat.h"
#include "formats/tape/lmfformat.h"
#include "formats/tape/mdrformat.h"
#include "formats/tape/pzxformat.h"
#include "formats/tape/tapformat.h"
#include "formats/tape/tzxreader.h"
#include "formats/tape/tzxwriter.h"
#include "formats/tape/warajevoformat.h"

namespace {

// Size rules of single-size formats.
constexpr std::size_t kMicrodriveImageSize = 137923;
// A dsk-named file of exactly this many bytes is read as ftImg instead of ftDsk.
constexpr std::size_t kPlusDImageSize = 819200;

} // namespace

// The table is built once, on the first call, and kept for the life of the program. Lookups stop
// at the first entry of a type, so a second entry for the same type would never be used. Several
// types share ReadDocumentFile.
const std::vector<TFormatHandlers>& FormatHandlers() {
    // One line per format: file type, reader, writer.
    static const std::vector<TFormatHandlers> handlers = {
        {ftTap, ReadTapFile, WriteTapFile},
        {ftTzx, ReadTzxFile, WriteTzxFile},
        {ftCsw, ReadCswFile, WriteCswFile},
        {ftPzx, ReadPzxFile, WritePzxFile},
        {ftWarajevo, ReadWarajevoFile, nullptr},
        {ftMdr, ReadMdrFile, nullptr},
        {ftLmf, ReadLmfFile, WriteLmfFile},
        {ftDsk, ReadDskFile, WriteDskFile},
        {ftSna, ReadSnaFile, WriteSnaFile},
        {ftZ80, ReadZ80File, nullptr},
        {44, ReadSltFile, nullptr},
        {ftSzx, ReadSzxFile, nullptr},
        {45, ReadAchFile, nullptr},
        {46, ReadSitFile, nullptr},
        {47, ReadSnpFile, nullptr},
        {48, ReadPrgFile, nullptr},
        {49, ReadZxFile, nullptr},
        {50, ReadSpFile, nullptr},
        {51, ReadSemFile, nullptr},
        {52, ReadRawFile, nullptr},
        {53, ReadSnxFile, nullptr},
        {15, ReadDocumentFile, nullptr},
        {16, ReadPokFile, nullptr},
        {17, ReadBscFile, WriteBscFile},
        {18, ReadBsdFile, nullptr},
        {19, ReadBasFile, WriteBasFile},
        {54, ReadDocumentFile, nullptr},
        {55, ReadDocumentFile, nullptr},
        {57, ReadDocumentFile, nullptr},
    };
    return handlers;
}

// A type missing from the table, ftNone, and a listed type with no reader all give nullptr, and
// callers cannot tell these cases apart.
TFileReader ReaderOf(int fileType) {
    for (const TFormatHandlers& handlers : FormatHandlers())
        if (handlers.fileType == fileType) return handlers.reader;
    return nullptr;
}

// A listed type without a writer, such as ftZ80, gives nullptr just as an unlisted type does.
TFileWriter WriterOf(int fileType) {
    for (const TFormatHandlers& handlers : FormatHandlers())
        if (handlers.fileType == fileType) return handlers.writer;
    return nullptr;
}

// If the file is shorter than the three words, a read fails and the answer is false. For example,
// words 20, 40 and -1 in a 100-byte file pass, but a first word of 100 fails because each offset
// must be less than the size.
bool LooksLikeWarajevoTape(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    auto first = reader.I32();
    auto second = reader.I32();
    auto third = reader.I32();
    if (!first || !second || !third) return false;
    auto size = static_cast<std::int64_t>(bytes.size());
    return *third == -1 && *first >= 0 && *second >= 0 && *first < size && *second < size;
}

int ResolveLoadType(int typeFromName, std::span<const std::uint8_t> bytes) {
    switch (typeFromName) {
    case ftTap:
        return LooksLikeWarajevoTape(bytes) ? ftWarajevo : ftTap;
    // Any other size gives 0, meaning the file cannot be read; for example, 137922 bytes gives 0.
    case ftMdr:
        return bytes.size() == kMicrodriveImageSize ? ftMdr : 0;
    case ftDsk:
        return bytes.size() == kPlusDImageSize ? ftImg : ftDsk;
    // Every other type, including 0, passes through unchanged.
    default:
        return typeFromName;
    }
}
