// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnail.h"

#include "formats/picture/blockpicture.h"
#include "formats/picture/screenrender.h"
#include "formats/picture/shrinkimage.h"
#include "formats/picture/ulapalette.h"
#include "formats/snapshot/snapshotops.h"
#include "model/progress.h"
#include "model/spectrummemory.h"
#include "openfile.h"
#include "options.h"

#include <algorithm>

namespace {

// Bit 3 of port 7FFDh shows RAM page 7 instead of page 5.
constexpr unsigned kShadowScreenBit = 0x08;
constexpr int kShadowScreenPage = 7;

// Thrown out of the reader once the picture's block is in the list. It is
// no std::exception, so readers catching those let it pass; the blocks read
// so far stay in the list.
struct TPictureRead {};

// Watches the list grow between the reader's progress reports. Readers
// report after each block, so the picture's block is seen while the rest of
// the file is still unread. The load stops one block after it: a palette
// block that follows a screen colours it, and the reader is done with the
// block itself by then.
class TPictureWatch : public TProgress {
  public:
    explicit TPictureWatch(const TSpectrumFile& file) : file_(file) {}
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {
        const int count = file_.Count();
        if (found_ < 0) {
            for (; checked_ < count; ++checked_)
                if (BlockPicture(file_, checked_)) {
                    found_ = checked_;
                    break;
                }
        }
        if (found_ >= 0 && found_ + 1 < count) throw TPictureRead{};
    }

  private:
    const TSpectrumFile& file_;
    int checked_ = 0; // the blocks before it are no picture
    int found_ = -1;
};

// Whether a snapshot's machine pages RAM through port 7FFDh. Without a
// "Hardware type" item the port's item says so.
bool PagesThroughPort7FFD(const TSpectrumFile& file) {
    int index = file.FindBlockOfType(0, btHardwareType);
    if (index < 0) return true;
    TBlockValuesResult values = file.GetBlockValues(index);
    if (!values.ok || values.values.empty()) return false;
    std::optional<int> model = MachineModelOfText(values.values.front());
    if (!model) return false;
    int memoryClass = MachineModel(*model).memoryClass;
    return memoryClass != mc48k && memoryClass != mcTimex;
}

// The screen in RAM page 7 when the snapshot displays it.
std::optional<TRgbaImage> ShadowScreenPicture(const TSpectrumFile& file) {
    if (file.FindBlockOfType(0, btPort7FFD) < 0) return std::nullopt;
    TCollectedRegisters registers = CollectRegisters(file, 0, file.Count() - 1);
    if (!registers.port7FFD || (*registers.port7FFD & kShadowScreenBit) == 0) return std::nullopt;
    if (!PagesThroughPort7FFD(file)) return std::nullopt;
    int page = FindRamPage(file, kShadowScreenPage);
    if (page < 0) return std::nullopt;
    std::span<const std::uint8_t> bytes = file.GetBlockData(page);
    if (bytes.size() < static_cast<std::size_t>(kScreenSize)) return std::nullopt;
    return RenderScreen(bytes.first(kScreenSize), skStandard, SharedPalette().Colors());
}

} // namespace

std::optional<TRgbaImage> ListThumbnailPicture(const TSpectrumFile& file) {
    if (std::optional<TRgbaImage> shadow = ShadowScreenPicture(file)) return shadow;
    for (int index = 0; index < file.Count(); ++index)
        if (std::optional<TRgbaImage> picture = BlockPicture(file, index)) return picture;
    return std::nullopt;
}

TThumbnailSource LoadThumbnailPicture(const std::string& path) {
    TThumbnailSource source;
    TSpectrumFile file;
    TPictureWatch watch(file);
    const TOptions options;
    try {
        TOpenResult opened = OpenFileIntoList(file, path, options, true, {}, nullptr, false, &watch,
                                              TFileCrc::NotNeeded);
        if (opened.type == ftNone) {
            source.message =
                opened.message.empty() ? "\"" + path + "\" could not be loaded." : opened.message;
            return source;
        }
    } catch (const TPictureRead&) {
        // The rest of the file is not read; what was read gets the steps
        // that follow a load, as the whole list would.
        source.stoppedEarly = true;
        ApplyPostLoadSteps(file, options);
    }
    source.blocksRead = file.Count();
    source.picture = ListThumbnailPicture(file);
    if (!source.picture) source.message = "\"" + path + "\" holds no picture.";
    return source;
}

TRgbaImage FitThumbnail(const TRgbaImage& picture, int size) {
    if (picture.Empty() || size <= 0) return {};
    const int longer = std::max(picture.width, picture.height);
    auto scaled = [&](int side) {
        return std::max(
            1, static_cast<int>((static_cast<std::int64_t>(side) * size + longer / 2) / longer));
    };
    TRgbaImage target(scaled(picture.width), scaled(picture.height));
    // Averages blocks when it shrinks, repeats whole pixels when it grows.
    AverageImage(picture, target);
    return target;
}
