// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliargs.h"

#include "formats/audio/tapeaudioformat.h"
#include "formats/loadsave.h"
#include "model/latin1.h"
#include "model/textnumbers.h"

#include <algorithm>

namespace {

std::string JsonEscaped(std::string_view utf8) {
    std::string json = "\"";
    for (char c : utf8) {
        auto code = static_cast<unsigned char>(c);
        if (c == '"') json += "\\\"";
        else if (c == '\\') json += "\\\\";
        else if (c == '\r') json += "\\r";
        else if (c == '\n') json += "\\n";
        else if (c == '\t') json += "\\t";
        else if (code < 0x20) json += "\\u00" + HexText(code, 2);
        else json += c;
    }
    return json + "\"";
}

} // namespace

TParsedOptions ParseOptions(const TCliArgs& args, const std::vector<std::string>& valuedNames,
                            const std::vector<std::string>& flagNames,
                            const std::vector<std::pair<std::string, std::string>>& aliases) {
    TParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        for (const auto& [alias, name] : aliases)
            if (arg == alias) arg = "--" + name;
        // "--" alone, and any single-dash argument that is not an alias, stays positional.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string name = arg.substr(2);
            if (std::find(valuedNames.begin(), valuedNames.end(), name) != valuedNames.end()) {
                if (i + 1 >= args.size()) {
                    parsed.error = "option " + arg + " needs a value";
                    return parsed;
                }
                // The next argument is taken as the value even when it starts with "--".
                parsed.valued.emplace_back(name, args[++i]);
            } else if (std::find(flagNames.begin(), flagNames.end(), name) != flagNames.end()) {
                // A repeated flag is stored again; HasFlag only asks whether it is present.
                parsed.flags.push_back(name);
            } else {
                parsed.error = "unknown option " + arg;
                return parsed;
            }
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

bool HasFlag(const TParsedOptions& options, const std::string& name) {
    return std::find(options.flags.begin(), options.flags.end(), name) != options.flags.end();
}

// When an option is given twice, its first value wins.
const std::string* ValueOf(const TParsedOptions& options, const std::string& name) {
    for (const auto& [key, value] : options.valued)
        if (key == name) return &value;
    return nullptr;
}

void AppendReportText(std::string& out, std::string_view text) {
    // The text between the characters escaped goes over as UTF-8 in one piece.
    std::size_t runFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only backslash and CR are escaped; every other byte goes through the Latin-1 to UTF-8
        // conversion with its run, e.g. "a\b" becomes a, two backslashes, b.
        if (text[i] != '\\' && text[i] != '\r') continue;
        AppendLatin1AsUtf8(out, text.substr(runFrom, i - runFrom));
        out += text[i] == '\\' ? "\\\\" : "\\r";
        runFrom = i + 1;
    }
    AppendLatin1AsUtf8(out, text.substr(runFrom));
}

std::string ReportText(std::string_view text) {
    std::string report;
    AppendReportText(report, text);
    return report;
}

// Bytes 0x80 to 0xFF become two-byte UTF-8 sequences before escaping.
std::string JsonString(std::string_view text) {
    return JsonEscaped(Latin1ToUtf8(text));
}

std::string JsonUtf8String(std::string_view text) {
    return JsonEscaped(text);
}

TAudioOutput AudioOutputOf(const std::string* text, std::string& error) {
    TAudioOutput audio;
    // With no --rate the default output is returned and no error is set.
    if (!text) return audio;
    audio.sampleRate = DecimalOr(*text, 0);
    // The output is still returned with the rejected rate; callers must check error before using
    // it.
    if (!IsAudioSampleRate(audio.sampleRate)) error = "--rate takes 22050, 44100, 48000 or 96000";
    return audio;
}
