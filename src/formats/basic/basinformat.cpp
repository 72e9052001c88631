// BSC and BSD files: a 17-byte tape header followed by its data.

#include "basinformat.h"

#include "basicblocks.h"
#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"
#include "model/spectrummemory.h"

#include <iterator>

namespace {

int ReadBasin(TSpectrumFile& file, const TReadRequest& request, TFileTypeId fileType, bool array) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, fileType, request.crcText, true, request.fileSize);
    TByteReader reader(request.bytes);
    auto header = reader.Bytes(kBasinHeaderSize);
    if (!header) return bsUnexpectedEnd;
    if (array && (*header)[0] != 1 && (*header)[0] != 2) return bsMissingArrayIndicator;
    std::size_t length = (*header)[11] | ((*header)[12] << 8);
    std::span<const std::uint8_t> data = reader.Rest();
    if (length != data.size()) return bsUnmatchingLength;
    AddStandardTapeBlock(file, StandardTapeBlock(0, *header), -1);
    // A header for no data at all stands alone.
    if (!data.empty()) AddStandardTapeBlock(file, StandardTapeBlock(255, data), -1);
    return bsOk;
}

TFormatResult ReadResult(int code) {
    TFormatResult result;
    result.code = TResultCode::OfNumber(code);
    result.ok = code == bsOk;
    result.message = BasinMessage(code);
    return result;
}

const TBlockTypeSet& CodeBodyTypes() {
    static const TBlockTypeSet types = TBlockTypeSet::Range(btFirstSection, btFragmentData) +
                                       TBlockTypeSet{btExtendedData, btExtendedFragmentData};
    return types;
}

struct TBscWriter {
    const TSpectrumFile& file;
    TByteBuffer& out;
    bool found = false;
    bool notConvertible = false;

    int Write() {
        return WalkWriterHeaders(
            file, [](int type) { return type == btCodeHeader || type == btScreenHeader; },
            [this](int& i) { return CodeSection(i); }, CodeBodyTypes(), bsBodiesWithoutHeaders,
            notConvertible);
    }

    int CodeSection(int& i) {
        if (found) return bsTooManyCodeSections;
        found = true;
        TBlockTypeId type = file.GetBlockType(i);
        std::span<const std::uint8_t> header = file.GetBlockData(i);
        if (header.size() != kBasinHeaderSize) return bsWrongHeaderSize;
        std::size_t expected = kScreenSize;
        if (type == btCodeHeader) {
            TBlockValuesResult values = file.GetBlockValues(i);
            if (!values.ok || values.values.size() < 3) return bsInternalError;
            std::optional<std::int64_t> address = ParseDecimal(values.values[1]);
            std::optional<std::int64_t> length = ParseDecimal(values.values[2]);
            if (!address || !length || *address < 0 || *address > 65535 || *length < 0 ||
                *length > 65535)
                return bsBadCodeAddress;
            expected = static_cast<std::size_t>(*length);
        }
        TBlockBody body = FindHeaderBody(file, i, CodeBodyTypes());
        if (!body.found) return bsMissingCodeBody;
        if (body.data.size() != expected) return bsByteHeaderMismatch;
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), body.data.begin(), body.data.end());
        i = body.last;
        return bsOk;
    }
};

} // namespace

std::string BasinMessage(int code) {
    static const char* const kMessages[] = {
        "",
        "Unexpected end of file!",
        "File read error!",
        "Unmatching data length!",
        "Missing array indicator in header!",
        "Basic header mismatch!",
        "Missing Basic body!",
        "Wrong header size!",
        "Internal error!",
        "Basic program too big!",
        "There are bodies without headers!",
        "Byte header mismatch!",
        "Missing CODE or SCREEN$ body!",
        "File write error!",
        "Bad CODE address or length!",
        "Too many Basic programs (max. 1 allowed)!",
        "Too many CODE sections (max. 1 allowed)!",
    };
    if (code < 0 || code >= static_cast<int>(std::size(kMessages))) return "Internal error!";
    return kMessages[code];
}

bool IsTapeFileHeaderType(int type) {
    return (type >= btProgramHeader && type <= btScreenHeader) || type == btBrokenHeader ||
           type == btCustomHeader;
}

TFormatResult ReadBscFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadResult(ReadBasin(file, request, ftBsc, false));
}

TFormatResult ReadBsdFile(TSpectrumFile& file, const TReadRequest& request) {
    return ReadResult(ReadBasin(file, request, ftBsd, true));
}

TFormatResult WriteBscFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    TFormatResult result;
    TByteBuffer bytes;
    TBscWriter writer{file, bytes};
    result.code = TResultCode::OfNumber(writer.Write());
    // Without a CODE or SCREEN$ block there is nothing to write, and an empty
    // file is no BSC file.
    if (result.code == bsOk && !writer.found) result.code = bsMissingCodeBody;
    result.ok = result.code == bsOk;
    result.message = BasinMessage(result.code.Number());
    result.notConvertible = writer.notConvertible;
    // A writer that fails writes nothing.
    if (result.ok) out.insert(out.end(), bytes.begin(), bytes.end());
    return result;
}
