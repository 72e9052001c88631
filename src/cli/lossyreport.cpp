// SPDX-License-Identifier: GPL-3.0-or-later
#include "lossyreport.h"

#include "formats/loadsave.h"
#include "model/latin1.h"
#include "shell/droppedblocks.h"

#include <algorithm>

namespace {

// Added after the named blocks when more were dropped than are named.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // "…" in UTF-8

// Upper-cases ASCII letters only; every other byte is kept as it is.
std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

// Drops each CR and turns line breaks into a single space, without doubling a space already there:
// "a \nb" becomes "a b", and "a\nb" becomes "a b".
std::string ReportLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
    }
    return line;
}

namespace {

// What the writer adds after the plain question: its reason, if any.
std::string_view ReasonOf(std::string_view question) {
    // A question no longer than the plain one carries no reason. After the plain part, leading CRs
    // and LFs are stripped.
    if (question.size() <= kNotConvertibleQuestion.size()) return {};
    std::string_view rest = question.substr(kNotConvertibleQuestion.size());
    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    return rest;
}

} // namespace

bool IsNotConvertibleQuestion(std::string_view question) {
    // A prefix test: substr shortens itself when the question is shorter, so a short question
    // simply does not match.
    return question.substr(0, kNotConvertibleQuestion.size()) == kNotConvertibleQuestion;
}

// Uses the output's extension, upper-cased, when it is one of the type's extensions or the type
// has none. Otherwise uses the type's first extension: for "out.bin" and a type whose extensions
// start with "tzx", the result is "TZX".
std::string TypeShortName(TFileTypeId type, const std::string& outputName) {
    const std::vector<std::string>& extensions = FileTypeEntry(type).extensions;
    std::string extension = ExtensionOfName(outputName);
    if (extensions.empty() ||
        std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
        return UpperCased(extension);
    return UpperCased(extensions.front());
}

std::string LossyReport(const TSpectrumFile& file, TFileTypeId type, const std::string& outputName,
                        std::string_view typeName, std::string_view question) {
    // Finds the rows the writer for this type would drop.
    std::vector<int> dropped = DroppedBlocks(file, type, outputName);
    std::string reason = ReportLine(ReasonOf(question));
    std::string as = " cannot be saved as " + std::string(typeName);
    std::string line = "lossy: ";
    // Without dropped blocks, the wording depends on whether the writer gave a reason.
    if (dropped.empty()) {
        // Only the file as a whole cannot be held: no block to name.
        line += reason.empty() ? "some blocks" + as + " (--force saves without them)"
                               : "the file" + as + " without loss (--force saves anyway): " + reason;
        return line;
    }
    line += std::to_string(dropped.size()) + (dropped.size() == 1 ? " block" : " blocks") + as +
            " (--force saves without " + (dropped.size() == 1 ? "it" : "them") + "): ";
    // At most kNamedLossyBlocks blocks are named, and any more are shown as the ellipsis.
    std::size_t named = std::min(dropped.size(), kNamedLossyBlocks);
    for (std::size_t i = 0; i < named; ++i) {
        int row = dropped[i];
        line += (i ? ", " : "") + file.GetBlockNumberText(row) + " \"";
        // The list indents the members of a group; the name is the rest.
        std::string name = file.GetBlockName(row);
        // Trims leading spaces. A name made only of spaces becomes empty, because erase up to npos
        // clears the whole string.
        name.erase(0, name.find_first_not_of(' '));
        // Converts the Latin-1 block name to UTF-8 for the report.
        AppendLatin1AsUtf8(line, name);
        line += "\"";
    }
    if (dropped.size() > named) line += ", " + std::string(kEllipsis);
    if (!reason.empty()) line += "; " + reason;
    return line;
}
