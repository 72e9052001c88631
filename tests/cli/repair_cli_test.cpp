// SPDX-License-Identifier: GPL-3.0-or-later
// A block of a recording repaired on the evidence of its signal is reported
// as repaired, never as sound: check fails it and names its bits, info
// gives its status, and a TAP written from it holds the repaired data.

#include "cli/clicommands.h"
#include "formats/loadsave.h"
#include "model/tapeheader.h"
#include "shell/fileio.h"
#include "support/testfolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kTapeClock = 3500000;

void PutLe(TByteBuffer& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit mono WAV of a square wave of the pulses (T-states), after a lead-in.
TByteBuffer SquareWav(const std::vector<double>& pulses) {
    std::vector<std::int16_t> samples(kRate / 5, 0);
    double time = static_cast<double>(samples.size());
    bool high = false;
    for (double t : pulses) {
        time += t * kRate / kTapeClock;
        high = !high;
        while (static_cast<double>(samples.size()) < std::round(time))
            samples.push_back(high ? 20000 : -20000);
    }
    samples.resize(samples.size() + kRate / 2, 0);
    TByteBuffer wav = {'R', 'I', 'F', 'F'};
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutLe(wav, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<std::uint8_t>(c));
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, 1, 2);
    PutLe(wav, kRate, 4);
    PutLe(wav, kRate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<std::uint8_t>(c));
    PutLe(wav, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLe(wav, static_cast<std::uint16_t>(s), 2);
    return wav;
}

// The ROM's pulses of a block, the bit at (byte, bit) stretched to just past
// the decision between 0 and 1 (a 0 read as 1, barely).
std::vector<double> BlockPulses(const TByteBuffer& record, std::size_t weakByte, int weakBit) {
    std::vector<double> pulses(3223, 2168);
    pulses.push_back(667);
    pulses.push_back(735);
    for (std::size_t byte = 0; byte < record.size(); ++byte)
        for (int bit = 7; bit >= 0; --bit) {
            double t = (record[byte] >> bit) & 1 ? 1710 : 855;
            if (byte == weakByte && bit == weakBit) t = 1330;
            pulses.push_back(t);
            pulses.push_back(t);
        }
    return pulses;
}

class CliRepair : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return (scratch_.Path() / name).string(); }
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }
    TScratchFolder scratch_;
    std::ostringstream out, err;
};

TEST_F(CliRepair, ARepairedBlockIsReportedAsRepairedAndFailsCheck) {
    TByteBuffer data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 1);
    TByteBuffer record = StandardTapeBlock(0xFF, data);
    // Byte 30's bit 3 is a 0 written as an almost-1.
    ASSERT_EQ((record[30] >> 3) & 1, 0);
    std::string error;
    ASSERT_TRUE(
        WriteFileAtomically(Path("worn.wav"), SquareWav(BlockPulses(record, 30, 3)), error));
    ASSERT_TRUE(
        WriteFileAtomically(Path("clean.wav"), SquareWav(BlockPulses(record, 0, -1)), error));

    EXPECT_EQ(Run({"check", Path("clean.wav"), "--quiet"}), 0) << out.str();

    EXPECT_NE(Run({"check", Path("worn.wav"), "--json", "--quiet"}), 0);
    QJsonArray records = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(records.size(), 1) << out.str();
    QJsonObject checked = records.at(0).toObject();
    EXPECT_FALSE(checked["sound"].toBool());
    EXPECT_TRUE(checked["badChecksums"].toArray().isEmpty());
    // The load says so too, as it says which checksums fail.
    EXPECT_TRUE(checked["error"].toString().contains("repaired")) << out.str();
    QJsonArray repaired = checked["repaired"].toArray();
    ASSERT_EQ(repaired.size(), 1) << out.str();
    QJsonArray bits = repaired.at(0).toObject()["bits"].toArray();
    ASSERT_EQ(bits.size(), 1);
    EXPECT_EQ(bits.at(0).toObject()["byte"].toInt(), 30);
    EXPECT_EQ(bits.at(0).toObject()["bit"].toInt(), 3);

    EXPECT_NE(Run({"check", Path("worn.wav"), "--quiet"}), 0);
    EXPECT_EQ(out.str().rfind("FAIL\t", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("repaired 30.3"), std::string::npos) << out.str();

    ASSERT_EQ(Run({"info", Path("worn.wav"), "--json"}), 0) << err.str();
    QJsonArray blocks =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["blocks"].toArray();
    int repairedBlocks = 0;
    for (const QJsonValue& value : blocks) {
        QJsonObject block = value.toObject();
        if (block["status"].toString() != "repaired") continue;
        ++repairedBlocks;
        EXPECT_TRUE(block["checksumOk"].toBool());
        QJsonArray at = block["repairedBits"].toArray();
        ASSERT_EQ(at.size(), 1);
        EXPECT_EQ(at.at(0).toObject()["byte"].toInt(), 30);
        EXPECT_EQ(at.at(0).toObject()["bit"].toInt(), 3);
    }
    EXPECT_EQ(repairedBlocks, 1) << out.str();

    // A TAP written from the list holds the data as repaired, and is sound.
    EXPECT_EQ(Run({"convert", Path("worn.wav"), Path("worn.tap")}), 0) << err.str();
    TFileReadResult written = ReadWholeFile(Path("worn.tap"));
    ASSERT_TRUE(written.ok) << written.error;
    TByteBuffer tap = written.bytes.Copy();
    TByteBuffer expected = {static_cast<std::uint8_t>(record.size()),
                            static_cast<std::uint8_t>(record.size() >> 8)};
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(tap, expected);
    EXPECT_EQ(Run({"check", Path("worn.tap"), "--quiet"}), 0) << out.str();
}

} // namespace
