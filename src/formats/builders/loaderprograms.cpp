#include "loaderprograms.h"

#include "formats/basic/basictokenizer.h"
#include "model/blocktypes.h"
#include "model/spectrummemory.h"
#include "picturethird.h"
#include "tapeheaderbuilders.h"

#include <string>

namespace {

constexpr int kLoaderLine = 10;
constexpr int kPlaceholderLine = 1;
constexpr std::uint8_t kBlackOnWhite = 56; // paper 7, ink 0
constexpr char kBrightControl = 19;        // the BRIGHT control code, then its value

std::string ColourLine(int colour) {
    std::string c = std::to_string(colour);
    return "10 BORDER " + c + ": PAPER " + c + ": INK " + c + ": CLS";
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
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

TByteBuffer LoadingScreenImage() {
    TByteBuffer screen(kScreenSize, 0);
    TByteBuffer third = PictureThird();
    std::copy(third.begin(), third.end(), screen.begin() + kScreenThirdSize);
    std::fill(screen.begin() + kScreenPixelsSize, screen.end(), kBlackOnWhite);
    return screen;
}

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
    bool ok = AddProgramBlock(file, {ColourLine(colour), "20 LOAD " + Quoted(programName)},
                              loaderName, kLoaderLine) &&
              AddProgramBlock(file, PlaceholderProgramLines(), programName, kPlaceholderLine);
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
        file.AddDataBlock(btScreenSection, false, LoadingScreenImage(), -1);
        ok = AddProgramBlock(file, PlaceholderProgramLines(), programName, kPlaceholderLine);
    }
    file.SetModified(true);
    return ok;
}
