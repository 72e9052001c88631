// SPDX-License-Identifier: GPL-3.0-or-later
// The BAS compiler.

#include "bascompiler.h"

#include "basescapes.h"
#include "basickeywords.h"
#include "basicnumbers.h"
#include "bastext.h"
#include "basvarline.h"
#include "model/textnumbers.h"

#include <string_view>

namespace {

// Labels number lines as BASin does; a line numbered in the text may carry
// any number a program line can hold, as tapes do.
constexpr int kMaxLabelLineNumber = 9999;
// Written before each byte that Resolved keeps from the keyword pass.
constexpr char kEscape = 15;

// Sets bit 5 of each text byte, which makes ASCII letters lower case, so prefix has to be given in
// lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((text[i] | 0x20) != prefix[i]) return false;
    return true;
}

// Physical lines joined where one ends in an odd number of backslashes.
std::vector<std::string> LogicalLines(const std::vector<std::string>& lines) {
    std::vector<std::string> logical;
    std::string joined;
    bool continuing = false;
    // The backslashes at the end of the joined text, kept as lines are added
    // so that long runs of continued lines stay linear.
    std::size_t trailing = 0;
    for (const std::string& line : lines) {
        if (!continuing) {
            joined.clear();
            trailing = 0;
        }
        std::size_t run = 0;
        while (run < line.size() && line[line.size() - 1 - run] == '\\') ++run;
        // A line made only of backslashes adds its run to the run already at the end of the joined
        // text. For example, "A" followed by three backslashes continues as "A" with two
        // backslashes and trailing 2. A next line of one backslash makes the run 3, which is odd,
        // so the join goes on.
        trailing = run == line.size() ? trailing + run : run;
        joined += line;
        continuing = trailing % 2 == 1;
        if (continuing) {
            // The one backslash that marks the continuation is dropped, which leaves an even run.
            joined.pop_back();
            --trailing;
        } else {
            logical.push_back(std::move(joined));
            joined.clear();
        }
    }
    // A last line that is still continued is kept as it is.
    if (continuing) logical.push_back(std::move(joined));
    return logical;
}

struct TCompileError {
    std::string message;
};

class TBasCompiler {
  public:
    TBasCompiler(int labelStep) : labelStep_(labelStep) {}

    // Both passes go through the same lines. The result and the numbering start over in each pass,
    // but labels_ is kept, so pass 2 can put in the number of a label defined further down. An
    // error thrown in either pass empties the result and leaves ok false with the message.
    TBasCompileResult Compile(const std::vector<std::string>& lines) {
        std::vector<std::string> logical = LogicalLines(lines);
        try {
            for (pass_ = 1; pass_ <= 2; ++pass_) {
                result_ = TBasCompileResult{};
                current_ = 0;
                labelsUsed_ = false;
                for (const std::string& line : logical) {
                    std::string_view text = TrimBasBlanks(line);
                    if (!text.empty()) Line(text);
                }
            }
            result_.ok = true;
        } catch (const TCompileError& error) {
            result_ = TBasCompileResult{};
            result_.error = error.message;
        }
        return std::move(result_);
    }

  private:
    void Line(std::string_view text) {
        // The prefix tests ignore case and ignore what follows, so any line that starts with
        // "auto" or "var" is taken as that kind of line.
        if (StartsWithNoCase(text, "check") || text.front() == '#') return;
        // The context is given the labels and whether this is the second pass.
        TBasLabelContext context{&labels_, pass_ == 2};
        if (StartsWithNoCase(text, "auto")) {
            TAutostartResult autostart = ParseAutostart(text.substr(4), context);
            if (!autostart.ok) throw TCompileError{autostart.error};
            result_.autostart = autostart.line;
        } else if (StartsWithNoCase(text, "var")) {
            TVarLineResult variable = ParseVarLine(text.substr(3), context);
            if (!variable.ok) throw TCompileError{variable.error};
            result_.variables.insert(result_.variables.end(), variable.record.begin(),
                                     variable.record.end());
        } else if (IsDigit(text.front())) {
            NumberedLine(text);
        } else if (text.front() == '@') {
            LabelLine(text);
        } else if (!labelsUsed_) {
            Continuation(text);
        } else {
            NewProgramLine(text);
        }
    }

    void NumberedLine(std::string_view text) {
        if (labelsUsed_) throw TCompileError{"Labels and line numbers cannot be used together!"};
        TLineNumberScan number = ScanLineNumber(text, 0);
        if (number.value > kLargestLineNumber) throw TCompileError{"Invalid line number (-1)!"};
        // Lines stay in the order of the text: protected loaders repeat line
        // numbers, count down or use line 0, and their programs run that way.
        current_ = static_cast<int>(number.value);
        NewProgramLine(text.substr(number.length));
    }

    void LabelLine(std::string_view text) {
        std::size_t p = 1;
        while (p < text.size() && IsLabelChar(text[p]))
            ++p;
        if (p == 1) throw TCompileError{"Missing label after label indicator (@)!"};
        std::string name = LabelNameAt(text, 0);
        if (p < text.size() && text[p] == ':') ++p;
        // This is the number that NewProgramLine will give the line after the label, because
        // labelsUsed_ is true by then. With step 10 and current_ 30, the label gets 40. A label on
        // an otherwise blank line adds no line, so the next line gets that number as well.
        int value = current_ + labelStep_;
        // Only pass 1 records labels. Because labels_ is kept, recording them again in pass 2
        // would find each one a duplicate.
        if (pass_ == 1) {
            if (labels_.count(name))
                throw TCompileError{"Duplicate label (" +
                                    std::string(text.substr(0, 1 + name.size())) + ")!"};
            if (value > kMaxLabelLineNumber)
                throw TCompileError{"Line number too big (" + std::to_string(value) + ")!"};
            labels_[name] = value;
        }
        labelsUsed_ = true;
        NewProgramLine(text.substr(p));
    }

    void Continuation(std::string_view text) {
        std::string resolved = Resolved(text);
        if (result_.programLines.empty()) {
            current_ = 0;
            result_.programLines.push_back("0" + resolved);
        } else {
            result_.programLines.back() += ":" + resolved;
        }
    }

    void NewProgramLine(std::string_view text) {
        if (TrimBasBlanks(text).empty()) return;
        // In label mode a line is numbered current_ plus the step. With line numbers, the number
        // stays the one that was read.
        if (labelsUsed_) current_ += labelStep_;
        // The number is followed directly by the text after it, spaces included, as in "10 PRINT".
        std::string line = std::to_string(current_) + Resolved(text);
        result_.programLines.push_back(std::move(line));
    }

    // The text with escapes and label references resolved; bytes below 32
    // and colour codes are kept from the keyword pass by the escape byte 15.
    std::string Resolved(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        bool inString = false;
        std::size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            auto code = static_cast<std::uint8_t>(c);
            // Tabs are dropped everywhere, inside strings too.
            if (c == '\t') {
                ++i;
            } else if (c == '\\') {
                TBasEscape escape = ReadBasEscape(text, i);
                if (!escape.ok) throw TCompileError{"Missing } after color attributes!"};
                for (char byte : escape.bytes) {
                    // Every byte of a colour group gets the escape byte, parameters included:
                    // "\{i2}" gives 15, 16, 15, 2.
                    if (escape.colourGroup || static_cast<std::uint8_t>(byte) < 32) out += kEscape;
                    out += byte;
                }
                i += escape.length;
            } else if (c == '@' && !inString && i + 1 < text.size() && IsLabelChar(text[i + 1])) {
                std::string name = LabelNameAt(text, i);
                std::size_t length = 1 + name.size();
                auto found = labels_.find(name);
                // In pass 1, or for a name that is never defined, the reference stays as text with
                // its "@".
                if (pass_ == 2 && found != labels_.end())
                    out += std::to_string(found->second);
                else
                    out += text.substr(i, length);
                i += length;
            } else {
                // Quotes toggle inString, so an "@" inside a string stays as text.
                if (c == '"') inString = !inString;
                if (code < 32) out += kEscape;
                out += c;
                ++i;
            }
        }
        return out;
    }

    int labelStep_;
    int pass_ = 1;
    // The number of the latest program line.
    int current_ = 0;
    bool labelsUsed_ = false;
    // Filled in pass 1 and read in both passes.
    TBasLabels labels_;
    TBasCompileResult result_;
};

} // namespace

TBasCompileResult CompileBasText(const std::vector<std::string>& lines, int labelStep) {
    // A new compiler is made for each call, so labels never carry over from one text to another.
    return TBasCompiler(labelStep).Compile(lines);
}
