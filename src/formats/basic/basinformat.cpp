// SPDX-License-Identifier: GPL-3.0-or-later
// BSC and BSD files: a 17-byte tape header followed by its data.

#include "basinformat.h"

#include "basicblocks.h"
#include "model/bytereader.h"
#include "model/codemessages.h"
#include "model/filetypes.h"
#include "model/spectrummemory.h"
#include "model/tapeheader.h"
#include "model/textnumbers.h"

#include <iterator>

namespace {

// Checks the 17-byte header against the rest of the file before adding any block. For a BSD file
// the header's first byte must be 1 or 2. For both kinds the length in bytes 11 and 12 must equal
// the remaining bytes exactly, so short and overlong files both fail.
TBasinResult ReadBasin(TSpectrumFile& file, const TReadRequest& request, TFileTypeId fileType,
                       bool array) {
    TUpdateGuard guard(file);
    // The file information goes in before any check, so it stays even when the read then fails.
    AddFileInfoItems(file, fileType, request.crcText, true, request.fileSize);
    TByteReader reader(request.bytes);
    auto header = reader.Bytes(kBasinHeaderSize);
    if (!header) return TBasinResult::UnexpectedEnd;
    if (array && (*header)[0] != 1 && (*header)[0] != 2) return TBasinResult::MissingArrayIndicator;
    // Little-endian: bytes 0x00 and 0x1B at 11 and 12 give 0x1B00, which is 6912 data bytes.
    std::size_t length = (*header)[11] | ((*header)[12] << 8);
    std::span<const std::uint8_t> data = reader.Rest();
    if (length != data.size()) return TBasinResult::UnmatchingLength;
    // The header becomes a block with flag 0 and the data a block with flag 255, each given whole.
    AddStandardTapeBlock(file, StandardTapeBlock(0, *header), -1);
    // A header for no data at all stands alone.
    if (!data.empty()) AddStandardTapeBlock(file, StandardTapeBlock(255, data), -1);
    return TBasinResult::Ok;
}

// Only Ok counts as success; every code gets its text from BasinMessage.
TFormatResult ReadResult(TBasinResult code) {
    TFormatResult result;
    result.code = code;
    result.ok = code == TBasinResult::Ok;
    result.message = BasinMessage(code);
    return result;
}

// Collects at most one CODE or SCREEN$ header and its body into out. found tells WriteBscFile
// whether one was seen, and notConvertible is filled by the header walk and reported with the
// result.
struct TBscWriter {
    const TSpectrumFile& file;
    TByteBuffer& out;
    bool found = false;
    bool notConvertible = false;

    TBasinResult Write() {
        return WalkWriterHeaders(
            file, [](int type) { return type == btCodeHeader || type == btScreenHeader; },
            [this](int& i) { return CodeSection(i); }, DataBodyTypes(),
            TBasinResult::BodiesWithoutHeaders, notConvertible);
    }

    // Called with i at a CODE or SCREEN$ header; on success i moves to the header's body, so the
    // walk goes on after it.
    TBasinResult CodeSection(int& i) {
        // found is set before any check, so a second such header always gives TooManyCodeSections.
        if (found) return TBasinResult::TooManyCodeSections;
        found = true;
        TBlockTypeId type = file.GetBlockType(i);
        std::span<const std::uint8_t> header = file.GetBlockData(i);
        if (header.size() != kBasinHeaderSize) return TBasinResult::WrongHeaderSize;
        // A SCREEN$ body must be kScreenSize bytes. A CODE body must match the length in the
        // header's third value, e.g. address 32768 and length 100 expect 100 bytes. The address is
        // only range-checked.
        std::size_t expected = kScreenSize;
        if (type == btCodeHeader) {
            TBlockValuesResult values = file.GetBlockValues(i);
            if (!values.ok || values.values.size() < 3) return TBasinResult::InternalError;
            std::optional<std::int64_t> address = ParseDecimal(values.values[1]);
            std::optional<std::int64_t> length = ParseDecimal(values.values[2]);
            if (!address || !length || *address < 0 || *address > 65535 || *length < 0 ||
                *length > 65535)
                return TBasinResult::BadCodeAddress;
            expected = static_cast<std::size_t>(*length);
        }
        TBlockBody body = FindHeaderBody(file, i, DataBodyTypes());
        if (!body.found) return TBasinResult::MissingCodeBody;
        // Header and body are written only when the body size matches exactly, giving 17 plus that
        // many bytes.
        if (body.data.size() != expected) return TBasinResult::ByteHeaderMismatch;
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), body.data.begin(), body.data.end());
        i = body.last;
        return TBasinResult::Ok;
    }
};

} // namespace

namespace {

constexpr TCodeMessages<TBasinResult> kBasinMessages({
    {TBasinResult::Ok, ""},
    {TBasinResult::UnexpectedEnd, "Unexpected end of file!"},
    {TBasinResult::ReadError, "File read error!"},
    {TBasinResult::UnmatchingLength, "Unmatching data length!"},
    {TBasinResult::MissingArrayIndicator, "Missing array indicator in header!"},
    {TBasinResult::HeaderMismatch, "Basic header mismatch!"},
    {TBasinResult::MissingBody, "Missing Basic body!"},
    {TBasinResult::WrongHeaderSize, "Wrong header size!"},
    {TBasinResult::InternalError, "Internal error!"},
    {TBasinResult::ProgramTooBig, "Basic program too big!"},
    {TBasinResult::BodiesWithoutHeaders, "There are bodies without headers!"},
    {TBasinResult::ByteHeaderMismatch, "Byte header mismatch!"},
    {TBasinResult::MissingCodeBody, "Missing CODE or SCREEN$ body!"},
    {TBasinResult::WriteError, "File write error!"},
    {TBasinResult::BadCodeAddress, "Bad CODE address or length!"},
    {TBasinResult::TooManyPrograms, "Too many Basic programs (max. 1 allowed)!"},
    {TBasinResult::TooManyCodeSections, "Too many CODE sections (max. 1 allowed)!"},
});

} // namespace

// Ok maps to the empty string.
std::string BasinMessage(TBasinResult code) {
    return std::string(kBasinMessages[code]);
}

// Relies on the numeric order of the block type ids: every id from btProgramHeader to
// btScreenHeader counts, plus the broken and custom headers.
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

// Builds into a buffer of its own so that out is only touched on success; notConvertible is
// reported even when the write fails.
TFormatResult WriteBscFile(const TSpectrumFile& file, TByteBuffer& out, const TWriteRequest&) {
    TFormatResult result;
    TByteBuffer bytes;
    TBscWriter writer{file, bytes};
    TBasinResult code = writer.Write();
    // Without a CODE or SCREEN$ block there is nothing to write, and an empty
    // file is no BSC file.
    if (code == TBasinResult::Ok && !writer.found) code = TBasinResult::MissingCodeBody;
    result.code = code;
    result.ok = code == TBasinResult::Ok;
    result.message = BasinMessage(code);
    result.notConvertible = writer.notConvertible;
    // A writer that fails writes nothing.
    if (result.ok) out.insert(out.end(), bytes.begin(), bytes.end());
    return result;
}
