// Checks, with XDG_DATA_DIRS pointing at an installed prefix, that the
// desktop's MIME database knows our types by name and by signature.
//   tapeloom_mimecheck SCRATCH_DIR

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>

#include <cstdio>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct TExpectation {
    const char* fileName;
    QByteArray bytes;
    const char* mimeType;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QDir scratch(QString::fromLocal8Bit(argv[1]));
    const QByteArray tzx = QByteArray("ZXTape!\x1A\x01\x14", 10);
    const TExpectation expectations[] = {
        {"game.tzx", tzx, "application/x-zx-tzx"},
        // Renamed without an extension: only the signature can tell.
        {"renamed", tzx, "application/x-zx-tzx"},
        {"tape.pzx", QByteArray("PZXT\x02\x00\x00\x00\x01\x00", 10), "application/x-zx-pzx"},
        {"game.tap", QByteArray("\x13\x00\x00\x00", 4), "application/x-zx-tap"},
        {"disk.trd", QByteArray(16, '\0'), "application/x-zx-trd"},
    };
    int failures = 0;
    QMimeDatabase database;
    for (const TExpectation& expected : expectations) {
        QString path = scratch.filePath(QString::fromLatin1(expected.fileName));
        if (!WriteFile(path, expected.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QString found = database.mimeTypeForFile(path).name();
        bool ok = found == QLatin1String(expected.mimeType);
        std::printf("%s %s -> %s (expected %s)\n", ok ? "ok  " : "FAIL", expected.fileName,
                    qPrintable(found), expected.mimeType);
        if (!ok) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
