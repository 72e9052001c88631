// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of BAS text: numbers, label references, quoted strings and
// dimension lists, and the "Var" lines of the variables area built from them
// ("Var a$: Str = \"text\"", "Var n: NumArray(2,3) = 1,2,3,4,5,6").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Labels by lower-case name (without the "@"), valued by their line numbers.
using TBasLabels = std::map<std::string, int>;

struct TBasLabelContext {
    const TBasLabels* labels = nullptr;
    // The first pass collects the labels: a reference to one not seen yet is no error there.
    bool resolve = false;
};

// The label a reference "@name" names, in lower case; at points at the "@".
std::string LabelNameAt(std::string_view text, std::size_t at);

struct TVarLineResult {
    bool ok = false;
    std::vector<std::uint8_t> record;
    std::string error;
};

// A "var" line without its "var".
TVarLineResult ParseVarLine(std::string_view text, const TBasLabelContext& labels);

struct TAutostartResult {
    bool ok = false;
    int line = -1;
    std::string error;
};

// The value of an "auto" line without its "auto": empty gives 0, else an
// integer 0..9999 or a label reference.
TAutostartResult ParseAutostart(std::string_view text, const TBasLabelContext& labels);
