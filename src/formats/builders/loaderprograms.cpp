// SPDX-License-Identifier: GPL-3.0-or-later
#include "loaderprograms.h"

#include "formats/basic/basictokenizer.h"
#include "model/blocktypes.h"
#include "model/spectrummemory.h"
#include "picturethird.h"
#include "tapeheaderbuilders.h"
#include "turboloadcode.h"
#include "turbotimings.h"

#include <string>

namespace {

// Auto-start line of the plain loaders' program, which is the number ColourLine gives its first
// line.
constexpr int kLoaderLine = 10;
constexpr int kTurboLoaderLine = 0;
constexpr int kTurboPause = 1000; // ms after the blocks that end a file
// Used between the turbo loader's dummy block and the placeholder header, so these blocks follow
// each other with no gap.
constexpr int kNoPause = 0;
constexpr std::string_view kTurboLoadName = "turboload";
constexpr int kPlaceholderLine = 1;
constexpr std::uint8_t kBlackOnWhite = 56; // paper 7, ink 0
constexpr char kBrightControl = 19;        // the BRIGHT control code, then its value

// Border, paper and ink all take the same colour, so anything printed stays invisible. For
// example, colour 0 gives "10 BORDER 0: PAPER 0: INK 0: CLS".
std::string ColourLine(int colour) {
    std::string c = std::to_string(colour);
    return "10 BORDER " + c + ": PAPER " + c + ": INK " + c + ": CLS";
}

// No quote inside the name is escaped, so the name is put into the LOAD statement as it stands.
std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The CLEAR puts RAMTOP one byte below kTurboRoutineAddress, so the routine loaded there lies
// above BASIC's area.
std::string TurboColourLine(int colour) {
    std::string c = std::to_string(colour);
    return "1 BORDER " + c + ": PAPER " + c + ": INK " + c + ": CLEAR " +
           std::to_string(kTurboRoutineAddress - 1);
}

// The routine runs through USR; assigning the result to l makes the call a complete BASIC
// statement.
std::string CallTurbo() {
    return "LET l=USR " + std::to_string(kTurboRoutineAddress);
}

// The text sits between BRIGHT 1 and BRIGHT 0. Each control code is followed by its value byte, so
// it lists highlighted.
std::string OptionalLoadsRem(int line) {
    std::string rem = std::to_string(line) + " REM ";
    rem += kBrightControl;
    rem += '\x01';
    rem += "Add optional code LOADings here, beginning with " + CallTurbo();
    rem += kBrightControl;
    rem += '\x00';
    return rem;
}

// The routine as a code file the loader's first LOAD brings in at normal speed.
bool AddTurboRoutine(TSpectrumFile& file) {
    std::span<const std::uint8_t> code = TurboLoadCode();
    if (!AddTapeCodeHeader(file, kTurboRoutineAddress, static_cast<int>(code.size()), -1,
                           kTurboLoadName))
        return false;
    // No timing item follows this block, so it stays at the standard timings that BASIC's LOAD
    // uses.
    file.AddDataBlock(btStandardData, false, TByteBuffer(code.begin(), code.end()), -1);
    return true;
}

// The placeholder program at the fast timings.
bool AddTurboPlaceholder(TSpectrumFile& file, std::string_view programName, int headerPause) {
    // If compiling fails, nothing has been appended yet when false is returned.
    TBasicProgramResult program =
        BasicTextToProgram(PlaceholderProgramLines(), kLoaderBasicDialect);
    if (!program.ok) return false;
    int length = static_cast<int>(program.bytes.size());
    // The variables length is 0, and the program auto-starts at kPlaceholderLine.
    if (!AddTapeProgramLineHeader(file, length, 0, -1, programName, kPlaceholderLine)) return false;
    // This timing item is joined to the header before it and carries headerPause; the one after
    // the data carries kTurboPause.
    AddTurboTimingItem(file, headerPause);
    file.AddDataBlock(btProgramSection, false, std::move(program.bytes), -1);
    AddTurboTimingItem(file, kTurboPause);
    return true;
}

} // namespace

std::vector<std::string> PlaceholderProgramLines() {
    std::string rem = "1 REM ";
    rem += kBrightControl;
    rem += '\x01';
    rem += "Enter your program here or paste it with clipboard function";
    rem += kBrightControl;
    rem += '\x00';
    return {rem, "2 PAPER 7: INK 0"};
}

// All pixels start at zero; the picture is copied from the start of the middle third. Every
// attribute byte from kScreenPixelsSize to the end becomes paper 7, ink 0.
TByteBuffer LoadingScreenImage() {
    TByteBuffer screen(kScreenSize, 0);
    TByteBuffer third = PictureThird();
    std::copy(third.begin(), third.end(), screen.begin() + kScreenThirdSize);
    std::fill(screen.begin() + kScreenPixelsSize, screen.end(), kBlackOnWhite);
    return screen;
}

// The header's program length is the compiled size with no variables. The same pause goes to both
// the header and the data block.
bool AddProgramBlock(TSpectrumFile& file, const std::vector<std::string>& lines,
                     std::string_view name, int line, int pause) {
    TBasicProgramResult program = BasicTextToProgram(lines, kLoaderBasicDialect);
    if (!program.ok) return false;
    int length = static_cast<int>(program.bytes.size());
    if (!AddTapeProgramLineHeader(file, length, 0, pause, name, line)) return false;
    file.AddDataBlock(btProgramSection, false, std::move(program.bytes), pause);
    return true;
}

bool AddSimpleLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                     std::string_view programName) {
    TUpdateGuard guard(file);
    // The && skips the placeholder once the loader program fails.
    bool ok = AddProgramBlock(file, {ColourLine(colour), "20 LOAD " + Quoted(programName)},
                              loaderName, kLoaderLine) &&
              AddProgramBlock(file, PlaceholderProgramLines(), programName, kPlaceholderLine);
    // The file is marked modified even when ok is false, because blocks added before the failing
    // step remain.
    file.SetModified(true);
    return ok;
}

bool AddScreenLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                     std::string_view programName, std::string_view screenName) {
    TUpdateGuard guard(file);
    bool ok = AddProgramBlock(file,
                              {ColourLine(colour),
                               "20 LOAD " + Quoted(screenName) + " SCREEN$: INK 7: PAPER 7: LOAD " +
                                   Quoted(programName),
                               "30 INK 0"},
                              loaderName, kLoaderLine) &&
              AddTapeScreenHeader(file, screenName, -1);
    if (ok) {
        // The screen data is added only after its header succeeded, so a header never lacks its
        // data.
        file.AddDataBlock(btScreenSection, false, LoadingScreenImage(), -1);
        ok = AddProgramBlock(file, PlaceholderProgramLines(), programName, kPlaceholderLine);
    }
    file.SetModified(true);
    return ok;
}

// The item is joined to the block before it (true) and holds the pulse lengths, the pilot count
// and the last byte's bit count.
void AddTurboTimingItem(TSpectrumFile& file, int pause) {
    file.AddItem(btTurboDataAddition, true,
                 {kTurboPilotPulse, kTurboFirstSyncPulse, kTurboSecondSyncPulse, kTurboZeroBitPulse,
                  kTurboOneBitPulse, kTurboPilotPulses, kTurboLastByteBits},
                 pause);
}

bool AddTurboLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                    std::string_view programName) {
    TUpdateGuard guard(file);
    bool ok =
        AddProgramBlock(file,
                        {TurboColourLine(colour),
                         "2 LOAD " + Quoted(kTurboLoadName) + "CODE: " + CallTurbo() +
                             ": LOAD \"\"CODE : REM Workaround for bug",
                         OptionalLoadsRem(3), "4 " + CallTurbo() + ": LOAD " + Quoted(programName)},
                        loaderName, kTurboLoaderLine) &&
        AddTurboRoutine(file);
    // A one-byte block the routine's first call loads into the ROM, where it does nothing.
    if (ok) ok = AddTapeCodeHeader(file, 0, 1, kNoPause, "");
    if (ok) {
        // Timing items with no pause follow both the dummy header and its byte, so they run
        // straight into the placeholder.
        AddTurboTimingItem(file, kNoPause);
        // A single zero byte, matching the length 1 of the dummy header.
        file.AddDataBlock(btStandardData, false, TByteBuffer(1, 0), -1);
        AddTurboTimingItem(file, kNoPause);
        ok = AddTurboPlaceholder(file, programName, kNoPause);
    }
    file.SetModified(true);
    return ok;
}

bool AddTurboScreenLoader(TSpectrumFile& file, int colour, std::string_view loaderName,
                          std::string_view programName, std::string_view screenName) {
    TUpdateGuard guard(file);
    bool ok = AddProgramBlock(
                  file,
                  {TurboColourLine(colour), "2 LOAD " + Quoted(kTurboLoadName) + "CODE",
                   "3 " + CallTurbo() + ": LOAD " + Quoted(screenName) + "SCREEN$: INK 7: PAPER 7",
                   OptionalLoadsRem(4), "5 " + CallTurbo() + ": LOAD " + Quoted(programName)},
                  loaderName, kTurboLoaderLine) &&
              AddTurboRoutine(file) && AddTapeScreenHeader(file, screenName, -1);
    if (ok) {
        // Unlike the plain turbo loader, the screen blocks and the placeholder header each end
        // with kTurboPause.
        AddTurboTimingItem(file, kTurboPause);
        file.AddDataBlock(btScreenSection, false, LoadingScreenImage(), -1);
        AddTurboTimingItem(file, kTurboPause);
        ok = AddTurboPlaceholder(file, programName, kTurboPause);
    }
    file.SetModified(true);
    return ok;
}
