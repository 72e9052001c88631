#include "openfile.h"

#include "fileio.h"
#include "model/loadsave.h"

TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path,
                             const TLoadOptions& options) {
    TOpenResult result;
    TFileReadResult read = ReadWholeFile(path);
    if (!read.ok) {
        result.message = read.error;
        return result;
    }
    file.Clear();
    TLoadOutcome loaded = LoadFile(file, read.bytes, path, options);
    result.type = loaded.type;
    result.message = loaded.message;
    if (loaded.type == 0 && result.message.empty())
        result.message = "\"" + path + "\" could not be loaded.";
    return result;
}
