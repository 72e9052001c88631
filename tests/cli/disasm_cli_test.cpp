// SPDX-License-Identifier: GPL-3.0-or-later
// tapeloom-cli disasm FILE ROW [--org ADDR] [--json]: a CODE file of a tape
// and of disk images made from it, from the entry point its loader calls;
// --org; the JSON form read back with a JSON parser; the usage errors.

#include "cli/clicommands.h"
#include "support/sampletapes.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class CliDisasm : public ::testing::Test {
  protected:
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, out, err);
    }

    // A loader (10 RANDOMIZE USR 32770) and a CODE file at 32768 whose first
    // instruction, read from its first byte, would run over the entry point.
    std::string WriteTape() {
        TByteBuffer tape =
            sampletapes::UsrLoaderAndCodeTape({0x21, 0x00, 0xC9, 0xDD, 0x7E, 0xFE, 0xC9, 0xCD});
        std::string path = (scratch_.Path() / "loader.tap").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(tape.data()),
                   static_cast<std::streamsize>(tape.size()));
        return path;
    }

    // The row of the CODE header, from list --json.
    int CodeRow(const std::string& path) {
        EXPECT_EQ(Run({"list", path, "--json"}), 0) << err.str();
        QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].toObject()["name"].toString().contains(QStringLiteral(" CODE ")))
                return static_cast<int>(i);
        return -1;
    }

    TScratchFolder scratch_;
    std::ostringstream out;
    std::ostringstream err;
};

constexpr const char* kFromEntry = "8000  21 00       DEFB #21,#00\n"
                                   "8002  C9          RET\n"
                                   "8003  DD 7E FE    LD A,(IX-#02)\n"
                                   "8006  C9          RET\n"
                                   "8007  CD          DEFB #CD\n";

TEST_F(CliDisasm, ACodeFileOfATapeOrADiskStartsAtItsEntryPoint) {
    std::string tape = WriteTape();
    std::vector<std::string> files = {tape};
    for (const char* disk : {"loader.dsk", "loader.trd"}) {
        std::string path = (scratch_.Path() / disk).string();
        ASSERT_EQ(Run({"convert", tape, path}), 0) << err.str();
        files.push_back(path);
    }
    for (const std::string& file : files) {
        int row = CodeRow(file);
        ASSERT_GE(row, 0) << file;
        // The header row and the data row show the same.
        for (int shown : {row, row + 1}) {
            ASSERT_EQ(Run({"disasm", file, std::to_string(shown)}), 0) << err.str();
            EXPECT_EQ(out.str(), kFromEntry) << file;
        }
    }
}

TEST_F(CliDisasm, OrgMovesTheStartOrTheWholeBlock) {
    std::string tape = WriteTape();
    int row = CodeRow(tape);
    ASSERT_EQ(Run({"disasm", tape, std::to_string(row), "--org", "#8000"}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "8000  21 00 C9    LD HL,#C900");
    // Outside the block: the block is taken as lying there.
    ASSERT_EQ(Run({"disasm", tape, std::to_string(row), "--org", "16384"}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "4000  21 00 C9    LD HL,#C900");
}

TEST_F(CliDisasm, JsonHasTheLinesAndWhereTheyStart) {
    std::string tape = WriteTape();
    int row = CodeRow(tape);
    ASSERT_EQ(Run({"disasm", tape, std::to_string(row + 1), "--json"}), 0) << err.str();
    QJsonParseError error;
    QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
    EXPECT_EQ(report["origin"].toInt(), 32768);
    EXPECT_EQ(report["start"].toInt(), 32770);
    EXPECT_EQ(report["entry"].toInt(), 32770);
    EXPECT_EQ(report["calls"].toArray(), QJsonArray{32770});
    EXPECT_TRUE(report["code"].toBool());
    QJsonArray lines = report["lines"].toArray();
    ASSERT_EQ(lines.size(), 5);
    QJsonObject index = lines[2].toObject();
    EXPECT_EQ(index["address"].toInt(), 32771);
    EXPECT_EQ(index["bytes"].toString(), QStringLiteral("DD 7E FE"));
    EXPECT_EQ(index["mnemonic"].toString(), QStringLiteral("LD A,(IX-#02)"));
    EXPECT_FALSE(index["data"].toBool());
    EXPECT_TRUE(lines[4].toObject()["data"].toBool());
}

TEST_F(CliDisasm, AnyDataBlockOnRequest) {
    std::string tape = WriteTape();
    int program = CodeRow(tape) - 1; // the loader's data
    ASSERT_EQ(Run({"disasm", tape, std::to_string(program)}), 0) << err.str();
    // No address known: from 0.
    EXPECT_EQ(out.str().substr(0, 4), "0000");
}

TEST_F(CliDisasm, UsageErrors) {
    std::string tape = WriteTape();
    struct TCase {
        std::vector<std::string> args;
        int code;
    };
    const TCase cases[] = {
        {{"disasm", tape}, 2},
        {{"disasm", tape, "x"}, 2},
        {{"disasm", tape, "999"}, 2},
        {{"disasm", tape, "0"}, 2}, // FILE TYPE: no bytes
        {{"disasm", tape, "3", "--org", "70000"}, 2},
        {{"disasm", tape, "3", "--org"}, 2},
        {{"disasm", (scratch_.Path() / "missing.tap").string(), "0"}, 1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.args.back();
        EXPECT_TRUE(out.str().empty());
        EXPECT_FALSE(err.str().empty());
    }
    EXPECT_EQ(Run({"disasm", "--help"}), 0);
    EXPECT_NE(out.str().find("disasm FILE ROW [--org ADDR] [--json]"), std::string::npos);
}

} // namespace
