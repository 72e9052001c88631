// SPDX-License-Identifier: GPL-3.0-or-later
#include "trdfile.h"

#include <algorithm>

namespace {

// The two bytes TR-DOS expects right after a BASIC or data file's length. TrimContent reads the
// word after them into record bytes 13-14, and BuildContent writes all four bytes back.
constexpr std::uint8_t kMarker0 = 0x80;
constexpr std::uint8_t kMarker1 = 0xAA;
constexpr std::size_t kMarkerSize = 4; // 80h AAh and a word
// Parts puts this in the high byte of bytes 9-10 of each entry it writes for a split "#" file,
// above the part number in the low byte.
constexpr std::uint8_t kPartFlag = 0x20;

int Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
}

} // namespace

// Rounds up: 256 bytes need 1 sector and 257 need 2.
int TrDosSectorsFor(std::size_t length) {
    return static_cast<int>((length + kTrDosSectorSize - 1) / kTrDosSectorSize);
}

int TTRDFile::Param1() const {
    return Word(record, troParam1);
}
int TTRDFile::Param2() const {
    return Word(record, troParam2);
}
int TTRDFile::Autostart() const {
    return Word(record, troAutostart);
}

// Reads bytes 11-14 as one little-endian number. JoinTrDosParts writes a joined file's length here
// in place of the two-byte length.
std::uint32_t TTRDFile::JoinedLength() const {
    return static_cast<std::uint32_t>(record[11]) | (static_cast<std::uint32_t>(record[12]) << 8) |
           (static_cast<std::uint32_t>(record[13]) << 16) |
           (static_cast<std::uint32_t>(record[14]) << 24);
}

bool TTRDFile::IsJoined() const {
    return TypeLetter() == '#' && record[troParam1] == 0 && record[troParam1 + 1] == 0 &&
           JoinedLength() > kTrDosPartSize;
}

std::string TTRDFile::DisplayName() const {
    std::string name(record.begin(), record.begin() + kTrDosNameSize);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

void TTRDFile::TrimContent(std::span<const std::uint8_t> data) {
    // A BASIC file's length comes from bytes 9-10; every other type's comes from bytes 11-12.
    auto length = static_cast<std::size_t>(TypeLetter() == 'B' ? Param1() : Param2());
    int sectors = TrDosSectorsFor(data.size());
    // Bytes 13-14 and the marker flag are set only from the data below, so a new call never keeps
    // a word from earlier content.
    record[troAutostart] = 0;
    record[troArrayName] = 0;
    marker = false;
    if (TakesMarker()) {
        // The marker counts only if four bytes follow the length. A length of 300 needs at least
        // 304 bytes, with 80h at offset 300 and AAh at 301.
        marker = data.size() >= length + kMarkerSize && data[length] == kMarker0 &&
                 data[length + 1] == kMarker1;
        if (marker) {
            record[troAutostart] = data[length + 2];
            record[troArrayName] = data[length + 3];
            // Only a complete file is marked. A length of 250 plus its marker takes 254 bytes,
            // which is one sector, so a file of two sectors is a mismatch.
            if (TrDosSectorsFor(length + kMarkerSize) != sectors && state == dfsComplete)
                state = tfsSectorMismatch;
        } else if (state == dfsComplete) {
            // Without the marker the length alone must fit the sectors.
            state = TrDosSectorsFor(length) == sectors ? tfsNoAutostartMarker : tfsSectorMismatch;
        }
    } else if (TrDosSectorsFor(length) != sectors && state == dfsComplete) {
        // Other types carry no marker, so a code file of 300 bytes stored in 3 sectors is a
        // mismatch.
        state = tfsSectorMismatch;
    }
    // A file without its marker still has its bytes: they are cut like a complete file's.
    if (state == dfsComplete || state == tfsNoAutostartMarker) {
        // If the data is shorter than the length, the file becomes a fragment that keeps all of
        // the data.
        if (data.size() < length) {
            state = dfsFragment;
            content.assign(data.begin(), data.end());
        } else {
            content.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        }
    } else if (state == dfsFragment) {
        // A fragment whose state the caller set is cut to its length only when the data holds more
        // than that.
        content.assign(data.begin(),
                       data.begin() + static_cast<std::ptrdiff_t>(std::min(length, data.size())));
    } else {
        // A sector mismatch keeps every sector byte uncut, because the length does not fit them.
        content.assign(data.begin(), data.end());
    }
}

std::vector<std::uint8_t> TTRDFile::BuildContent(bool padded) const {
    std::vector<std::uint8_t> bytes = content;
    // A fragment never gets the marker back. With padding, 300 bytes plus the marker make 304,
    // which is padded to 512.
    if (marker && state != dfsFragment) {
        bytes.insert(bytes.end(), {kMarker0, kMarker1, record[troAutostart], record[troArrayName]});
    }
    if (padded)
        bytes.resize(static_cast<std::size_t>(TrDosSectorsFor(bytes.size())) * kTrDosSectorSize, 0);
    return bytes;
}

std::vector<TTRDFile::TPart> TTRDFile::Parts() const {
    std::vector<TPart> parts;
    auto entryOf = [&](std::span<const std::uint8_t> bytes) {
        TPart part;
        std::copy_n(record.begin(), 13, part.entry.begin());
        // Each entry takes record bytes 0-12 and the number of sectors its bytes need, capped at
        // 255 because the count is one byte.
        part.entry[13] = static_cast<std::uint8_t>(std::min(TrDosSectorsFor(bytes.size()), 255));
        part.bytes.assign(bytes.begin(), bytes.end());
        return part;
    };
    std::vector<std::uint8_t> bytes = BuildContent(false);
    if (!IsJoined()) {
        parts.push_back(entryOf(bytes));
        return parts;
    }
    std::span<const std::uint8_t> rest = bytes;
    // Cuts the content into parts of at most 4096 bytes. For example, 10000 bytes give parts 0, 1
    // and 2 of 4096, 4096 and 1808 bytes, using 16, 16 and 8 sectors, with each part's own size in
    // bytes 11-12.
    for (std::size_t k = 0; !rest.empty(); ++k) {
        std::size_t size = std::min(rest.size(), kTrDosPartSize);
        TPart part = entryOf(rest.first(size));
        part.entry[troParam1] = static_cast<std::uint8_t>(k);
        part.entry[troParam1 + 1] = kPartFlag;
        part.entry[troParam2] = static_cast<std::uint8_t>(size & 0xFF);
        part.entry[troParam2 + 1] = static_cast<std::uint8_t>(size >> 8);
        parts.push_back(std::move(part));
        rest = rest.subspan(size);
    }
    return parts;
}

void JoinTrDosParts(std::vector<std::unique_ptr<TTRDFile>>& files) {
    std::vector<std::unique_ptr<TTRDFile>> joined;
    for (std::size_t i = 0; i < files.size();) {
        TTRDFile& first = *files[i];
        std::size_t end = i + 1;
        // A run starts at a live "#" file whose byte 9 is 0. It takes each following "#" file with
        // the same eight-byte name whose byte 9 equals its distance from the start (1, 2 and so
        // on). Byte 10 is not compared.
        if (first.TypeLetter() == '#' && first.record[troParam1] == 0 && !first.IsDeleted()) {
            while (end < files.size() && files[end]->TypeLetter() == '#' &&
                   std::equal(first.record.begin(), first.record.begin() + kTrDosNameSize,
                              files[end]->record.begin()) &&
                   files[end]->record[troParam1] == end - i)
                ++end;
        }
        if (end - i < 2) {
            joined.push_back(std::move(files[i]));
            ++i;
            continue;
        }
        // The whole keeps the first part's record. The moved-from parts are dropped when files is
        // replaced.
        auto whole = std::move(files[i]);
        for (std::size_t k = i + 1; k < end; ++k) {
            TTRDFile& part = *files[k];
            whole->content.insert(whole->content.end(), part.content.begin(), part.content.end());
            whole->AppendBlocks(part);
            // Any part that is not complete gives the whole its state, and the last such part
            // wins.
            if (part.state != dfsComplete) whole->state = part.state;
        }
        // Bytes 9-10 become 0 and bytes 11-14 hold the total length, so IsJoined holds once that
        // total exceeds 4096. For example, 10000 bytes are stored as 10h 27h 00h 00h.
        auto length = static_cast<std::uint32_t>(whole->content.size());
        whole->record[troParam1] = 0;
        whole->record[troParam1 + 1] = 0;
        for (std::size_t b = 0; b < 4; ++b)
            whole->record[troParam2 + b] = static_cast<std::uint8_t>(length >> (8 * b));
        joined.push_back(std::move(whole));
        i = end;
    }
    files = std::move(joined);
}

std::uint16_t HobetaChecksum(std::span<const std::uint8_t> header15) {
    unsigned sum = 0;
    // Adds each byte times 257 plus its index, over at most the first 15 bytes, so a 17-byte
    // hobeta header's own checksum word is left out. A header starting with 01h followed by 14
    // zeros sums to 362.
    for (std::size_t i = 0; i < 15 && i < header15.size(); ++i)
        sum += header15[i] * 257u + static_cast<unsigned>(i);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}
