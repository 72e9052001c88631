// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/lookuptypeahead.h"

#include "model/textnumbers.h"

// Nobody types this much into a drop-down list; a stuck key must not grow the text forever.
constexpr std::size_t kMaxTypedLength = 255;

bool TLookupTypeAhead::Key(int keyCode) {
    if (keyCode == kBackspaceKey) {
        if (!typed_.empty()) typed_.pop_back();
        return true;
    }
    if (keyCode < kFirstPrintableKey || keyCode > kLastPrintableKey) return false;
    if (typed_.size() < kMaxTypedLength)
        typed_ += AsciiUpperCase(std::string(1, static_cast<char>(keyCode)));
    return true;
}

int TLookupTypeAhead::Find(const std::vector<std::string>& displayTexts) const {
    for (std::size_t i = 0; i < displayTexts.size(); ++i)
        if (AsciiUpperCase(displayTexts[i]).starts_with(typed_)) return static_cast<int>(i);
    return -1;
}
