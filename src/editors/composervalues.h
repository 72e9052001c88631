// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value kinds of the datablock composer as texts: each kind's default
// text and how an entered text is normalised (numbers held to the kind's
// range digit by digit, names padded or cut, variable names made valid).

#include "editors/valuedescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The numbers a numeric kind takes; optional kinds (PAUSE, OPTWORD, XORBIT)
// may also stay empty.
struct TValueRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    bool mayBeEmpty = false;
};

// The range of a kind whose value is a number; nothing for text kinds.
std::optional<TValueRange> ValueKindRange(TValueKind kind);

// The kind's own default text, before a descriptor's default replaces it.
std::string DefaultValueText(TValueKind kind);

// The text normalised by its kind. Numbers are read from the digits of the
// text (other characters are ignored, a minus sign counts only for ranges
// below 0); a digit that would leave the range is skipped; an empty or too
// small result gives the minimum. maxLength cuts a TEXT row when above 0.
std::string NormaliseValueText(TValueKind kind, std::string_view text, int maxLength = 0);

// A normalised numeric value read back; fallback for an empty text.
std::int64_t ValueNumber(std::string_view text, std::int64_t fallback = 0);

// The fixed length of a name kind (NAME 10, TRDNAME 8, ...); 0 for other kinds.
int NameKindLength(TValueKind kind);

// The maximum data length of a data-length kind; 0 for other kinds.
std::int64_t DataLengthMaximum(TValueKind kind);
