// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome of a reader or writer told by the format's own code: success
// for its code 0, otherwise a failure with the format's message for the code.

#include "model/formatcontract.h"

template <typename Code, typename MessageOf>
TFormatResult CodeOutcome(Code code, MessageOf messageOf, bool notConvertible = false) {
    TFormatResult result;
    result.code = code;
    result.ok = code == Code{};
    if (!result.ok) result.message = messageOf(code);
    result.notConvertible = notConvertible;
    return result;
}
