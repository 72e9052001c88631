// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The variables area of a BASIC program: listing its records as "Var" lines
// and building records from values. Record kinds by the top three bits of the
// first byte: 010 string, 011 one-letter number, 100 number array, 101 number
// with a longer name, 110 character array, 111 FOR control variable.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TVariablesListing {
    std::vector<std::string> lines;
    std::size_t used = 0; // bytes of the records listed
    // Every number was written with a text that reads back to the same five
    // bytes and every array's stored length agreed with its dimensions.
    bool exact = true;
};

// One line per record; stops at the end marker, at an invalid record and at
// one that runs past the end. exactNumbers writes numbers with as many digits
// as it takes to read back the same bytes; otherwise with at most 10.
TVariablesListing ListBasicVariableLines(std::span<const std::uint8_t> bytes,
                                         bool exactNumbers = false);
std::vector<std::string> ListBasicVariables(std::span<const std::uint8_t> bytes, int dialect);

// Record builders: each returns the record's bytes, or nothing (empty) when
// an argument is invalid. Names are given as written ("a$", "Total"); the
// dimensions text is a comma list ("2,3").
using TVariableBytes = std::vector<std::uint8_t>;
TVariableBytes BuildStringVariable(std::string_view name, std::string_view text);
TVariableBytes BuildCharArrayVariable(std::string_view name, std::string_view dimensions,
                                      std::string_view characters);
TVariableBytes BuildNumberArrayVariable(std::string_view name, std::string_view dimensions,
                                        std::size_t elementCount,
                                        std::span<const std::uint8_t> elements);
TVariableBytes BuildNumberVariable(std::string_view name, std::span<const std::uint8_t> value);
TVariableBytes BuildLongNameNumberVariable(std::string_view name,
                                           std::span<const std::uint8_t> value);
TVariableBytes BuildForVariable(std::string_view name, std::span<const std::uint8_t> values);

// A dimension list "2, 3": 1..255 numbers of 1..65535 each; empty when invalid.
std::vector<int> ParseDimensions(std::string_view text);
