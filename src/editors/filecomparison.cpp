// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecomparison.h"

#include <unordered_map>

namespace {

constexpr unsigned char kLatin1UpperFirst = 0xC0;
constexpr unsigned char kLatin1UpperLast = 0xDE;
constexpr unsigned char kLatin1Multiply = 0xD7;
constexpr unsigned char kCaseDistance = 0x20;

// Letters of the single-byte texts (Latin-1) in lower case.
char LowerLatin1(char c) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') ||
        (byte >= kLatin1UpperFirst && byte <= kLatin1UpperLast && byte != kLatin1Multiply))
        return static_cast<char>(byte + kCaseDistance);
    return c;
}

// The number column never takes part, pause only with its flag, and address, skip and expand only
// with theirs; every other field always does.
bool TakesPart(int field, const TCompareFlags& flags) {
    if (field == rfNumber) return false;
    if (field == rfPause) return flags.comparePause;
    if (field == rfAddress || field == rfSkip || field == rfExpand) return flags.compareSkipExpand;
    return true;
}

} // namespace

std::string ComparisonKey(const TSpectrumFile& file, int row, const TCompareFlags& flags) {
    std::string record = file.GetBlockRecord(row);
    std::string key;
    key.reserve(record.size());
    for (int field = rfType; field <= rfPause; ++field) {
        // A separator goes before every field after the first, even one left out. This keeps field
        // positions apart, so "ab"+"c" and "a"+"bc" give different keys.
        if (field > rfType) key += '\0';
        if (!TakesPart(field, flags)) continue;
        for (char c : RecordField(record, field))
            key += LowerLatin1(c);
    }
    return key;
}

std::vector<int> MatchRows(const TSpectrumFile& list, const TSpectrumFile& other,
                           const TCompareFlags& flags) {
    // The first row of other for each key: one pass over each list.
    std::unordered_map<std::string, int> firstRowOf;
    firstRowOf.reserve(static_cast<std::size_t>(other.Count()));
    for (int row = 0; row < other.Count(); ++row)
        firstRowOf.emplace(ComparisonKey(other, row, flags), row);
    std::vector<int> matches(static_cast<std::size_t>(list.Count()), -1);
    for (int row = 0; row < list.Count(); ++row) {
        auto found = firstRowOf.find(ComparisonKey(list, row, flags));
        if (found != firstRowOf.end()) matches[static_cast<std::size_t>(row)] = found->second;
    }
    return matches;
}

TMatchState MatchStateOf(const std::vector<int>& matches, int row) {
    // A row outside the vector counts as unequal.
    if (row < 0 || row >= static_cast<int>(matches.size())) return msUnequal;
    int partner = matches[static_cast<std::size_t>(row)];
    if (partner < 0) return msUnequal;
    return partner == row ? msSamePosition : msOtherPosition;
}

std::string MatchSummaryText(const std::vector<int>& matches) {
    int same = 0, moved = 0, unequal = 0;
    for (int row = 0; row < static_cast<int>(matches.size()); ++row) {
        switch (MatchStateOf(matches, row)) {
        case msSamePosition:
            ++same;
            break;
        case msOtherPosition:
            ++moved;
            break;
        case msUnequal:
            ++unequal;
            break;
        }
    }
    std::string text;
    // Zero counts are dropped, and "; " goes only between parts. E.g. 3 same, 0 moved and 2
    // unequal give "3 line(s) equal at same position; 2 line(s) unequal"; an empty list gives "".
    auto part = [&text](int count, const char* words) {
        if (count == 0) return;
        if (!text.empty()) text += "; ";
        text += std::to_string(count) + words;
    };
    part(same, " line(s) equal at same position");
    part(moved, " line(s) equal at different position");
    part(unequal, " line(s) unequal");
    return text;
}

// Only references are held, so both files must outlive the comparison. The first matching uses the
// default flags, with both off.
TFileComparison::TFileComparison(const TSpectrumFile& source, const TSpectrumFile& dest)
    : source_(source), dest_(dest) {
    Recompute();
}

void TFileComparison::SetFlags(const TCompareFlags& flags) {
    flags_ = flags;
    Recompute();
}

void TFileComparison::Recompute() {
    // Both directions are needed because matching is not symmetric. Two equal source rows may both
    // point at one dest row, while that dest row points only at the first of them.
    sourceMatches_ = MatchRows(source_, dest_, flags_);
    destMatches_ = MatchRows(dest_, source_, flags_);
}
