// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes under any name through the load dispatch, as the Open action
// reads them: by the name's type, and by content when that reader refuses.
// Whatever loads is saved again through one of the writers of the format table.

#include "formats/formattable.h"
#include "formats/loadsave.h"
#include "readablenames.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

const std::vector<TFileTypeId>& WritableTypes() {
    static const std::vector<TFileTypeId> types(SaveAsFileTypes().begin(), SaveAsFileTypes().end());
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string& name = ReadableFileNames()[data[0] % ReadableFileNames().size()];
    TFileTypeId writeType = WritableTypes()[data[1] % WritableTypes().size()];
    std::span<const std::uint8_t> bytes(data + 2, size - 2);

    TSpectrumFile file;
    TLoadOptions options;
    options.showMessages = false;
    TLoadOutcome loaded = LoadFile(file, bytes, name, options);
    if (loaded.type == ftNone) return 0;
    TFixedPrompt yes(TPromptAnswer::Yes);
    std::string outName = "out." + FileTypeEntry(writeType).extensions.front();
    SaveAsFileType(file, outName, writeType, yes);
    return 0;
}
