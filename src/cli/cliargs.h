// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands share: their option parsing and the text forms of the
// reports (one line per row, JSON strings).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TCliArgs = std::vector<std::string>;

struct TParsedOptions {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> valued; // --name value
    std::vector<std::string> flags;
    std::string error;
};

// Options are "--name" (flags), "--name value" (valued names), and the short
// aliases given as pairs ("-t", "type"); everything else is positional.
TParsedOptions ParseOptions(const TCliArgs& args, const std::vector<std::string>& valuedNames,
                            const std::vector<std::string>& flagNames,
                            const std::vector<std::pair<std::string, std::string>>& aliases = {});
bool HasFlag(const TParsedOptions& options, const std::string& name);
const std::string* ValueOf(const TParsedOptions& options, const std::string& name);

struct TAudioOutput;
// The audio output --rate asks for (text: its value, none when not given);
// error is set when the value is no rate tape audio is written at.
TAudioOutput AudioOutputOf(const std::string* text, std::string& error);

// Report texts on one line: a backslash doubled, a CR as \r, Latin-1 as UTF-8.
std::string ReportText(std::string_view text);
void AppendReportText(std::string& out, std::string_view text);
// A JSON string of a Latin-1 text.
std::string JsonString(std::string_view text);
// A JSON string of a text that is UTF-8 already (file names).
std::string JsonUtf8String(std::string_view text);
