// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name a file gets when it moves to another medium. A name stays as it
// is wherever the medium can hold it; otherwise it is made to fit the
// medium's rules: +3DOS names are 8.3 upper case of the characters CP/M
// allows, TR-DOS names 8 characters, +D/DISCiPLE names 10, tape names 10.
// Disk files need names of their own: an empty one becomes BLOCKnnn, and
// files that would share one get ~1, ~2 ... at its end.

#include <set>
#include <string>
#include <string_view>

// The name fitted to the medium of a header family; empty when nothing of it
// can be kept.
std::string FitNameToMedium(std::string_view name, int family);

// Names handed out on one medium, so that no two files share one.
class TMediumNames {
  public:
    explicit TMediumNames(int family) : family_(family) {}
    // A name for a file on the medium: name fitted to it, or BLOCKnnn after
    // the block number when that is empty, made unique among the names taken
    // so far. trdosLetter tells TR-DOS files of the same name apart.
    std::string Take(std::string_view name, int blockNumber, char trdosLetter = 0);
    // A name already on the medium, kept as it is.
    void Keep(std::string_view name, char trdosLetter = 0);

  private:
    std::string Key(std::string_view name, char trdosLetter) const;
    int family_;
    std::set<std::string> taken_;
};
