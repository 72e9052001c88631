// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small tapes built in the tests: a BASIC program with variables, a screen,
// some code, as TAP bytes.

#include "model/blocktypes.h"
#include "model/spectrumfile.h"
#include "model/tapeheader.h"

#include <cstdint>
#include <string>

namespace sampletapes {

inline void AddRecord(TByteBuffer& tape, std::uint8_t flag, const TByteBuffer& data) {
    std::size_t length = data.size() + 2;
    tape.push_back(static_cast<std::uint8_t>(length & 0xFF));
    tape.push_back(static_cast<std::uint8_t>(length >> 8));
    tape.push_back(flag);
    tape.insert(tape.end(), data.begin(), data.end());
    tape.push_back(static_cast<std::uint8_t>(XorOf(data) ^ flag));
}

inline TByteBuffer Header(std::uint8_t type, const char* name, int length, int p1, int p2) {
    TByteBuffer bytes{type};
    std::string padded(name);
    padded.resize(10, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
    for (int word : {length, p1, p2}) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

// 10 PRINT "HELLO": 20 GO TO 10, then the variable A = 5.
inline TByteBuffer BasicProgram() {
    return {0x00, 0x0A, 0x09, 0x00, 0xF5, '"',  'H',  'E', 'L', 'L', 'O',
            '"',  0x0D, 0x00, 0x14, 0x04, 0x00, 0xEC, '1', '0', 0x0D};
}
inline TByteBuffer BasicVariables() {
    return {0x61, 0x00, 0x00, 0x05, 0x00, 0x00};
}

// A screen of colour stripes with a diagonal pattern.
inline TByteBuffer StripeScreen() {
    TByteBuffer screen(6912, 0);
    for (std::size_t i = 0; i < 6144; ++i)
        screen[i] = static_cast<std::uint8_t>(0x81 >> (i % 3));
    for (std::size_t cell = 0; cell < 768; ++cell)
        screen[6144 + cell] = static_cast<std::uint8_t>(((cell % 8) << 3) | (7 - cell % 8) | 0x40);
    return screen;
}

// Program "hello" with its variables, screen "title", code "code".
inline TByteBuffer ProgramScreenAndCode() {
    TByteBuffer tape;
    TByteBuffer program = BasicProgram();
    TByteBuffer variables = BasicVariables();
    TByteBuffer body = program;
    body.insert(body.end(), variables.begin(), variables.end());
    AddRecord(
        tape, 0,
        Header(0, "hello", static_cast<int>(body.size()), 10, static_cast<int>(program.size())));
    AddRecord(tape, 255, body);
    AddRecord(tape, 0, Header(3, "title", 6912, 16384, 32768));
    AddRecord(tape, 255, StripeScreen());
    AddRecord(tape, 0, Header(3, "code", 300, 32768, 32768));
    TByteBuffer code(300);
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<std::uint8_t>(i * 7);
    AddRecord(tape, 255, code);
    return tape;
}

// A generalized pilot of 400 * 65535 repeats of a tone of 255 equal pulses:
// over 500 hours of signal from a few hundred bytes of values.
inline void AddEndlessPilotTone(TSpectrumFile& file) {
    file.AddItem(btGeneralizedPilotSync, false, {1, 255}, 0);
    std::string pulses = "1000";
    for (int i = 1; i < 255; ++i)
        pulses += ", 1000";
    file.AddItem(btPilotSyncSymbol, true, {0, "Opposite as current", pulses});
    std::string stream = "#0 *65535";
    for (int i = 1; i < 400; ++i)
        stream += ", #0 *65535";
    file.AddItem(btPilotSyncDataStream, true, {stream});
}

// Bytes that look like data rather than a pattern, the same for a seed.
inline TByteBuffer PseudoRandomBytes(std::size_t size, unsigned seed) {
    TByteBuffer data(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return data;
}

// A loader, 10 RANDOMIZE USR 32770, and a CODE file of the given bytes at 32768.
inline TByteBuffer UsrLoaderAndCodeTape(const TByteBuffer& code) {
    TByteBuffer program = {0x00, 10,  14,   0,    0xF9, 0xC0, '3',  '2',  '7',
                           '7',  '0', 0x0E, 0x00, 0x00, 0x02, 0x80, 0x00, 0x0D};
    TByteBuffer tape;
    AddRecord(tape, 0,
              Header(0, "loader", static_cast<int>(program.size()), 10,
                     static_cast<int>(program.size())));
    AddRecord(tape, 255, program);
    AddRecord(tape, 0, Header(3, "code", static_cast<int>(code.size()), 32768, 32768));
    AddRecord(tape, 255, code);
    return tape;
}

} // namespace sampletapes
