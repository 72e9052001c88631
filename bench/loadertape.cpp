// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a tape made by the loader templates, for the emulator trial
// (emulator_trial.sh): a BASIC loader with a loading screen and a placeholder
// program, at the ROM's timings or with the fast loading routine.
//   bench_loadertape standard|turbo OUT.tzx [SCREEN.scr]
// SCREEN.scr (6912 bytes), when given, is the loading screen instead of the
// template's own.

#include "formats/builders/loaderprograms.h"
#include "formats/loadsave.h"
#include "model/spectrummemory.h"
#include "model/userprompt.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: bench_loadertape standard|turbo OUT.tzx [SCREEN.scr]\n";
        return 2;
    }
    const std::string kind = argv[1];
    constexpr int kWhite = 7;
    TSpectrumFile file;
    bool built = false;
    if (kind == "standard")
        built = AddScreenLoader(file, kWhite, "loader", "program", "screen");
    else if (kind == "turbo")
        built = AddTurboScreenLoader(file, kWhite, "loader", "program", "screen");
    else {
        std::cerr << "bench_loadertape: unknown kind " << kind << "\n";
        return 2;
    }
    if (!built) {
        std::cerr << "bench_loadertape: the template failed\n";
        return 1;
    }
    if (argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        TByteBuffer screen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int index = file.FindBlockOfType(0, btScreenSection);
        if (screen.size() != static_cast<std::size_t>(kScreenSize) || index < 0) {
            std::cerr << "bench_loadertape: " << argv[3] << " is no 6912-byte screen\n";
            return 1;
        }
        file.SetBlockData(index, std::move(screen));
    }
    TFixedPrompt prompt(TPromptAnswer::Yes);
    TSaveOutcome saved = SaveToStream(file, argv[2], ftNone, prompt);
    if (saved.type == ftNone) {
        std::cerr << "bench_loadertape: " << saved.message << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(saved.bytes.data()),
              static_cast<std::streamsize>(saved.bytes.size()));
    return out ? 0 : 1;
}
