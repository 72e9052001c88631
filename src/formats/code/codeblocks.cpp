// SPDX-License-Identifier: GPL-3.0-or-later
#include "codeblocks.h"

#include "formats/basic/basicblocks.h"
#include "formats/basic/usrcalls.h"

#include "model/blocktypes.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

constexpr std::size_t kAddressValue = 1; // a CODE header's values: name, address, length

// Walks back from the row over addition blocks to the nearest other row and returns it only when
// it is a CODE header; -1 when the walk runs past the first row or meets another block type.
int HeaderBeforeData(const TSpectrumFile& file, int row) {
    int i = row - 1;
    while (i >= 0 && AdditionTypes().Contains(file.GetBlockType(i)))
        --i;
    return i >= 0 && CodeHeaderTypes().Contains(file.GetBlockType(i)) ? i : -1;
}

// A header row must have a data body, and a data row must fall inside the body of the header
// HeaderBeforeData finds; body is meaningful only when the result is not -1.
int CodeHeaderOfRow(const TSpectrumFile& file, int row, TBlockBody& body) {
    int header = CodeHeaderTypes().Contains(file.GetBlockType(row)) ? row : -1;
    if (header < 0) {
        // The data of a CODE file: the row must be (part of) its header's body.
        int before = HeaderBeforeData(file, row);
        if (before < 0) return -1;
        TBlockBody candidate = FindHeaderBody(file, before, DataBodyTypes());
        // The row may be an addition between the header and its data, or a row past the body's
        // last one, so the range check keeps such rows from counting as this CODE file's data.
        if (!candidate.found || row < candidate.first || row > candidate.last) return -1;
        body = std::move(candidate);
        return before;
    }
    body = FindHeaderBody(file, header, DataBodyTypes());
    return body.found ? header : -1;
}

// The load address is the header's second value, read as decimal; a missing or unparsable value,
// or one outside 0..65535, gives -1.
int LoadAddressOfHeader(const TSpectrumFile& file, int header) {
    TBlockValuesResult values = file.GetBlockValues(header);
    if (!values.ok || values.values.size() <= kAddressValue) return -1;
    std::optional<std::int64_t> address = ParseDecimal(values.values[kAddressValue]);
    return address && *address >= 0 && *address <= 0xFFFF ? static_cast<int>(*address) : -1;
}

} // namespace

bool IsCodeRow(const TSpectrumFile& file, int row) {
    if (row < 0 || row >= file.Count()) return false;
    if (CodeHeaderTypes().Contains(file.GetBlockType(row))) return true;
    // Cheap tests first: a row without data, or with no CODE header before it, cannot be CODE
    // data, so the body search is skipped for it.
    if (!file.HasBlockData(row) || HeaderBeforeData(file, row) < 0) return false;
    TBlockBody body;
    return CodeHeaderOfRow(file, row, body) >= 0;
}

TCodeSource CodeSourceOfRow(const TSpectrumFile& file, int row) {
    TCodeSource source;
    if (row < 0 || row >= file.Count()) return source;
    TBlockBody body;
    int header = CodeHeaderOfRow(file, row, body);
    if (header >= 0) {
        source.code = true;
        source.bytes = std::move(body.data);
        source.loadAddress = LoadAddressOfHeader(file, header);
    } else {
        // Not a CODE file: the row's own data is shown at the address the block reports, if it
        // reports one.
        if (!file.HasBlockData(row)) return source;
        // The Z80 sees 64K: one byte more tells that there was more.
        std::span<const std::uint8_t> data = file.GetBlockData(row);
        // Copying at most kZ80AddressSpace + 1 bytes lets DisassembleZ80 see that the block is
        // longer and set truncated, without copying all of it.
        data = data.first(std::min(data.size(), kZ80AddressSpace + 1));
        source.bytes.assign(data.begin(), data.end());
        int address = file.GetBlockAddress(row, true);
        source.loadAddress = address >= 0 && address <= 0xFFFF ? address : -1;
    }
    source.ok = !source.bytes.empty();
    // Without a load address no call can be placed in the bytes, so calls and entry stay empty.
    // Example: load 32768 with 1000 bytes gives end 33768; a USR 33000 is kept, a USR 40000 is
    // not.
    if (source.ok && source.loadAddress >= 0) {
        long end = source.loadAddress + static_cast<long>(source.bytes.size());
        for (std::uint16_t address : UsrCallAddressesOfList(file))
            if (address >= source.loadAddress && address < end) source.calls.push_back(address);
        // The entry is the first address UsrCallAddressesOfList yields that lies inside the bytes.
        if (!source.calls.empty()) source.entry = source.calls.front();
    }
    return source;
}

TCodeView DisassembleCodeSource(const TCodeSource& source,
                                std::optional<std::uint16_t> startAddress,
                                std::span<const TZ80DataArea> dataAreas) {
    TCodeView view;
    long load = source.loadAddress;
    long size = static_cast<long>(source.bytes.size());
    if (startAddress) {
        // Example: load 32768 with 1000 bytes and a start of 33000 keeps origin 32768 and starts
        // decoding at offset 232; a start of 40000 makes 40000 the address of the first byte, with
        // decoding from offset 0.
        if (load >= 0 && *startAddress >= load && *startAddress < load + size) {
            view.origin = static_cast<std::uint16_t>(load);
            view.start = static_cast<std::size_t>(*startAddress - load);
        } else {
            view.origin = *startAddress;
        }
    } else {
        view.origin = static_cast<std::uint16_t>(load >= 0 ? load : 0);
        if (source.entry >= 0 && load >= 0)
            view.start = static_cast<std::size_t>(source.entry - load);
    }
    // Offsets of the USR call addresses relative to the load address; left empty when the user
    // gave a start or no load address is known.
    std::vector<std::size_t> calls;
    // A start the user chose is the only one.
    if (!startAddress && load >= 0)
        for (std::uint16_t address : source.calls)
            calls.push_back(static_cast<std::size_t>(address - load));
    view.listing = DisassembleZ80(source.bytes, view.origin, view.start, dataAreas, calls);
    return view;
}

std::optional<std::uint16_t> ParseAddressText(std::string_view text) {
    int base = 10;
    // Each hex prefix or suffix needs at least one digit beside it, so "#" alone is read as
    // decimal and then fails on its character.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (text.size() > 1 && (text[0] == '#' || text[0] == '$')) {
        text.remove_prefix(1);
        base = 16;
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
        base = 16;
    }
    // Five digits allow decimal up to 65535 and hex with a leading zero such as 0FFFF; letters are
    // digits only in hex, so "12AB" without a prefix fails. Example: "8000h" becomes "8000" in
    // base 16, which is 32768.
    if (text.empty() || text.size() > 5) return std::nullopt;
    long value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
    }
    // Five digits can reach 99999 in decimal and FFFFF in hex, so this drops every value that does
    // not fit 16 bits.
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string AddressFieldText(std::uint16_t address) {
    // ParseAddressText reads the # form back as hex, so an address shown in a field can be entered
    // again as written.
    return "#" + AddressText(address);
}
