#include "openfile.h"

#include "fileio.h"
#include "model/explode.h"
#include "model/loadsave.h"

TLoadOptions LoadOptionsOf(const TOptions& options) {
    TLoadOptions load;
    load.implodeTzxGroups = options.ImplodeTZXGroups;
    load.pzxCompatibility = options.PZXCompatibilityMode;
    return load;
}

void ApplyPostLoadSteps(TSpectrumFile& file, const TOptions& options) {
    if (options.AutoExplodeFiles) ExplodeAll(file, !options.ImplodeTZXGroups);
    if (options.AutoExpand) ApplyAutoExpand(file, options.AutoExpandValues);
}

TOpenResult OpenFileIntoList(TSpectrumFile& file, const std::string& path, const TOptions& options,
                             bool postLoadSteps) {
    TOpenResult result;
    TFileReadResult read = ReadWholeFile(path);
    if (!read.ok) {
        result.message = read.error;
        return result;
    }
    file.Clear();
    TLoadOutcome loaded = LoadFile(file, read.bytes, path, LoadOptionsOf(options));
    result.type = loaded.type;
    result.message = loaded.message;
    if (loaded.type == 0) {
        if (result.message.empty()) result.message = "\"" + path + "\" could not be loaded.";
        return result;
    }
    if (postLoadSteps) ApplyPostLoadSteps(file, options);
    file.SetModified(false);
    return result;
}
