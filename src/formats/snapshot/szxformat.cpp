// SPDX-License-Identifier: GPL-3.0-or-later
// SZX snapshots (.szx): the file header, the block loop, the zlib helpers and
// the combined memory built from the RAM pages after the last block.

#include "szxformat.h"

#include "model/bytereader.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "simplesnapshot.h"
#include "snapshotops.h"
#include "szxblocks.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kFileHeaderSize = 8;
constexpr std::size_t kBlockHeaderSize = 8;
// zlib's best case packs about 1032 bytes into one; a stated size beyond that
// cannot come from the stream and is refused before anything is allocated.
constexpr std::size_t kMaxZlibRatio = 1032;
constexpr std::size_t kZlibSlice = 1u << 20;

const std::array<TSzxMachine, kSzxMachineCount> kMachines = {{
    {"Spectrum 16k", mc48k},
    {"Spectrum 48k", mc48k},
    {"Spectrum 128k", mc128k},
    {"Spectrum +2", mc128k},
    {"Spectrum +2A", mcPlus2A},
    {"Spectrum +3", mcPlus2A},
    {"Spectrm +3E", mcPlus2A},
    {"Pentagon 128k", mcPentagon},
    {"Timex Sinclair TC2048", mcTimex},
    {"Timex Sinclair TC2068", mcTimex},
    {"Scorpion ZS-256", mcScorpion},
    {"Spectrum SE", 8},
    {"Timex Sinclair TS2068", mcTimex},
    {"Pentagon 512k", mcExtendedBanks},
    {"Pentagon 1024k", mcExtendedBanksBit5},
    {"Spectrum 48k (NTSC)", mc48k},
    {"Spectrum 128Ke", mc128k},
}};

// Inflates into out (sized to the most wanted + 1); the number of bytes
// produced, or nothing when the stream is broken or ends early.
std::optional<std::size_t> Inflate(std::span<const std::uint8_t> packed, TByteBuffer& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::size_t consumed = 0;
    std::size_t produced = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END && produced < out.size()) {
        std::size_t inSlice = std::min(packed.size() - consumed, kZlibSlice);
        std::size_t outSlice = std::min(out.size() - produced, kZlibSlice);
        stream.next_in = const_cast<Bytef*>(packed.data() + consumed);
        stream.avail_in = static_cast<uInt>(inSlice);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(outSlice);
        status = inflate(&stream, Z_NO_FLUSH);
        std::size_t in = inSlice - stream.avail_in;
        std::size_t made = outSlice - stream.avail_out;
        consumed += in;
        produced += made;
        bool stuck = in == 0 && made == 0;
        if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) ||
            (status != Z_STREAM_END && stuck)) {
            inflateEnd(&stream);
            return std::nullopt;
        }
    }
    inflateEnd(&stream);
    // Output that filled the buffer without reaching the stream's end is
    // more than the caller wanted: the extra byte tells.
    return produced;
}

bool PlausibleSize(std::span<const std::uint8_t> packed, std::size_t size) {
    return size <= kMaxSzxInflated && size <= packed.size() * kMaxZlibRatio + 64;
}

int VersionNumber(unsigned major, unsigned minor) {
    return static_cast<int>(major * 100 + minor);
}

// A 16K machine shows page 5 alone: its memory block takes the page's place.
bool Add16kMemory(TSpectrumFile& file) {
    int page = FindRamPage(file, 5);
    if (page < 0 || file.GetBlockDataSize(page) != kRamPageSize) return false;
    TUpdateGuard guard(file);
    AddMemoryBlock(file, file.GetBlockDataCopy(page), static_cast<int>(kRamStart));
    file.SetBlockAddress(page, static_cast<int>(kRamStart));
    file.DeleteBlock(page);
    return true;
}

} // namespace

std::optional<TByteBuffer> InflateExact(std::span<const std::uint8_t> packed, std::size_t size) {
    if (!PlausibleSize(packed, size)) return std::nullopt;
    TByteBuffer out(size + 1);
    auto produced = Inflate(packed, out);
    if (!produced || *produced != size) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<TByteBuffer> InflateBounded(std::span<const std::uint8_t> packed, std::size_t limit) {
    limit = std::min({limit, kMaxSzxInflated, packed.size() * kMaxZlibRatio + 64});
    TByteBuffer out(limit + 1);
    auto produced = Inflate(packed, out);
    if (!produced || *produced > limit) return std::nullopt;
    out.resize(*produced);
    out.shrink_to_fit();
    return out;
}

const TSzxMachine* SzxMachine(int id) {
    if (id < 0 || id >= kSzxMachineCount) return nullptr;
    return &kMachines[static_cast<std::size_t>(id)];
}

bool LoadSZX(TSpectrumFile& file, std::span<const std::uint8_t> bytes, std::string_view crcText,
             std::int64_t fileSize) {
    TUpdateGuard guard(file);
    AddFileInfoItems(file, ftSzx, crcText, true, fileSize);
    TByteReader reader(bytes);
    auto header = reader.Bytes(kFileHeaderSize);
    if (!header) return false;
    TLayoutReader h(*header);
    if (h.Byte(0) != 'Z' || h.Byte(1) != 'X' || h.Byte(2) != 'S' || h.Byte(3) != 'T') return false;
    const TSzxMachine* machine = SzxMachine(static_cast<int>(h.Byte(6)));
    if (!machine) return false;
    TSzxState state;
    state.machine = static_cast<int>(h.Byte(6));
    state.version = VersionNumber(h.Byte(4), h.Byte(5));
    file.AddItem(btVersionInfo, false, {DecimalText(h.Byte(4)) + "." + DecimalText(h.Byte(5))});
    file.AddItem(btHardwareType, false, {machine->text});

    while (!reader.AtEnd()) {
        if (!reader.Has(kBlockHeaderSize)) return false;
        auto id = *reader.Bytes(4);
        std::uint32_t length = *reader.U32();
        // A body running past the end of the file is a cut file.
        auto body = reader.Bytes(length);
        if (!body) return false;
        if (!HandleSzxBlock(file, state, id, *body)) return false;
    }

    if (state.machine == 0) return Add16kMemory(file);
    if (auto slots = ResolvePaging(machine->memoryClass, state.port7FFD, state.port1FFD))
        AddPagedMemory(file, *slots);
    return true;
}

TFormatResult ReadSzxFile(TSpectrumFile& file, const TReadRequest& request) {
    return SilentReadResult(LoadSZX(file, request.bytes, request.crcText, request.fileSize));
}
