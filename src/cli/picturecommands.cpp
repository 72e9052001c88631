// SPDX-License-Identifier: GPL-3.0-or-later
// The render and export commands: one row of a file's block list as a PNG
// picture, or as a file of a kind the export menu offers (its stored bytes,
// or a screen block's drawn picture).

#include "clicommands.h"
#include "clicommandset.h"

#include "formats/picture/blockpicture.h"
#include "formats/picture/pngwriter.h"
#include "model/filetypes.h"
#include "model/textnumbers.h"
#include "shell/exportrules.h"
#include "shell/fileio.h"
#include "shell/openfile.h"

#include <ostream>

namespace {

// Carries out the render and export commands on one row of a file's block list. Both commands
// start with LoadRow, which validates FILE ROW OUT, opens FILE into a TSpectrumFile, rejects rows
// past the end, and returns either an exit code that ends the command or the row to use. Render
// draws the row with RenderBlockPicture, encodes it as PNG and writes it. Export picks the export
// kind from the output name, checks that the block can be exported that way, and writes the bytes
// from ExportBlockBytes. Both commands write through WriteOut.
struct TRowRequest {
    int exitCode = cliSuccess; // not success: the command ends with it
    int row = -1;
};

// Checks FILE ROW OUT and loads FILE; the row must exist.
TRowRequest LoadRow(const TCliArgs& args, TSpectrumFile& file, const char* command,
                    const char* usage, std::ostream& err) {
    TRowRequest request;
    // Exactly three arguments are needed, and a FILE that begins with '-' is refused as if it were
    // an option.
    if (args.size() != 3 || (!args[0].empty() && args[0][0] == '-')) {
        err << "tapeloom-cli " << command << ": expects FILE, ROW and OUT\n" << usage;
        request.exitCode = cliUsageError;
        return request;
    }
    std::optional<std::int64_t> row = ParseDecimal(args[1]);
    // A row that does not parse or is negative is a usage error, checked before the file is
    // opened; row 0 is the first row.
    if (!row || *row < 0) {
        err << "tapeloom-cli " << command << ": ROW must be a row number from 0 on\n" << usage;
        request.exitCode = cliUsageError;
        return request;
    }
    TOpenResult opened = OpenFileIntoList(file, args[0], TOptions{});
    // A type of 0 means the file could not be opened, and the message from OpenFileIntoList is
    // printed as it stands.
    if (opened.type == 0) {
        err << opened.message << '\n';
        request.exitCode = cliFileError;
        return request;
    }
    // This check can only run after loading, because the row count is known only then. For
    // example, with 10 rows, row 10 is reported as past the last row (9); an empty file rejects
    // every row.
    if (*row >= file.Count()) {
        err << "tapeloom-cli " << command << ": row " << *row << " is past the last row ("
            << file.Count() - 1 << ")\n"
            << usage;
        request.exitCode = cliUsageError;
        return request;
    }
    // At this point the row is known to be below file.Count().
    request.row = static_cast<int>(*row);
    return request;
}

int WriteOut(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& err) {
    std::string error;
    if (!WriteFileAtomically(path, bytes, error)) {
        // The fixed message comes first, followed by the writer's reason in parentheses when it
        // gave one.
        err << "Disk writing error! File not saved.";
        if (!error.empty()) err << " (" << error << ')';
        err << '\n';
        return cliFileError;
    }
    return cliSuccess;
}

} // namespace

int RunRenderCommand(const TCliArgs& args, std::ostream&, std::ostream& err) {
    constexpr const char* kUsage = "Usage: tapeloom-cli render FILE ROW OUT.png\n";
    TSpectrumFile file;
    TRowRequest request = LoadRow(args, file, "render", kUsage, err);
    if (request.exitCode != cliSuccess) return request.exitCode;
    TRgbaImage picture;
    if (!RenderBlockPicture(picture, file, request.row, true)) {
        err << "tapeloom-cli render: row " << request.row << " cannot be drawn as a picture";
        // KOL and KOT pictures are drawn here; other picture files need the
        // program's image codecs.
        std::string word = BlockPictureWord(file, request.row);
        // The hint is added only for a picture-data block whose word is neither KOL nor KOT, and
        // only when no picture decoder is present.
        if (file.GetBlockType(request.row) == btPictureData && word != "KOL" && word != "KOT" &&
            !HasPictureDecoder())
            err << " (picture files are drawn by the program, not by tapeloom-cli)";
        err << '\n';
        return cliFileError;
    }
    std::optional<std::vector<std::uint8_t>> png = EncodePng(picture);
    if (!png) {
        err << "tapeloom-cli render: the picture could not be encoded\n";
        return cliFileError;
    }
    return WriteOut(args[2], *png, err);
}

int RunExportCommand(const TCliArgs& args, std::ostream&, std::ostream& err) {
    constexpr const char* kUsage = "Usage: tapeloom-cli export FILE ROW OUT\n";
    TSpectrumFile file;
    TRowRequest request = LoadRow(args, file, "export", kUsage, err);
    if (request.exitCode != cliSuccess) return request.exitCode;
    // The output name alone decides the export kind; a name that no kind writes is a usage error.
    TFileTypeId fileType = FileTypeOfName(args[2]);
    const TExportKind* kind = ExportKindOfFileType(fileType);
    if (!kind) {
        err << "tapeloom-cli export: no export writes files named like " << args[2]
            << " (use .bin, .scr, .png, .gif, .jpg, .bmp, .kol or .kot)\n"
            << kUsage;
        return cliUsageError;
    }
    if (!CanExportBlockAs(file, request.row, fileType)) {
        std::string kindName = FileTypeShortDescription(fileType);
        // Trailing blanks are stripped from the description so that the message reads "as NAME
        // (the export menu…".
        while (!kindName.empty() && kindName.back() == ' ')
            kindName.pop_back();
        err << "tapeloom-cli export: the block at row " << request.row << " cannot be exported as "
            << kindName << " (the export menu does not offer it)\n";
        return cliUsageError;
    }
    // The stored bytes, or for a screen block the picture of its drawn screen.
    TExportOutput output = ExportBlockBytes(file, request.row, fileType);
    // An empty result means the export failed, and ExportBlockBytes supplies the reason.
    if (!output.bytes) {
        err << "tapeloom-cli export: " << output.message << '\n';
        return cliFileError;
    }
    return WriteOut(args[2], *output.bytes, err);
}
