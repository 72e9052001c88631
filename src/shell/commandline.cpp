#include "commandline.h"

namespace {
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    for (const std::string& argument : arguments) {
        std::string upper = UpperCase(argument);
        if (upper.rfind("/INHUBDECK=", 0) == 0) {
            line.inHubdeck = upper.substr(11) == "YES";
            continue;
        }
        if (line.fileName.empty() && !argument.empty()) line.fileName = argument;
    }
    return line;
}
