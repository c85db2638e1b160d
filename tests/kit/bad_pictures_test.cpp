// Pictures no painter would make, cut short or with their runs and palettes wrong, through
// Kit::loadImage: either the part of the picture that falls inside the layer, or nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/image_codec.h"
#include "kit/kit.h"
#include "support/null_platform.h"
#include "support/program.h"

namespace rvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

IndexedImage picture(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::size_t x = i % static_cast<std::size_t>(width), y = i / static_cast<std::size_t>(width);
        image.pixels[i] = static_cast<std::uint8_t>((x / 7 + y / 5) % 200 + 1);
    }
    for (std::size_t i = 0; i < image.palette.size(); ++i) image.palette[i] = static_cast<std::uint8_t>(i * 5);
    return image;
}

void put16(Bytes& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

class BadPictures : public ::testing::Test {
protected:
    BadPictures() {
        reset();
    }
    void reset() {
        for (int n = 0; n < LayerCount; ++n) kit_.layer(n).fill(static_cast<std::uint8_t>(0xE0 + n));
        palette_.fill(0x3F);
        width_ = 319;
        height_ = 199;
    }
    int load(const Bytes& bytes, int x = 0, int y = 0) {
        // ctest runs the tests side by side: each its own file.
        const std::string path = (folder_ / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return kit_.loadImage(Target, x, y, path, palette_, width_, height_);
    }
    // Nothing of the layers, the palette or the size outputs changed.
    void expectUntouched() {
        for (int n = 0; n < LayerCount; ++n) {
            Layer same;
            same.fill(static_cast<std::uint8_t>(0xE0 + n));
            EXPECT_TRUE(kit_.layer(n) == same) << "layer " << n;
        }
        EXPECT_TRUE(std::all_of(palette_.begin(), palette_.end(), [](std::uint8_t v) { return v == 0x3F; }));
        EXPECT_EQ(width_, 319);
        EXPECT_EQ(height_, 199);
    }
    // The target layer shows `image` from (x, y) on, clipped; every other layer is as it was.
    void expectShown(const IndexedImage& image, int x, int y) {
        for (int n = 0; n < LayerCount; ++n) {
            if (n == Target) continue;
            Layer same;
            same.fill(static_cast<std::uint8_t>(0xE0 + n));
            EXPECT_TRUE(kit_.layer(n) == same) << "layer " << n;
        }
        for (int sy = 0; sy < ScreenHeight; ++sy) {
            for (int sx = 0; sx < ScreenWidth; ++sx) {
                const long long px = sx - x, py = sy - y;
                const bool covered = px >= 0 && px < image.width && py >= 0 && py < image.height;
                const int want = covered ? image.pixels[static_cast<std::size_t>(py * image.width + px)] : 0xE0 + Target;
                if (kit_.getPixel(Target, sx, sy) != want) {
                    ADD_FAILURE() << "pixel " << sx << "," << sy;
                    return;
                }
            }
        }
        EXPECT_EQ(width_, image.width);
        EXPECT_EQ(height_, image.height);
    }

    static constexpr int Target = 4;
    std::filesystem::path folder_ = test::scratchDir("bad-pictures");
    NullPlatform platform_;
    Kit kit_{platform_};
    Palette palette_{};
    int width_ = 319, height_ = 199;
};

TEST_F(BadPictures, NoPixelsAtAllLoadsNothing) {
    Bytes pcx = encodePcx(picture(2, 2));
    put16(pcx, 8, 65535);  // xMax below xMin: 0 wide
    put16(pcx, 4, 0);
    Bytes flat = encodePcx(picture(2, 2));
    put16(flat, 10, 65535);  // 0 high
    Bytes bmp = encodeBmp(picture(2, 2));
    bmp[18] = bmp[19] = bmp[22] = bmp[23] = 0;  // 0 x 0
    for (const Bytes& file : {pcx, flat, bmp}) {
        reset();
        EXPECT_EQ(load(file), 0);
        expectUntouched();
    }
}

TEST_F(BadPictures, AHugePictureShowsTheCornerThatFallsInsideTheLayer) {
    const IndexedImage huge = picture(5000, 5000);
    for (bool pcx : {true, false}) {
        const Bytes file = pcx ? encodePcx(huge) : encodeBmp(huge);
        ASSERT_FALSE(file.empty());
        for (const auto& corner : {std::pair{0, 0}, std::pair{-4850, -4900}, std::pair{100, -2500}}) {
            SCOPED_TRACE(std::string(pcx ? "PCX" : "BMP") + " at " + std::to_string(corner.first) + "," +
                         std::to_string(corner.second));
            reset();
            EXPECT_EQ(load(file, corner.first, corner.second), -1);
            expectShown(huge, corner.first, corner.second);
        }
    }
}

TEST_F(BadPictures, WithoutItsPaletteAPictureLoadsNothing) {
    const Bytes pcx = encodePcx(picture(30, 20));
    Bytes noPalette(pcx.begin(), pcx.end() - 769);
    Bytes noMarker = pcx;
    noMarker[pcx.size() - 769] = 0;
    Bytes halfPalette(pcx.begin(), pcx.end() - 384);
    // A BMP that claims 256 colours and ends after 100 of them, with its pixels where they say.
    Bytes bmp = encodeBmp(picture(30, 20));
    Bytes shortPalette(bmp.begin(), bmp.begin() + 54 + 400);
    for (const Bytes& file : {noPalette, noMarker, halfPalette, shortPalette}) {
        reset();
        EXPECT_EQ(load(file), 0);
        expectUntouched();
    }
}

TEST_F(BadPictures, RunsPastTheEndOfThePictureStopAtItsLastPixel) {
    // 3 x 2 pixels, lines of 4 bytes: one run of 63 fills everything and goes far past the end.
    IndexedImage small = picture(3, 2);
    Bytes file = encodePcx(small);
    const Bytes palette(file.end() - 769, file.end());
    file.resize(128);
    file.push_back(0xC0 | 63);
    file.push_back(9);
    file.insert(file.end(), palette.begin(), palette.end());
    EXPECT_EQ(load(file, 318, 199), -1);
    small.pixels.assign(6, 9);
    expectShown(small, 318, 199);

    // Runs that stop short of the picture, or a count with no value after it: nothing loads.
    Bytes shortRun = file;
    shortRun[129 - 1] = 0xC0 | 5;
    Bytes lonelyCount(file.begin(), file.begin() + 129);
    lonelyCount.insert(lonelyCount.end(), palette.begin(), palette.end());
    for (const Bytes& bad : {shortRun, lonelyCount}) {
        reset();
        EXPECT_EQ(load(bad), 0);
        expectUntouched();
    }
}

TEST_F(BadPictures, EveryCutOfAPictureLoadsNothing) {
    for (bool pcx : {true, false}) {
        const Bytes whole = pcx ? encodePcx(picture(21, 13)) : encodeBmp(picture(21, 13));
        for (std::size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(std::string(pcx ? "PCX" : "BMP") + " cut to " + std::to_string(length));
            reset();
            EXPECT_EQ(load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))), 0);
            if (HasFailure()) return;
        }
    }
    expectUntouched();
}

}  // namespace
}  // namespace rvx
