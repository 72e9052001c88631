// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BASIC sources written for the tests, in the syntax both this program and
// zmakebas read: every keyword, numbers of every form, strings and REM lines
// holding keyword words, DEF FN, colour codes as keywords and as control
// bytes inside strings (from 2 on: zmakebas drops the byte 1 from its input).

#include <string>
#include <vector>

namespace basictest {

struct TCorpusProgram {
    std::string name;
    std::string text;           // lines separated by LF
    bool sameAsZmakebas = true; // false: zmakebas reads one spelling differently (see the text)
};

const std::vector<TCorpusProgram>& BasicCorpus();

// The text as lines.
std::vector<std::string> CorpusLines(const TCorpusProgram& program);

} // namespace basictest
