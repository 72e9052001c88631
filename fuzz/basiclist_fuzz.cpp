// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC listings are made from block data of untrusted files: program lines
// and variables areas of any bytes, listed in every style, and the BAS text
// made from them compiled again.

#include "formats/basic/basformat.h"
#include "formats/basic/basickeywords.h"
#include "formats/basic/basiclister.h"
#include "formats/basic/basicvariables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (int dialect : {bdBasic48, bdBasic128}) {
        ListBasicProgramLines(bytes, dialect, TBasicListStyle::Plain);
        ListBasicVariables(bytes, dialect);
    }
    TBasicListing listing = ListBasicProgramLines(bytes, bdBasic128, TBasicListStyle::BasFile);
    TVariablesListing variables = ListBasicVariableLines(bytes, true);
    if (listing.used > size || variables.used > size) __builtin_trap();
    // The BAS text of the bytes as program and as variables reads without harm.
    std::vector<std::string> lines =
        BasFileLines("fuzz", bytes.first(listing.used), bytes.subspan(listing.used), 10);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    CompileBasFile(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                 text.size()));
    return 0;
}
