// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchoutputs.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folders of an archive member's name as a relative path of plain names:
// nothing in a name from an archive may lead out of the output folder.
fs::path MemberFolders(const std::string& member) {
    fs::path folders;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = member.find_first_of("/\\", start);
        if (slash == std::string::npos) break; // the rest is the file's own name
        std::string part = member.substr(start, slash - start);
        if (!part.empty() && part != "." && part != "..") folders /= part;
        start = slash + 1;
    }
    return folders;
}

fs::path NaturalOutput(const TBatchInput& input, const fs::path& outputFolder, const std::string& extension) {
    fs::path relative(input.relativePath);
    fs::path base = input.member.empty() ? relative
                                         : relative / MemberFolders(input.member) / EntryBaseName(input.member);
    base.replace_extension(extension);
    return (outputFolder / base).lexically_normal();
}

// "game (2).wav" beside "game.wav".
fs::path Numbered(const fs::path& path, int number) {
    fs::path numbered = path;
    numbered.replace_filename(path.stem().string() + " (" + std::to_string(number) + ")" +
                              path.extension().string());
    return numbered;
}

bool ExistsAlready(const fs::path& path) {
    std::error_code failure;
    // A dangling link is something there too: an exclusive write would not replace it.
    return fs::exists(fs::symlink_status(path, failure));
}

} // namespace

std::vector<TBatchOutput> PlanBatchOutputs(const std::vector<TBatchInput>& inputs, const fs::path& outputFolder,
                                           const std::string& extension) {
    std::vector<TBatchOutput> outputs(inputs.size());
    std::map<fs::path, std::vector<std::size_t>> byPath;
    std::set<fs::path> taken;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].error.empty()) continue;
        outputs[i].path = NaturalOutput(inputs[i], outputFolder, extension);
        byPath[outputs[i].path].push_back(i);
        taken.insert(outputs[i].path);
    }
    for (auto& [path, sharing] : byPath) {
        if (sharing.size() < 2) continue;
        std::sort(sharing.begin(), sharing.end(), [&inputs](std::size_t a, std::size_t b) {
            std::string left = inputs[a].DisplayName(), right = inputs[b].DisplayName();
            return left != right ? left < right : a < b;
        });
        int number = 2;
        for (std::size_t k = 1; k < sharing.size(); ++k) {
            // A number no other input's output has.
            fs::path numbered = Numbered(path, number++);
            while (taken.count(numbered))
                numbered = Numbered(path, number++);
            taken.insert(numbered);
            outputs[sharing[k]].path = numbered;
            outputs[sharing[k]].renamed = true;
        }
    }
    for (TBatchOutput& output : outputs)
        if (!output.path.empty()) output.existed = ExistsAlready(output.path);
    return outputs;
}
