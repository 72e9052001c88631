// SPDX-License-Identifier: GPL-3.0-or-later
// Palette loader tapes: the palette comes out of a tape whose BASIC program is
// the loader line with the 64 colour bytes behind it, and every other file is
// refused with the reason. zmakebas, which knows nothing of palettes, makes an
// independent loader tape from the BASIC text of the line.

#include "formats/picture/ulapalettefile.h"

#include "support/peertools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>

namespace {

// Flag bytes that open a TAP header record and a data record.
constexpr std::uint8_t kHeaderFlag = 0x00;
constexpr std::uint8_t kDataFlag = 0xFF;

// Each byte is i * 37 + 5 cut to eight bits, so neighbouring colours differ: 5, 42, 79, and byte 7
// wraps 264 to 8.
TUlaPlusBytes SomePalette() {
    TUlaPlusBytes palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 37 + 5);
    return palette;
}

// Writes one TAP record: a little-endian length that counts the body plus the flag and parity
// bytes, then the flag, the body, and a parity byte that is the XOR of the flag and every body
// byte. For a 151-byte program the length is 153, written 99h, 00h.
void AppendTapRecord(TByteBuffer& tap, std::uint8_t flag, std::span<const std::uint8_t> body) {
    const std::size_t length = body.size() + 2;
    tap.push_back(static_cast<std::uint8_t>(length & 0xFF));
    tap.push_back(static_cast<std::uint8_t>(length >> 8));
    std::uint8_t parity = flag;
    tap.push_back(flag);
    for (std::uint8_t byte : body) {
        tap.push_back(byte);
        parity ^= byte;
    }
    tap.push_back(parity);
}

// A TAP file with a program header and the given program bytes.
TByteBuffer ProgramTape(std::span<const std::uint8_t> program) {
    // The header body is type 0, a ten-character name and three little-endian words: the data
    // length, then 0, then the length again, so it must match the data record that follows byte
    // for byte in size.
    TByteBuffer header{0}; // program
    const std::string name = "palette   ";
    header.insert(header.end(), name.begin(), name.end());
    const auto length = static_cast<std::uint16_t>(program.size());
    for (std::uint16_t word : {length, std::uint16_t{0}, length}) {
        header.push_back(static_cast<std::uint8_t>(word & 0xFF));
        header.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    TByteBuffer tap;
    AppendTapRecord(tap, kHeaderFlag, header);
    AppendTapRecord(tap, kDataFlag, program);
    return tap;
}

TEST(UlaPaletteFile, LoaderTapeGivesItsPalette) {
    const TUlaPlusBytes palette = SomePalette();
    const auto program = UlaPaletteLoaderProgram(palette);
    // The other tests build on this size: the wrong-length cases are 150 and 152 bytes, and byte
    // 150 is the last one.
    ASSERT_EQ(program.size(), 151u);
    TUlaPaletteFileResult result = ReadUlaPaletteFile(ProgramTape(program), "palette.tap");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.palette, palette);
    EXPECT_TRUE(result.message.empty());
}

TEST(UlaPaletteFile, OtherFilesAreRefusedWithTheReason) {
    const auto good = UlaPaletteLoaderProgram(SomePalette());
    // Copies the good program, changes one byte and wraps it in a program tape, so each such case
    // differs from a valid loader in that byte alone.
    auto withByte = [&](std::size_t at, std::uint8_t value) {
        auto program = good;
        program[at] = value;
        return ProgramTape(program);
    };
    TByteBuffer shorter(good.begin(), good.end() - 1);
    TByteBuffer longer(good.begin(), good.end());
    longer.push_back(0x0D);
    // A tape whose only header is of type 3 with the 151 loader bytes as its data: the bytes are
    // right but no program header carries them.
    TByteBuffer codeOnly;
    {
        TByteBuffer header{3}; // bytes
        const std::string name = "code      ";
        header.insert(header.end(), name.begin(), name.end());
        for (std::uint16_t word : {std::uint16_t{151}, std::uint16_t{32768}, std::uint16_t{0}}) {
            header.push_back(static_cast<std::uint8_t>(word & 0xFF));
            header.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        AppendTapRecord(codeOnly, kHeaderFlag, header);
        AppendTapRecord(codeOnly, kDataFlag, good);
    }
    const std::uint8_t noise[] = {1, 2, 3};

    struct TCase {
        const char* what;
        TByteBuffer bytes;
        const char* fileName;
        std::string_view message;
    };
    const TCase cases[] = {
        {"not a tape at all", TByteBuffer(noise, noise + 3), "noise.tap",
         kUlaPaletteNotATapeMessage},
        {"an empty file", {}, "empty.tap", kUlaPaletteNoProgramMessage},
        {"a tape without a program", codeOnly, "code.tap", kUlaPaletteNoProgramMessage},
        {"a program one byte short", ProgramTape(shorter), "short.tap",
         kUlaPaletteWrongLengthMessage},
        {"a program one byte long", ProgramTape(longer), "long.tap", kUlaPaletteWrongLengthMessage},
        {"the loader with line number 1", withByte(1, 1), "line.tap", kUlaPaletteNoLoaderMessage},
        {"the loader in line 256", withByte(0, 1), "line256.tap", kUlaPaletteNoLoaderMessage},
        {"a changed machine-code byte", withByte(60, 0), "code.tap", kUlaPaletteNoLoaderMessage},
        {"no final 13", withByte(150, 0x0E), "end.tap", kUlaPaletteNoLoaderMessage},
    };
    for (const TCase& c : cases) {
        TUlaPaletteFileResult result = ReadUlaPaletteFile(c.bytes, c.fileName);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
    }
}

TEST(UlaPaletteFile, EveryTruncationIsRefusedSafely) {
    const TByteBuffer tape = ProgramTape(UlaPaletteLoaderProgram(SomePalette()));
    // Every prefix from 0 bytes up to one short of the whole tape is tried; each must fail and
    // give a reason, never an empty message.
    for (std::size_t size = 0; size < tape.size(); ++size) {
        TUlaPaletteFileResult result =
            ReadUlaPaletteFile(std::span<const std::uint8_t>(tape.data(), size), "cut.tap");
        EXPECT_FALSE(result.ok) << size;
        EXPECT_FALSE(result.message.empty()) << size;
    }
}

// The loader line written as zmakebas text, the routine and the colours as
// byte escapes in the REM.
std::string LoaderLineText(int lineNumber, const TUlaPlusBytes& palette) {
    std::string line = std::to_string(lineNumber) +
                       " RANDOMIZE USR ((PEEK VAL \"23635\"+VAL \"256\"*PEEK VAL \"23636\")"
                       "+VAL \"48\"):LOAD \"\":REM ";
    // Only bytes from 48 on are written as escapes, matching the 48 that the USR expression adds;
    // the bytes before them come from zmakebas tokenising the text, and the reader must find them
    // equal to the loader's for the tape to pass.
    constexpr std::size_t kRoutineStart = 48;
    auto escape = [&line](std::uint8_t byte) {
        char text[12];
        // Each byte becomes backslash, brace, 0x, two upper-case hex digits and a closing brace:
        // eight characters plus the terminator, within the 12-byte buffer.
        std::snprintf(text, sizeof text, "\\{0x%02X}", byte);
        line += text;
    };
    for (std::size_t i = kRoutineStart; i < kUlaPaletteLoader.size(); ++i)
        escape(kUlaPaletteLoader[i]);
    for (std::uint8_t byte : palette)
        escape(byte);
    return line + "\n";
}

TEST(UlaPaletteFile, ZmakebasLoaderTapesAreReadAndTheirLineNumberChecked) {
    REQUIRE_PEER("zmakebas");
    TScratchFolder scratch;
    const TUlaPlusBytes palette = SomePalette();
    for (int lineNumber : {0, 10}) {
        const auto source = scratch / ("line" + std::to_string(lineNumber) + ".bas");
        const auto tape = scratch / ("line" + std::to_string(lineNumber) + ".tap");
        const std::string text = LoaderLineText(lineNumber, palette);
        WriteBytes(source,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // The line number is passed to -a as well as written in the text, and the tape is named
        // palette.
        TPeerRun run = RunPeer("zmakebas -a " + std::to_string(lineNumber) + " -n palette -o " +
                               Quoted(tape) + " " + Quoted(source));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        TUlaPaletteFileResult result = ReadUlaPaletteFile(ReadBytes(tape), tape.string());
        if (lineNumber == 0) {
            ASSERT_TRUE(result.ok) << result.message;
            EXPECT_EQ(result.palette, palette);
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message, kUlaPaletteNoLoaderMessage);
        }
    }
}

} // namespace
