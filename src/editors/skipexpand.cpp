// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/skipexpand.h"

#include "model/textnumbers.h"

#include <algorithm>
#include <cmath>

namespace {

// The value of a filtered field; nothing for an empty field, 0 for "-".
long long FieldNumber(const std::string& text) {
    // Adds up the digits left to right and skips every other character, while a '-' anywhere makes
    // the result negative. In a filtered field the minus can only come first. A lone "-" and an
    // empty text both give 0, so Start and Expand check for an empty field before they call this.
    long long value = 0;
    bool negative = false;
    for (char c : text) {
        if (c == '-')
            negative = true;
        else if (IsDigit(c))
            value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

void AddRegion(std::vector<TSkipExpandRegion>& regions, TSkipExpandRegionKind kind, int first,
               int count) {
    // A region with no bytes is dropped, so a bar lists only regions it can draw. Its end is first
    // + count and is exclusive.
    if (count > 0) regions.push_back({kind, first, first + count});
}

} // namespace

std::string FilterSkipExpandText(TSkipExpandField field, std::string_view text) {
    std::string kept;
    for (char c : text) {
        // Only the skip field keeps a minus, and only as its first kept character: typing "1-2"
        // there keeps "12", and "-1-" keeps "-1".
        bool minus = c == '-' && field == TSkipExpandField::Skip && kept.empty();
        if (IsDigit(c) || minus) kept += c;
    }
    // The limit applies after filtering, and a minus counts toward it: "1234567" keeps "123456",
    // so "-99999" is the longest negative skip.
    if (kept.size() > kSkipExpandFieldLength) kept.resize(kSkipExpandFieldLength);
    return kept;
}

// With length 100, skip 10 and expand 50: cutStart 10, remaining 90, cutEnd 40, kept 50. With skip
// -5 and expand 120: zeroesFront 5, remaining 105, zeroesEnd 15, kept 100, and the placed length
// is 120. A negative expand leaves both end values at 0.
TSkipExpandLayout ComputeSkipExpandLayout(int length, int start, int skip, int expand) {
    TSkipExpandLayout layout;
    layout.length = std::max(0, length);
    layout.start = std::max(0, start);
    layout.cutStart = std::max(skip, 0);
    layout.zeroesFront = std::max(-skip, 0);
    if (expand >= 0) {
        const int remaining = layout.length - skip;
        layout.zeroesEnd = remaining < expand ? expand - remaining : 0;
        layout.cutEnd = expand < remaining ? remaining - expand : 0;
    }
    // Clamped so that cuts longer than the block give no kept bytes rather than a negative count.
    layout.kept = std::max(0, layout.length - layout.cutStart - layout.cutEnd);
    return layout;
}

std::vector<TSkipExpandRegion> StoredBarRegions(const TSkipExpandLayout& layout) {
    std::vector<TSkipExpandRegion> regions;
    // The stored bar starts cutStart bytes before start, so the first byte after the front cut
    // sits above start.
    AddRegion(regions, TSkipExpandRegionKind::Data, layout.StoredFirst(), layout.length);
    return regions;
}

std::vector<TSkipExpandRegion> PlacedBarRegions(const TSkipExpandLayout& layout) {
    std::vector<TSkipExpandRegion> regions;
    int at = layout.start;
    // The front cut is drawn just before start, ending at it. The remaining regions follow each
    // other from start without gaps.
    AddRegion(regions, TSkipExpandRegionKind::Cut, at - layout.cutStart, layout.cutStart);
    AddRegion(regions, TSkipExpandRegionKind::Zeroes, at, layout.zeroesFront);
    at += layout.zeroesFront;
    AddRegion(regions, TSkipExpandRegionKind::Data, at, layout.kept);
    at += layout.kept;
    AddRegion(regions, TSkipExpandRegionKind::Zeroes, at, layout.zeroesEnd);
    at += layout.zeroesEnd;
    AddRegion(regions, TSkipExpandRegionKind::Cut, at, layout.cutEnd);
    return regions;
}

int SkipExpandAddressX(long long address, int left, int right) {
    address = std::clamp<long long>(address, 0, kHighestAddress);
    // The width scales linearly: with left 0 and right 99, address 32768 gives 100 * 32768 / 65536
    // = 50.
    const double x =
        left + static_cast<double>(right - left + 1) * static_cast<double>(address) / kAddressSpace;
    return static_cast<int>(std::lround(x));
}

void TSkipExpandEditor::SetLength(int length) {
    // Clamped to 0..65536, the whole address space.
    length_ = std::clamp(length, 0, kAddressSpace);
    Normalise();
}

void TSkipExpandEditor::SetValues(int start, int skip, int expand) {
    // A negative start or expand stands for "none" and becomes an empty field, while skip always
    // gets a number. All three are filtered like typed input before Normalise brings them in line.
    expand_ = expand < 0 ? std::string() : DecimalText(expand);
    start_ = start < 0 ? std::string() : DecimalText(start);
    skip_ = DecimalText(skip);
    expand_ = FilterSkipExpandText(TSkipExpandField::Expand, expand_);
    start_ = FilterSkipExpandText(TSkipExpandField::Start, start_);
    skip_ = FilterSkipExpandText(TSkipExpandField::Skip, skip_);
    Normalise();
}

std::string& TSkipExpandEditor::TextOf(TSkipExpandField field) {
    switch (field) {
    case TSkipExpandField::Start:
        return start_;
    case TSkipExpandField::Skip:
        return skip_;
    case TSkipExpandField::Expand:
        // Any other field value falls through to the expand field.
        break;
    }
    return expand_;
}

const std::string& TSkipExpandEditor::Text(TSkipExpandField field) const {
    // Reuses the mutable lookup, which only returns a reference and changes nothing.
    return const_cast<TSkipExpandEditor*>(this)->TextOf(field);
}

const std::string& TSkipExpandEditor::EditField(TSkipExpandField field, std::string_view text) {
    // Normalise may rewrite any field, not just this one; for example, a larger start can lower
    // expand. The field is therefore read again after it.
    TextOf(field) = FilterSkipExpandText(field, text);
    Normalise();
    return TextOf(field);
}

int TSkipExpandEditor::Start() const {
    return start_.empty() ? kNoSkipExpandValue : static_cast<int>(FieldNumber(start_));
}

int TSkipExpandEditor::Skip() const {
    return static_cast<int>(FieldNumber(skip_));
}

int TSkipExpandEditor::Expand() const {
    return expand_.empty() ? kNoSkipExpandValue : static_cast<int>(FieldNumber(expand_));
}

// Each step writes a corrected value back into its field; a field that needs
// no correction keeps its text as typed (a lone "-" stays for the next digit).
void TSkipExpandEditor::Normalise() {
    // The steps run in order: start is capped at 65535, expand at 65536 - start, and skip at the
    // length, then within -expand..expand, then at -65536 or more. With start 65000, expand 1000
    // and skip 600 on a 700-byte block, expand becomes 536 and skip 536.
    long long start = start_.empty() ? 0 : FieldNumber(start_);
    if (start > kHighestAddress) {
        start = kHighestAddress;
        start_ = DecimalText(start);
    }
    const bool hasExpand = !expand_.empty();
    long long expand = hasExpand ? FieldNumber(expand_) : 0;
    if (hasExpand && start + expand > kAddressSpace) {
        expand = kAddressSpace - start;
        expand_ = DecimalText(expand);
    }
    long long skip = FieldNumber(skip_);
    const long long original = skip;
    if (skip > length_) skip = length_;
    if (hasExpand && skip > expand) skip = expand;
    if (hasExpand && skip < -expand) skip = -expand;
    if (skip < -kAddressSpace) skip = -kAddressSpace;
    // The skip is written back only when it changed, so a typed "-" or "-0" is kept as typed.
    if (skip != original) skip_ = DecimalText(skip);
}

TSkipExpandLayout TSkipExpandEditor::Layout() const {
    // An empty start (-1) is laid out as address 0.
    return ComputeSkipExpandLayout(length_, Start() < 0 ? 0 : Start(), Skip(), Expand());
}
