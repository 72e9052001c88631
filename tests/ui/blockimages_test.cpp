// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/blocktypes.h"
#include "ui/spectrumblockimages.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pairs each scaling level with the icon edge in pixels the images are expected to report for it.
struct TScalingCase {
    TIconScaling scaling;
    int size;
};

constexpr TScalingCase kScalings[] = {{ics_small, 16}, {ics_medium, 24}, {ics_large, 32}};

// Renders at the images' current icon size and converts to ARGB32, so that equality and alpha
// checks do not depend on the pixmap's native format.
QImage Image(const TSpectrumBlockImages& images, int type) {
    int size = images.IconSize();
    return images.Icon(type)
        .pixmap(QSize(size, size))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The highest alpha in the image; 255 means at least one pixel is fully opaque.
int MaxAlpha(const QImage& image) {
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    return alpha;
}

TEST(BlockImages, EveryTypeHasAnIconOfTheDisplaySize) {
    TSpectrumBlockImages images;
    for (const TScalingCase& scaling : kScalings) {
        SCOPED_TRACE(scaling.size);
        images.SetIconScaling(scaling.scaling);
        EXPECT_EQ(images.IconScaling(), scaling.scaling);
        ASSERT_EQ(images.IconSize(), scaling.size);
        for (int type = 0; type < kBlockTypeCount; ++type) {
            QIcon icon = images.Icon(type);
            ASSERT_FALSE(icon.isNull()) << "type " << type;
            // Exactly one size is listed, so each icon holds a single pixmap at the display size
            // rather than a set to scale from.
            EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(scaling.size, scaling.size)})
                << "type " << type;
            EXPECT_EQ(Image(images, type).size(), QSize(scaling.size, scaling.size));
        }
        // Both numbers just outside 0 to kBlockTypeCount - 1 give a null icon instead of failing.
        EXPECT_TRUE(images.Icon(-1).isNull());
        EXPECT_TRUE(images.Icon(kBlockTypeCount).isNull());
    }
}

// One member of each family, named after what the family holds.
const std::pair<int, const char*> kFamilyMembers[] = {
    {0, "never produced"},
    {1, "tape header"},
    {133, "disk file header"},
    {10, "memory section"},
    {18, "tape data"},
    {66, "addition"},
    {24, "RAM page"},
    {86, "machine state"},
    {57, "snapshot in a tape"},
    {32, "tape signal"},
    {44, "tape flow"},
    {51, "tape text"},
    {252, "pulses"},
    {53, "information"},
    {125, "file information"},
    {58, "skip marker"},
    {61, "POKE"},
    {251, "text document"},
    {64, "picture"},
    {145, "disk description"},
    {159, "META BLOCK"},
    {289, "other machine"},
};

TEST(BlockImages, FamiliesLookDifferent) {
    TSpectrumBlockImages images;
    for (const TScalingCase& scaling : kScalings) {
        SCOPED_TRACE(scaling.size);
        images.SetIconScaling(scaling.scaling);
        std::vector<QImage> drawn;
        // Each member is drawn once per scaling, so the pairwise loop below compares images and
        // never draws again.
        for (const auto& [type, family] : kFamilyMembers)
            drawn.push_back(Image(images, type));
        // Each unordered pair is compared once: 22 members give 231 comparisons at every scaling.
        for (std::size_t a = 0; a < drawn.size(); ++a)
            for (std::size_t b = a + 1; b < drawn.size(); ++b)
                EXPECT_NE(drawn[a], drawn[b])
                    << kFamilyMembers[a].second << " / " << kFamilyMembers[b].second;
    }
}

TEST(BlockImages, MembersOfAFamilyLookAlike) {
    // Each pair is two types the test expects to share one picture; only the medium size is
    // checked.
    const std::pair<int, int> kSameFamily[] = {
        {1, 6},    {2, 75},    {133, 257}, {160, 127}, {18, 142},  {9, 17},    {23, 66}, {24, 229},
        {86, 230}, {112, 126}, {37, 246},  {42, 50},   {250, 255}, {253, 254}, {53, 62}, {59, 60},
        {63, 251}, {64, 293},  {154, 285}, {144, 151}, {290, 292}, {0, 80},   {76, 79}, {275, 276},
    };
    TSpectrumBlockImages images;
    images.SetIconScaling(ics_medium);
    for (const auto& [first, second] : kSameFamily)
        EXPECT_EQ(Image(images, first), Image(images, second)) << first << " / " << second;
}

// Unused types are faint, except the composer's templates (loaders, code in
// BASIC lines), which the composer offers with an icon like any other type.
TEST(BlockImages, UnusedTypesAreFaint) {
    TSpectrumBlockImages images;
    // Types 76 to 79, 275 and 276 are the composer templates exempted from fading.
    auto composerTemplate = [](int type) {
        return (type >= 76 && type <= 79) || type == 275 || type == 276;
    };
    for (int type = 0; type < kBlockTypeCount; ++type) {
        int alpha = MaxAlpha(Image(images, type));
        // An unused type has to stay below half opacity everywhere; any other type needs at least
        // one fully opaque pixel.
        if (UnusedTypes().Contains(BlockTypeOfNumber(type)) && !composerTemplate(type))
            EXPECT_LT(alpha, 128) << "type " << type;
        else
            EXPECT_EQ(alpha, 255) << "type " << type;
    }
}

} // namespace
