// The bundled pictures loaded the way the game loads them, each checked in the palette it is
// shown in, and their files against our own encoders.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "data/data_files.h"
#include "kit/image_codec.h"
#include "kit/kit.h"
#include "support/null_platform.h"

namespace rvx {
namespace {

using test::DataDir;

struct LoadedPicture {
    int width = 0, height = 0;
    Palette palette{};
    Layer pixels{};
};

// Through the kit's loadImage into a layer first filled with a value no picture of ours uses
// there, so that a picture smaller than the screen shows.
LoadedPicture loadPicture(const std::string& name) {
    NullPlatform platform;
    Kit kit(platform);
    kit.layer(1).fill(255);
    LoadedPicture picture;
    EXPECT_EQ(kit.loadImage(1, 0, 0, (DataDir / name).string(), picture.palette, picture.width, picture.height), -1)
        << name;
    picture.pixels = kit.layer(1);
    return picture;
}

std::uint8_t at(const LoadedPicture& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y) * 320 + x]; }

TEST(BundledPictures, BackdropIsAScreenOfGameColoursThatRepeatsWithoutASeam) {
    const LoadedPicture backdrop = loadPicture("sandback.bmp");
    EXPECT_EQ(backdrop.width, 320);
    EXPECT_EQ(backdrop.height, 200);
    // The HUD and the menus draw with entries 0-15 once a level has been built.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(test::entryOf(backdrop.palette, i), test::TextColours[static_cast<std::size_t>(i)]) << "entry " << i;
    }
    for (const std::uint8_t pixel : backdrop.pixels) {
        ASSERT_LT(pixel, 128) << "the game shows only the backdrop's colours 0-127";
        ASSERT_TRUE(pixel != 32 && pixel != 33) << "entries 32 and 33 show the tile picture's colours";
    }
    // Across the joins of the two by two repeat the picture changes no more than between
    // neighbouring rows and columns inside it.
    auto brightness = [&](int x, int y) { return test::luminanceOf(test::entryOf(backdrop.palette, at(backdrop, x, y))); };
    double inside = 0, rowJoin = 0, columnJoin = 0;
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 199; ++y) inside += std::abs(brightness(x, y) - brightness(x, y + 1));
        rowJoin += std::abs(brightness(x, 199) - brightness(x, 0));
    }
    for (int y = 0; y < 200; ++y) columnJoin += std::abs(brightness(319, y) - brightness(0, y));
    inside /= 320.0 * 199;
    EXPECT_LT(rowJoin / 320, inside * 2);
    EXPECT_LT(columnJoin / 200, inside * 2);
}

TEST(BundledPictures, TilesAreNineteenDistinctPicturesInTheBackdropsColours) {
    const LoadedPicture tiles = loadPicture("tpic.pcx");
    const LoadedPicture backdrop = loadPicture("sandback.bmp");
    ASSERT_GE(tiles.width, 160);
    ASSERT_GE(tiles.height, 8);
    std::set<std::vector<std::uint8_t>> seen;
    for (int tile = 1; tile < 20; ++tile) {
        std::vector<std::uint8_t> cell;
        int solid = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t p = at(tiles, tile * 8 + x, y);
                cell.push_back(p);
                solid += p != 0 ? 1 : 0;
                // 1 and 2 are the tile picture's own colours; any other shows the backdrop's,
                // so the tile picture must agree with the backdrop there.
                ASSERT_TRUE(p < 128 && p != 32 && p != 33) << "tile " << tile << " uses colour " << int{p};
                if (p > 2) {
                    ASSERT_EQ(test::entryOf(tiles.palette, p), test::entryOf(backdrop.palette, p)) << "colour " << int{p};
                }
            }
        }
        EXPECT_GE(solid, 40) << "tile " << tile << " is mostly holes";
        EXPECT_TRUE(seen.insert(cell).second) << "tile " << tile << " repeats another";
    }
    // The tile picture's own two colours are seen in play (at 32 and 33): both lit and different.
    const auto own1 = test::entryOf(tiles.palette, 1), own2 = test::entryOf(tiles.palette, 2);
    EXPECT_NE(own1, own2);
    EXPECT_GT(test::luminanceOf(own1), 20);
    EXPECT_GT(test::luminanceOf(own2), 20);
}

TEST(BundledPictures, MenuPictureKeepsToColours0To127AndStaysDarkWhereTextsGo) {
    const LoadedPicture menu = loadPicture("rvxmenu.pcx");
    EXPECT_EQ(menu.width, 320);
    EXPECT_EQ(menu.height, 200);
    for (const std::uint8_t pixel : menu.pixels) {
        ASSERT_LT(pixel, 128) << "the game turns colours 128-255 into the game's own";
    }
    // The darkest text colour, 2, must stand out wherever the menus centre their texts (titles,
    // items, level names) or set the options texts at the left.
    struct Area {
        int x1, y1, x2, y2;
    };
    const Area areas[] = {{100, 0, 219, 7}, {48, 16, 271, 167}, {88, 191, 231, 199}, {0, 32, 175, 71}, {0, 192, 127, 199}};
    for (const Area& area : areas) {
        int bright = 0, count = 0;
        for (int y = area.y1; y <= area.y2; ++y) {
            for (int x = area.x1; x <= area.x2; ++x) {
                const double lum = test::luminanceOf(test::entryOf(menu.palette, at(menu, x, y)));
                bright += lum > 14 ? 1 : 0;
                ++count;
            }
        }
        EXPECT_LE(bright * 200, count) << "more than half a percent of the area from " << area.x1 << "," << area.y1
                                       << " is too light for the texts";
    }
}

TEST(BundledPictures, TitleShowsInItsOwnRichPalette) {
    const LoadedPicture title = loadPicture("rvx.bmp");
    EXPECT_EQ(title.width, 320);
    EXPECT_EQ(title.height, 200);
    std::set<std::uint8_t> used(title.pixels.begin(), title.pixels.end());
    std::set<std::array<int, 3>> colours;
    for (const std::uint8_t index : used) colours.insert(test::entryOf(title.palette, index));
    EXPECT_GE(colours.size(), 200u);
}

TEST(BundledPictures, FilesAreExactlyWhatOurEncodersWrite) {
    for (const char* name : {"sandback.bmp", "tpic.pcx", "rvxmenu.pcx", "rvx.bmp"}) {
        const std::vector<std::uint8_t> file = test::fileBytes(DataDir / name);
        IndexedImage image;
        ASSERT_TRUE(decodeImage(file, image)) << name;
        const bool pcx = std::string(name).ends_with(".pcx");
        EXPECT_EQ(pcx ? encodePcx(image) : encodeBmp(image), file) << name;
    }
}

}  // namespace
}  // namespace rvx
