// SPDX-License-Identifier: GPL-3.0-or-later
// Our disassembly of every CODE file of the shared corpus against z80dasm's,
// an independent disassembler. The two write the same instructions
// differently; both are brought to one form by the table in
// docs/disassembly.md, then every address where both start an instruction
// must hold the same instruction of the same length, and no instruction may
// start in one but not the other, except in the few accepted differences
// (prefixes without effect and ED codes without an instruction), after which
// the two may need a few bytes to fall into step again.

#include "formats/code/codeblocks.h"
#include "formats/code/z80disassembler.h"
#include "model/blocktypes.h"
#include "shell/openfile.h"
#include "support/peertools.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TPeerLine {
    std::size_t length = 0;
    std::string text; // in the common form
};

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Spaces as one, none after a comma, none at the ends.
std::string Spaced(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == ',')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Numbers as decimal: ours are "#1F", z80dasm's "01fh" (hex) or "8" (decimal),
// and its relative jumps "$+5" (from the instruction's address).
std::string DecimalNumbers(const std::string& text, std::uint16_t address) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        bool wordStart = i == 0 || !IsWordChar(text[i - 1]);
        if (c == '$') {
            long value = address;
            std::size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
                std::size_t k = j + 1;
                long offset = 0;
                while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                    offset = offset * 10 + (text[k++] - '0');
                value += text[j] == '+' ? offset : -offset;
                j = k;
            }
            out += std::to_string(value & 0xFFFF);
            i = j;
            continue;
        }
        if (c == '#' && i + 1 < text.size() && IsHex(text[i + 1])) {
            std::size_t j = i + 1;
            long value = 0;
            while (j < text.size() && IsHex(text[j]))
                value = value * 16 + std::stol(std::string(1, text[j++]), nullptr, 16);
            out += std::to_string(value);
            i = j;
            continue;
        }
        if (wordStart && std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < text.size() && IsHex(text[j]))
                ++j;
            if (j < text.size() && text[j] == 'h' &&
                (j + 1 == text.size() || !IsWordChar(text[j + 1]))) {
                out += std::to_string(std::stol(text.substr(i, j - i), nullptr, 16));
                i = j + 1;
                continue;
            }
            j = i;
            long value = 0;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                value = value * 10 + (text[j++] - '0');
            out += std::to_string(value);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// z80ex writes the undocumented DD CB / FD CB forms that also load a
// register as "LD B,RLC (IX+5)"; z80dasm as "rlc (ix+5) & ld b,(ix+5)".
std::string SplitIndexedLoad(const std::string& text) {
    if (text.rfind("ld ", 0) != 0 || text.size() < 6 || text[4] != ',') return text;
    std::string operation = text.substr(5);
    std::size_t open = operation.find("(i");
    if (open == std::string::npos || operation.back() != ')' || open == 0) return text;
    std::string index = operation.substr(open);
    std::string name = operation.substr(0, open);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // "res 0," keeps its comma; "rlc" gets a space.
    std::string separator = !name.empty() && name.back() == ',' ? "" : " ";
    return name + separator + index + " & ld " + text[3] + "," + index;
}

std::string OurCommonForm(const std::string& mnemonic, std::uint16_t address) {
    std::string text = Spaced(DecimalNumbers(Lower(mnemonic), address));
    // sll is z80dasm's sli.
    for (std::size_t at = text.find("sll "); at != std::string::npos; at = text.find("sll ", at))
        text.replace(at, 4, "sli ");
    return SplitIndexedLoad(text);
}

std::string PeerCommonForm(const std::string& code, std::uint16_t address) {
    return Spaced(DecimalNumbers(Lower(code), address));
}

// z80dasm -a -t lines: "\tld a,b\t\t;8000\t78 \tx", the code before the first
// ";", the address and the bytes in the last comment.
std::map<std::uint16_t, TPeerLine> ParseZ80dasm(const std::string& output) {
    std::map<std::uint16_t, TPeerLine> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.empty() || line[0] != '\t') continue;
        std::size_t comment = line.find("\t\t;");
        if (comment == std::string::npos || comment + 8 > line.size()) continue;
        std::string addressText = line.substr(comment + 3, 4);
        if (!std::all_of(addressText.begin(), addressText.end(), IsHex) ||
            line[comment + 7] != '\t')
            continue;
        std::size_t length = 0;
        std::size_t at = comment + 8;
        while (at + 2 < line.size() && IsHex(line[at]) && IsHex(line[at + 1]) &&
               line[at + 2] == ' ') {
            ++length;
            at += 3;
        }
        auto address = static_cast<std::uint16_t>(std::stoul(addressText, nullptr, 16));
        std::string code = line.substr(0, std::min(line.find(';'), comment));
        lines[address] = {length, PeerCommonForm(code, address)};
    }
    return lines;
}

// The accepted differences: an instruction of ours that starts with a prefix
// DD, FD or ED which z80dasm shows as DEFB (a prefix without effect, an ED code
// without an instruction or an undocumented copy of NEG, RETN or IM), and an
// undocumented DD CB / FD CB BIT, which z80dasm shows as also loading a register.
bool AcceptedDifference(std::uint8_t first, const std::string& ours, const TPeerLine& peer) {
    bool prefix = first == 0xDD || first == 0xFD || first == 0xED;
    bool indexed = ours.find("ix") != std::string::npos || ours.find("iy") != std::string::npos;
    if (prefix && peer.text.rfind("defb ", 0) == 0 && !indexed) return true;
    return ours.rfind("bit ", 0) == 0 && peer.text.rfind(ours + " & ld ", 0) == 0;
}

struct TCounts {
    int blocks = 0;
    long compared = 0;
    long accepted = 0;
    long inStepAgain = 0; // instructions passed while the two fall into step again
    long differences = 0;
    std::vector<std::string> shown;
};

void CompareBlock(const std::string& where, std::span<const std::uint8_t> bytes,
                  std::uint16_t origin, const std::map<std::uint16_t, TPeerLine>& peer,
                  TCounts& counts) {
    TZ80Listing ours = DisassembleZ80(bytes, origin);
    std::map<std::uint16_t, const TZ80Line*> own;
    for (const TZ80Line& line : ours.lines)
        own[line.address] = &line;
    std::vector<std::uint16_t> addresses;
    for (const auto& [address, line] : own)
        addresses.push_back(address);
    for (const auto& [address, line] : peer)
        if (!own.count(address)) addresses.push_back(address);
    std::sort(addresses.begin(), addresses.end());
    bool fallingIntoStep = false;
    auto differ = [&](std::uint16_t address, const std::string& text) {
        ++counts.differences;
        if (counts.shown.size() < 20)
            counts.shown.push_back(where + " at " + AddressText(address) + ": " + text);
    };
    for (std::uint16_t address : addresses) {
        auto mine = own.find(address);
        auto theirs = peer.find(address);
        if (mine == own.end() || theirs == peer.end()) {
            if (fallingIntoStep)
                ++counts.inStepAgain;
            else
                differ(address, mine == own.end() ? "only z80dasm starts " + theirs->second.text
                                                  : "only we start " + mine->second->mnemonic);
            continue;
        }
        const TZ80Line& line = *mine->second;
        std::string text = OurCommonForm(line.mnemonic, address);
        if (line.length == theirs->second.length && text == theirs->second.text) {
            ++counts.compared;
            fallingIntoStep = false;
        } else if (AcceptedDifference(bytes[line.offset], text, theirs->second)) {
            ++counts.accepted;
            fallingIntoStep = true;
        } else {
            differ(address, "\"" + text + "\" (" + std::to_string(line.length) + ") against \"" +
                                theirs->second.text + "\" (" +
                                std::to_string(theirs->second.length) + ")");
        }
    }
}

TEST(Z80DisassemblerPeer, EveryCodeFileOfTheCorpusMatchesZ80dasm) {
    REQUIRE_PEER("z80dasm");
    std::vector<fs::path> files = SharedCorpusFiles();
    REQUIRE_SAMPLES(!files.empty(), "the shared corpus");
    TScratchFolder scratch;
    fs::path binary = scratch.Path() / "code.bin";
    fs::path listing = scratch.Path() / "code.asm";
    TCounts counts;
    for (const fs::path& path : files) {
        TSpectrumFile file;
        if (OpenFileIntoList(file, path.string(), TOptions{}, false).type == 0) continue;
        for (int row = 0; row < file.Count(); ++row) {
            if (!CodeHeaderTypes().Contains(file.GetBlockType(row))) continue;
            TCodeSource source = CodeSourceOfRow(file, row);
            if (!source.ok) continue;
            auto origin = static_cast<std::uint16_t>(std::max(source.loadAddress, 0));
            // z80dasm stops at 65535: both read the bytes up to there.
            std::span<const std::uint8_t> bytes(source.bytes);
            bytes = bytes.first(std::min(bytes.size(), kZ80AddressSpace - origin));
            WriteBytes(binary, bytes);
            // Its warnings go to stderr, its listing to a file of its own.
            TPeerRun run = RunPeer("z80dasm -a -t -u -g " + std::to_string(origin) + " -o " +
                                   Quoted(listing) + " " + Quoted(binary));
            ASSERT_EQ(run.exitCode, 0) << run.output;
            TByteBuffer text = ReadBytes(listing);
            std::map<std::uint16_t, TPeerLine> peer =
                ParseZ80dasm(std::string(text.begin(), text.end()));
            ASSERT_FALSE(peer.empty()) << path.filename() << " row " << row;
            CompareBlock(path.filename().string() + " row " + std::to_string(row), bytes, origin,
                         peer, counts);
            ++counts.blocks;
        }
    }
    std::string shown;
    for (const std::string& line : counts.shown)
        shown += line + "\n";
    EXPECT_GT(counts.blocks, 0);
    EXPECT_GT(counts.compared, 0);
    EXPECT_EQ(counts.differences, 0) << shown;
    std::cout << "CODE files compared: " << counts.blocks
              << ", instructions the same: " << counts.compared
              << ", accepted differences: " << counts.accepted
              << ", instructions passed falling into step again: " << counts.inStepAgain << '\n';
}

} // namespace
