// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing two block files row by row: each row's partner in the other list
// (the first row there with the same comparison key), the match states, and
// the summary line under each list of the compare dialog.

#include "model/spectrumfile.h"

#include <string>
#include <vector>

struct TCompareFlags {
    bool comparePause = false;      // the pause column takes part
    bool compareSkipExpand = false; // the address, skip and expand columns take part
};

// A row's block record without its number (and without the columns that do
// not take part), in lower case: rows are equal when their keys are.
std::string ComparisonKey(const TSpectrumFile& file, int row, const TCompareFlags& flags);

// For each row of list: the first row of other with the same key, or -1.
std::vector<int> MatchRows(const TSpectrumFile& list, const TSpectrumFile& other,
                           const TCompareFlags& flags);

enum TMatchState : int {
    msUnequal = 0,       // no counterpart in the other list
    msOtherPosition = 1, // equal to a row at another position
    msSamePosition = 2,  // equal to the row at the same position
};
TMatchState MatchStateOf(const std::vector<int>& matches, int row);

// "n line(s) equal at same position; n line(s) equal at different position;
// n line(s) unequal", leaving out the parts that are zero.
std::string MatchSummaryText(const std::vector<int>& matches);

// Both directions of a comparison, worked out again whenever the flags change.
class TFileComparison {
  public:
    TFileComparison(const TSpectrumFile& source, const TSpectrumFile& dest);

    const TCompareFlags& Flags() const { return flags_; }
    void SetFlags(const TCompareFlags& flags);

    // Each source row's partner in the compare list, and the other way round.
    const std::vector<int>& SourceMatches() const { return sourceMatches_; }
    const std::vector<int>& DestMatches() const { return destMatches_; }
    std::string SourceSummary() const { return MatchSummaryText(sourceMatches_); }
    std::string DestSummary() const { return MatchSummaryText(destMatches_); }

  private:
    void Recompute();

    const TSpectrumFile& source_;
    const TSpectrumFile& dest_;
    TCompareFlags flags_;
    std::vector<int> sourceMatches_;
    std::vector<int> destMatches_;
};
