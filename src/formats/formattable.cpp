// SPDX-License-Identifier: GPL-3.0-or-later
#include "formattable.h"

#include "contentchecks.h"
#include "archive/archivekinds.h"
#include "builders/headerconversion.h"
#include "disk/dskimage.h"
#include "tape/tzxblocks.h"
#include "basic/basformat.h"
#include "basic/basinformat.h"
#include "basic/documentformat.h"
#include "basic/pokformat.h"
#include "disk/dskformat.h"
#include "picture/chxformat.h"
#include "picture/kolformat.h"
#include "picture/kotformat.h"
#include "picture/picturefile.h"
#include "picture/screenfile.h"
#include "picture/sevformat.h"
#include "picture/tileformat.h"
#include "disk/dskwriter.h"
#include "disk/mgtformat.h"
#include "disk/mgtwriter.h"
#include "disk/trdformat.h"
#include "disk/trdwriter.h"
#include "snapshot/achformat.h"
#include "snapshot/prgformat.h"
#include "snapshot/rawformat.h"
#include "snapshot/semformat.h"
#include "snapshot/sitformat.h"
#include "snapshot/snaformat.h"
#include "snapshot/snpformat.h"
#include "snapshot/sltformat.h"
#include "snapshot/snxformat.h"
#include "snapshot/spformat.h"
#include "snapshot/szxformat.h"
#include "snapshot/z80format.h"
#include "snapshot/zxformat.h"
#include "tape/cswformat.h"
#include "tape/lmfformat.h"
#include "tape/mdrformat.h"
#include "tape/pzxformat.h"
#include "tape/tapformat.h"
#include "tape/tzxreader.h"
#include "tape/tzxwriter.h"
#include "tape/warajevoformat.h"
#include "audio/tapeaudioformat.h"

namespace {

// A .dsk file of exactly this many bytes is read as an IMG image instead.
constexpr std::size_t kPlusDImageSize = 819200;

} // namespace

// The table is built once on the first call and shared. FindFormat returns a type's first row, and
// FileTypesByContent and SaveAsFileTypes walk the rows in this order. After the content check come
// the signatures, the header family and, for archive kinds, a description led by the kind's name.
// The three hobeta rows share one reader and writer. ftNone rows are archive kinds with no file
// type, found only through their signatures or checks. Rows with a null writer are read-only, and
// archive rows have neither reader nor writer.
const std::vector<TFormatDescriptor>& FormatTable() {
    // One line per format: file type, reader, writer, content check. Content
    // checks are tried in this order when a name leads to the wrong reader.
    static const std::vector<TFormatDescriptor> table = {
        {ftTzx, ReadTzxFile, WriteTzxFile, LooksLikeTzxTape, {kTzxSignature}, hfTape},
        {ftPzx, ReadPzxFile, WritePzxFile, LooksLikePzxTape, {kPzxSignature}, hfTape},
        {ftCsw, ReadCswFile, WriteCswFile, LooksLikeCswRecording, {kCswSignature}, hfTape},
        {ftLmf, ReadLmfFile, WriteLmfFile, LooksLikeMetaFile, {kMetaFileSignature}},
        {ftPng, ReadPictureFileRequest, nullptr, LooksLikePngPicture},
        {ftGif, ReadPictureFileRequest, nullptr, LooksLikeGifPicture},
        {ftJpg, ReadPictureFileRequest, nullptr, LooksLikeJpegPicture},
        {ftBmp, ReadPictureFileRequest, nullptr, LooksLikeBmpPicture},
        {ftSev, ReadSevFileRequest, WriteSevFileRequest, LooksLikeSevPicture, {kSevSignature}},
        {ftChx, ReadChxFileRequest, WriteChxFileRequest, LooksLikeChxCharacters, {kChxSignature}},
        {ftKol, ReadKolFileRequest, WriteKolFileRequest, LooksLikeKolPicture},
        {ftKot, ReadKotFileRequest, WriteKotFileRequest, LooksLikeKotMap},
        {ftSzx, ReadSzxFile, nullptr, LooksLikeSzxSnapshot, {kSzxSignature}},
        {ftZ80, ReadZ80File, nullptr, LooksLikeZ80Snapshot},
        {ftSem, ReadSemFile, nullptr, LooksLikeSemSnapshot, {kSemSignature}},
        {ftSp, ReadSpFile, nullptr, LooksLikeSpSnapshot},
        {ftWarajevo, ReadWarajevoFile, nullptr, LooksLikeWarajevoTape, {}, hfTape},
        {ftTap, ReadTapFile, WriteTapFile, LooksLikeTapTape, {}, hfTape},
        {ftDsk, ReadDskFile, WriteDskFile, LooksLikeDskImage,
         {kStandardDskSignature, kExtendedDskSignature}, hfDsk},
        {ftTrd, ReadTrdFile, WriteTrdFile, LooksLikeTrdImage, {}, hfTrd},
        {ftScl, ReadSclFile, WriteSclFile, LooksLikeSclArchive, {kSclSignature}, hfTrd},
        {ftHobetaBasic, ReadHobetaFile, WriteHobetaFile, LooksLikeHobetaBasic, {}, hfTrd},
        {ftHobetaCode, ReadHobetaFile, WriteHobetaFile, LooksLikeHobetaCode, {}, hfTrd},
        {ftHobetaData, ReadHobetaFile, WriteHobetaFile, LooksLikeHobetaData, {}, hfTrd},
        {ftMgt, ReadMgtFile, WriteMgtFile, nullptr, {}, hfMgt},
        {ftImg, ReadImgFile, WriteImgFile, nullptr, {}, hfMgt},
        {ftSna, ReadSnaFile, WriteSnaFile, LooksLikeSnaSnapshot},
        {ftMdr, ReadMdrFile, nullptr, LooksLikeMicrodriveCartridge, {}, hfMicrodrive},
        {ftSlt, ReadSltFile, nullptr, nullptr},
        {ftAch, ReadAchFile, nullptr, nullptr},
        {ftSit, ReadSitFile, nullptr, nullptr},
        {ftSnp, ReadSnpFile, nullptr, nullptr},
        {ftPrg, ReadPrgFile, nullptr, nullptr},
        {ftZx, ReadZxFile, nullptr, nullptr},
        {ftRaw, ReadRawFile, nullptr, nullptr},
        {ftSnx, ReadSnxFile, nullptr, nullptr},
        {ftText, ReadDocumentFile, nullptr, nullptr},
        {ftPok, ReadPokFile, nullptr, nullptr},
        {ftBsc, ReadBscFile, WriteBscFile, nullptr},
        {ftBsd, ReadBsdFile, nullptr, nullptr},
        {ftBas, ReadBasFile, WriteBasFile, nullptr},
        {ftQol, ReadDocumentFile, nullptr, nullptr},
        {ftQry, ReadDocumentFile, nullptr, nullptr},
        {ftQpd, ReadDocumentFile, nullptr, nullptr},
        // Screen files are known by their size alone, which fits too many
        // other files: they are read by name only.
        {ftScr, ReadScrFile, WriteScrFile, nullptr},
        {ftMlt, ReadMltFile, WriteMltFile, nullptr},
        {ftIfli, ReadIfliFile, nullptr, nullptr},
        // Tiles have no header: any file is a run of tiles.
        {ftCtile, ReadCtileFile, nullptr, nullptr},
        {ftBtile, ReadBtileFile, nullptr, nullptr},
        {ftWtile, ReadWtileFile, nullptr, nullptr},
        {ftWav, ReadTapeAudioFile, WriteTapeAudioFile, LooksLikeTapeAudio, {}, hfTape},
        // Archive kinds: looked into, not read. A kind is told by its
        // signatures or its content check, the first of the table that fits.
        {ftZip, nullptr, nullptr, nullptr, {kZipSignature, kEmptyZipSignature}, hfNone,
         {"ZIP", true, false, {}, {"application/zip"}}},
        // Java, Quake and web archives are ZIP archives by another name.
        {ftJar, nullptr, nullptr, nullptr, {}, hfNone,
         {"JAR", true, false, {}, {"application/x-java-archive"}}},
        {ftPk3, nullptr, nullptr, nullptr, {}, hfNone, {"PK3", true}},
        {ftWar, nullptr, nullptr, nullptr, {}, hfNone, {"WAR", true}},
        {ftRar, nullptr, nullptr, nullptr, {kRarSignature}, hfNone,
         {"RAR", true, false, {}, {"application/vnd.rar", "application/x-rar"}}},
        {ftNone, nullptr, nullptr, nullptr, {kSevenZipSignature}, hfNone,
         {"7z", true, false, {"7z"}, {"application/x-7z-compressed"}}},
        {ftLzh, nullptr, nullptr, LooksLikeLzhArchive, {}, hfNone,
         {"LZH", true, false, {}, {"application/x-lzh-compressed"}}},
        {ftLha, nullptr, nullptr, nullptr, {}, hfNone, {"LHA", true, false, {}, {"application/x-lha"}}},
        {ftCab, nullptr, nullptr, nullptr, {kCabSignature}, hfNone,
         {"CAB", true, false, {}, {"application/vnd.ms-cab-compressed"}}},
        {ftNone, nullptr, nullptr, nullptr, {kAsciiCpioSignature}, hfNone,
         {"cpio", true, false, {"cpio"}, {"application/x-cpio"}}},
        {ftTar, nullptr, nullptr, LooksLikeTarArchive, {}, hfNone,
         {"TAR", true, false, {}, {"application/x-tar"}}},
        {ftTgz, nullptr, nullptr, nullptr, {}, hfNone,
         {"TGZ", true, false, {}, {"application/x-compressed-tar"}}},
        {ftTbz, nullptr, nullptr, nullptr, {}, hfNone,
         {"TBZ", true, false, {"tbz2"}, {"application/x-bzip-compressed-tar"}}},
        {ftNone, nullptr, nullptr, nullptr, {}, hfNone,
         {"TXZ", true, false, {"txz"}, {"application/x-xz-compressed-tar"}}},
        {ftNone, nullptr, nullptr, nullptr, {}, hfNone,
         {"TZST", true, false, {"tzst"}, {"application/x-zstd-compressed-tar"}}},
        // Single files packed alone (a TAR among them, as game.tar.gz).
        {ftGz, nullptr, nullptr, nullptr, {kGzipSignature}, hfNone,
         {"GZ", true, true, {}, {"application/gzip", "application/x-spectrum-compressed"}}},
        {ftBz, nullptr, nullptr, nullptr, {}, hfNone, {"BZ", true, true}},
        {ftBz2, nullptr, nullptr, nullptr, {kBzip2Signature}, hfNone,
         {"BZ2", true, true, {}, {"application/x-bzip2", "application/x-spectrum-compressed-bz2"}}},
        {ftNone, nullptr, nullptr, nullptr, {kXzSignature}, hfNone,
         {"XZ", true, true, {"xz"}, {"application/x-xz"}}},
        {ftNone, nullptr, nullptr, nullptr, {}, hfNone,
         {"LZMA", true, true, {"lzma"}, {"application/x-lzma"}}},
        {ftNone, nullptr, nullptr, nullptr, {kZstdSignature}, hfNone,
         {"zstd", true, true, {"zst"}, {"application/zstd"}}},
        {ftZ, nullptr, nullptr, nullptr, {kCompressSignature}, hfNone,
         {"Z", true, true, {}, {"application/x-compress"}}},
        {ftUue, nullptr, nullptr, LooksLikeUuencodedFile, {}, hfNone,
         {"UUE", true, true, {}, {"text/x-uuencode"}}},
        {ftUu, nullptr, nullptr, nullptr, {}, hfNone, {"UU", true, true}},
        // Kinds the archive library does not read: recognised, to say so.
        {ftArj, nullptr, nullptr, nullptr, {kArjSignature}, hfNone, {"ARJ"}},
        {ftAce, nullptr, nullptr, LooksLikeAceArchive, {}, hfNone, {"ACE"}},
        {ftArc, nullptr, nullptr, nullptr, {}, hfNone, {"ARC"}},
        {ftPak, nullptr, nullptr, nullptr, {}, hfNone, {"PAK"}},
        {ftZoo, nullptr, nullptr, LooksLikeZooArchive, {}, hfNone, {"ZOO"}},
        {ftBh, nullptr, nullptr, nullptr, {}, hfNone, {"Black Hole"}},
        {ftZtv, nullptr, nullptr, nullptr, {}, hfNone, {"ZTV"}},
        {ftEnc, nullptr, nullptr, nullptr, {}, hfNone, {"ENC"}},
        {ftMbf, nullptr, nullptr, nullptr, {}, hfNone, {"MBF"}},
        {ftMim, nullptr, nullptr, nullptr, {}, hfNone, {"MIME"}},
        {ftXxe, nullptr, nullptr, nullptr, {}, hfNone, {"XXE"}},
        {ftZap, nullptr, nullptr, nullptr, {}, hfNone, {"ZAP"}},
        {ftPkUnderscore, nullptr, nullptr, nullptr, {}, hfNone, {"PK_"}},
    };
    // The vector is static, so the pointers FindFormat returns into it stay valid for the rest of
    // the program.
    return table;
}

// A linear search over the table where the first match wins; a type with no row gives null.
const TFormatDescriptor* FindFormat(TFileTypeId fileType) {
    // Archive kinds without a type of their own are no file type's format.
    if (fileType == ftNone) return nullptr;
    for (const TFormatDescriptor& format : FormatTable())
        if (format.fileType == fileType) return &format;
    return nullptr;
}

// This and the lookups below give a null function, or hfNone, when the type has no row, so callers
// need not check FindFormat first.
TFileReader ReaderOf(TFileTypeId fileType) {
    const TFormatDescriptor* format = FindFormat(fileType);
    return format ? format->reader : nullptr;
}

int HeaderFamilyOfFileType(TFileTypeId fileType) {
    const TFormatDescriptor* format = FindFormat(fileType);
    return format ? format->headerFamily : hfNone;
}

TFileWriter WriterOf(TFileTypeId fileType) {
    const TFormatDescriptor* format = FindFormat(fileType);
    return format ? format->writer : nullptr;
}

// A type is writable only when its row has a writer; rows such as PNG or Z80, whose writer is
// null, are not.
bool IsWritableFileType(TFileTypeId fileType) {
    return WriterOf(fileType) != nullptr;
}

// Computed once from the table: every type whose row has a writer, each held once in the set.
const TFileTypeSet& SaveAsFileTypes() {
    static const TFileTypeSet types = [] {
        TFileTypeSet writable;
        for (const TFormatDescriptor& format : FormatTable())
            if (format.writer) writable.insert(format.fileType);
        return writable;
    }();
    return types;
}

// The name's own type wins. Otherwise a two-character extension starting with "$", as "$C", is
// taken for a hobeta file and dispatched as ftHobetaCode, whose reader is the one every hobeta row
// uses.
TFileTypeId DispatchTypeOfName(std::string_view fileName) {
    TFileTypeId type = FileTypeOfName(fileName);
    if (type != ftNone) return type;
    std::string extension = ExtensionOfName(fileName);
    constexpr std::size_t kHobetaExtensionLength = 2; // "$" and the type letter
    return extension.size() == kHobetaExtensionLength && extension[0] == '$' ? ftHobetaCode
                                                                             : ftNone;
}

// Corrects a type taken from the name by looking at the bytes. A TAP holding a Warajevo tape
// becomes ftWarajevo, an MDR whose size gives no sector count becomes ftNone, and a DSK of exactly
// kPlusDImageSize bytes becomes ftImg. Every other type passes through.
TFileTypeId ResolveLoadType(TFileTypeId typeFromName, std::span<const std::uint8_t> bytes) {
    switch (typeFromName) {
    case ftTap:
        return LooksLikeWarajevoTape(bytes) ? ftWarajevo : ftTap;
    case ftMdr:
        // By size alone: a damaged sector header does not stop the reader.
        return MdrSectorCount(bytes.size()) != 0 ? ftMdr : ftNone;
    case ftDsk:
        return bytes.size() == kPlusDImageSize ? ftImg : ftDsk;
    default:
        return typeFromName;
    }
}

// Lists every type whose content check accepts the bytes, in table order. Rows without a reader
// are skipped, so archive kinds with checks, such as LZH or TAR, are never listed here.
std::vector<TFileTypeId> FileTypesByContent(std::span<const std::uint8_t> bytes) {
    std::vector<TFileTypeId> types;
    for (const TFormatDescriptor& format : FormatTable())
        if (format.reader && format.contentCheck && format.contentCheck(bytes))
            types.push_back(format.fileType);
    return types;
}

// A picture type is one read by ReadPictureFileRequest, which in the table means the PNG, GIF,
// JPEG and BMP rows. ftNone is excluded first.
bool IsPictureFileType(TFileTypeId fileType) {
    return fileType != ftNone && ReaderOf(fileType) == ReadPictureFileRequest;
}
